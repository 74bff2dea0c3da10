"""serve.py sends a file's .br or .gz in its place, with its Content-Encoding,
only to a client that takes that encoding, and the file itself otherwise;
either way it tells caches that the answer varies with Accept-Encoding."""

import functools
import http.client
import http.server
import os
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serve  # noqa: E402

# (Accept-Encoding, the compressed files beside brimvale.wasm, what is sent,
# and whether those files are older than it: left from an earlier build)
CASES = [
    ("gzip, deflate, br", (".br", ".gz"), "br", False),
    ("gzip, deflate", (".br", ".gz"), "gzip", False),
    ("br;q=0, gzip", (".br", ".gz"), "gzip", False),
    ("br", (".gz",), None, False),
    ("", (".br", ".gz"), None, False),
    ("gzip;q=0", (".gz",), None, False),
    ("gzip, deflate, br", (".br", ".gz"), None, True),
]


def main():
    folder = tempfile.mkdtemp(prefix="brimvale-serve-")
    plain = b"\0asm plain"
    with open(os.path.join(folder, "brimvale.wasm"), "wb") as f:
        f.write(plain)
    class Quiet(serve.Handler):
        def log_message(self, *args):
            pass

    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    failed = 0
    try:
        for accept, beside, sent, stale in CASES:
            for suffix in (".br", ".gz"):
                path = os.path.join(folder, "brimvale.wasm" + suffix)
                if suffix in beside:
                    with open(path, "wb") as f:
                        f.write(suffix.encode())
                    plain_time = os.path.getmtime(os.path.join(folder, "brimvale.wasm"))
                    os.utime(path, (plain_time - 60, plain_time - 60) if stale else (plain_time, plain_time))
                elif os.path.exists(path):
                    os.remove(path)
            connection = http.client.HTTPConnection("127.0.0.1", httpd.server_address[1])
            connection.request("GET", "/brimvale.wasm", headers={"Accept-Encoding": accept})
            reply = connection.getresponse()
            body = reply.read()
            connection.close()
            want = {"br": b".br", "gzip": b".gz", None: plain}[sent]
            got = (reply.getheader("Content-Encoding"), body, reply.getheader("Content-Type"), reply.getheader("Vary"))
            if got != (sent, want, "application/wasm", "Accept-Encoding"):
                failed += 1
                print(f"FAIL  Accept-Encoding {accept!r} with {beside}{' (stale)' if stale else ''}: sent {got}")
    finally:
        httpd.shutdown()
        httpd.server_close()
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
