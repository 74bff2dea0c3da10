"""Serves the page's folder on 127.0.0.1 and prints the address to open:
    serve.py FOLDER [PORT]
A file with a .br or .gz beside it is sent as that, with its Content-Encoding,
to a browser that takes it."""

import functools
import http.server
import os
import sys

def accepted(header):
    """The encodings an Accept-Encoding header takes (none refused by q=0)."""
    taken = set()
    for part in header.split(","):
        name, _, params = part.strip().partition(";")
        q = params.strip()
        if not (q.startswith("q=") and float(q[2:] or 0) == 0):
            taken.add(name.strip().lower())
    return taken


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?")[0].endswith("/"):
                return super().send_head()  # redirected to the folder's own address
            path = os.path.join(path, "index.html")
        # A cache must keep each encoding apart, the plain file's included.
        self.varies = any(os.path.isfile(path + suffix) for suffix in (".br", ".gz"))
        if os.path.isfile(path):
            taken = accepted(self.headers.get("Accept-Encoding", ""))
            for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
                if encoding in taken and os.path.isfile(path + suffix):
                    f = open(path + suffix, "rb")
                    self.send_response(200)
                    self.send_header("Content-Type", self.guess_type(path))
                    self.send_header("Content-Encoding", encoding)
                    self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
                    self.end_headers()
                    return f
        return super().send_head()

    def end_headers(self):
        if getattr(self, "varies", False):
            self.send_header("Vary", "Accept-Encoding")
        super().end_headers()


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8777
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
    print(f"web: open http://127.0.0.1:{httpd.server_address[1]}/ (Ctrl+C stops)", flush=True)
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
