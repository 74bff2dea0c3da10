"""Serves the page's folder on 127.0.0.1 and prints the address to open:
    serve.py [options] FOLDER [PORT]
  --prefix /games/brimvale/   serve it under a subfolder, as most sites do
  --csp POLICY                send this Content-Security-Policy with every answer
  --withhold NAME             answer 404 for this file of the page (again for more)
  --hold NAME                 send half of this file, and the rest once a line
                              "release" comes on stdin (a slow connection, held)
A line "offline" on stdin makes it drop every request unanswered, as a lost
network would, until a line "online"; a line "insert FILE" puts FILE's script
ahead of the page's own in every HTML answer (for a browser whose driver
cannot add one), as a file of its own where a policy is sent, which would
refuse it inline; PORT 0 takes a free port. A file with
a .br or .gz beside it is sent as that, with its Content-Encoding, to a
browser that takes it."""

import argparse
import functools
import http.server
import os
import re
import sys
import threading


INSERTED = "__inserted.js"  # where an inserted script is served from, beside the page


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
                      ".js": "text/javascript", ".webmanifest": "application/manifest+json"}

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
                # One older than the file is of an earlier version of it.
                if encoding in taken and os.path.isfile(path + suffix) and \
                        os.path.getmtime(path + suffix) >= os.path.getmtime(path):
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
    ap = argparse.ArgumentParser(usage=__doc__)
    ap.add_argument("--prefix", default="/")
    ap.add_argument("--csp")
    ap.add_argument("--withhold", action="append", default=[])
    ap.add_argument("--hold", action="append", default=[])
    ap.add_argument("folder")
    ap.add_argument("port", nargs="?", type=int, default=8777)
    args = ap.parse_args()
    released = threading.Event()
    offline = threading.Event()
    inserted = {"script": ""}

    class Serving(Handler):
        def do_GET(self):
            if offline.is_set():
                self.close_connection = True
                return
            path = self.path.split("?")[0]
            if not path.startswith(args.prefix) or path[len(args.prefix):] in args.withhold:
                self.send_error(404)
                return
            name = path[len(args.prefix):]
            self.path = "/" + name
            if inserted["script"] and name == INSERTED:
                self.answer(inserted["script"].encode(), "text/javascript")
                return
            page = self.translate_path(self.path)
            if os.path.isdir(page):
                page = os.path.join(page, "index.html")
            if inserted["script"] and page.endswith(".html") and os.path.isfile(page):
                with open(page, "rb") as f:
                    html = f.read()
                tag = f'<script src="{INSERTED}"></script>\n' if args.csp else \
                    "<script>" + re.sub(r"(?i)</script", r"<\\/script", inserted["script"]) + "</script>\n"
                at = html.lower().find(b"<script")
                at = at if at >= 0 else html.lower().find(b"</head>")
                self.answer(html[:at] + tag.encode() + html[at:], "text/html")
                return
            if name not in args.hold:
                super().do_GET()
                return
            with open(self.translate_path(self.path), "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(self.path))
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            released.wait()
            self.wfile.write(body[len(body) // 2:])

        def answer(self, body, kind):
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def end_headers(self):
            self.send_header("Cache-Control", "no-cache")  # asked again each time: the folder may change
            if args.csp:
                self.send_header("Content-Security-Policy", args.csp)
            super().end_headers()

        def log_message(self, *_):
            pass

    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", args.port),
                                            functools.partial(Serving, directory=os.path.abspath(args.folder)))
    httpd.daemon_threads = True
    print(f"web: open http://127.0.0.1:{httpd.server_address[1]}{args.prefix} (Ctrl+C stops)", flush=True)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    try:
        for line in sys.stdin:
            command = line.strip()
            if command == "release":
                released.set()
            elif command == "offline":
                offline.set()
            elif command == "online":
                offline.clear()
            elif command.startswith("insert "):
                with open(command[len("insert "):], encoding="utf-8") as f:
                    inserted["script"] = f.read()
        threading.Event().wait()  # stdin closed: serve until stopped
    except KeyboardInterrupt:
        pass
    httpd.shutdown()


if __name__ == "__main__":
    main()
