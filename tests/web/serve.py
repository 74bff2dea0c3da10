"""Serves the page's folder on 127.0.0.1 and prints the address to open:
    serve.py FOLDER [PORT]"""

import functools
import http.server
import sys

folder = sys.argv[1]
port = int(sys.argv[2]) if len(sys.argv) > 2 else 8777


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}


httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
print(f"web: open http://127.0.0.1:{httpd.server_address[1]}/ (Ctrl+C stops)", flush=True)
try:
    httpd.serve_forever()
except KeyboardInterrupt:
    pass
