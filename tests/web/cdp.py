"""Headless Chromium driven through its DevTools protocol, and the page
served as a visitor gets it: a small client of the standard library only."""

import base64
import functools
import gzip as gzip_module
import http.server
import json
import os
import queue
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serve  # noqa: E402

CHROMIUM = os.environ.get("BRIMVALE_CHROMIUM", "/usr/bin/chromium")


def end_process(process, grace=10):
    """Asks a process of ours to end, then makes it, and waits for it."""
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class DriverTimeout(TimeoutError):
    """A browser's protocol that stopped answering: the browser's fault, not the page's."""


class Unsupported(Exception):
    """What a browser's driver cannot do: the case that needs it is skipped, by name."""


class WebSocket:
    """A WebSocket client (RFC 6455), text frames only, as the protocol needs."""

    def __init__(self, url):
        m = re.match(r"ws://([^/:]+):(\d+)(/.*)", url)
        self.sock = socket.create_connection((m.group(1), int(m.group(2))))
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {m.group(3)} HTTP/1.1\r\nHost: {m.group(1)}:{m.group(2)}\r\n"
                           f"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(1)
            if not chunk:
                raise ConnectionError("no handshake")
            head += chunk
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise ConnectionError(head.decode(errors="replace"))
        self.lock = threading.Lock()

    def _exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise ConnectionError("closed")
            data += chunk
        return data

    def send(self, text):
        payload = text.encode()
        n = len(payload)
        head = bytes([0x81])
        if n < 126:
            head += bytes([0x80 | n])
        elif n < 65536:
            head += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        with self.lock:
            self.sock.sendall(head + mask + masked)

    def receive(self):
        message = b""
        while True:
            b0, b1 = self._exact(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._exact(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._exact(8))[0]
            data = self._exact(n)
            opcode = b0 & 0x0F
            if opcode == 8:
                raise ConnectionError("closed")
            if opcode in (0, 1, 2):
                message += data
                if b0 & 0x80:
                    return message.decode()


def launch(args, env, pattern, seconds):
    """Starts a browser with `env` added to its environment; returns it and
    the address it says it listens on, once it has said so (None if not)."""
    process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True, env={**os.environ, **(env or {})}, start_new_session=True)
    url = None
    deadline = time.time() + seconds
    while time.time() < deadline and not url:
        line = process.stderr.readline()
        if not line:
            break
        m = re.search(pattern, line)
        url = m and m.group(1)
    threading.Thread(target=process.stderr.read, daemon=True).start()  # keep its pipe drained
    return process, url


def end(process):
    """Ends a browser or driver we started, with the processes it started in
    its session (content processes, the browser a driver runs), and waits."""
    if not process:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except (ProcessLookupError, PermissionError):
            break
        try:
            process.wait(10)
            break
        except subprocess.TimeoutExpired:
            continue
    process.wait()


# WebDriver's code points for keys by their DOM names, for BiDi and classic
# alike; a key that types a character is sent as that character.
WEBDRIVER_KEYS = {"Enter": "\ue006", "Escape": "\ue00c", "Tab": "\ue004", "Backspace": "\ue003",
                  "ArrowLeft": "\ue012", "ArrowUp": "\ue013", "ArrowRight": "\ue014", "ArrowDown": "\ue015",
                  "Home": "\ue011", "End": "\ue010", "PageUp": "\ue00e", "PageDown": "\ue00f", "F5": "\ue035"}
WEBDRIVER_CODES = {"NumpadEnter": "\ue007"}
# DevTools' modifier bits, as cdp.Page.key takes them, and WebDriver's keys for them.
WEBDRIVER_MODIFIERS = [(1, "\ue00a"), (2, "\ue009"), (4, "\ue03d"), (8, "\ue008")]  # Alt, Ctrl, Meta, Shift


def key_actions(key, code=None, modifiers=0, kinds=("keyDown", "keyUp")):
    """WebDriver's actions that press and release `key` (DOM key and code
    names, as cdp.Page.key takes them), with the modifiers held around it;
    `kinds` only one of the two, for a key held down or let go."""
    value = WEBDRIVER_CODES.get(code) or WEBDRIVER_KEYS.get(key) or (key if len(key) == 1 else None)
    if value is None:
        raise Unsupported(f"no key {key!r} over WebDriver here")
    held = [v for bit, v in WEBDRIVER_MODIFIERS if modifiers & bit]
    steps = ([{"type": "keyDown", "value": v} for v in held] if "keyDown" in kinds else []) + \
        [{"type": kind, "value": value} for kind in kinds] + \
        ([{"type": "keyUp", "value": v} for v in reversed(held)] if "keyUp" in kinds else [])
    return {"type": "key", "id": "keyboard", "actions": steps}


def press_actions(kind, x, y):
    """WebDriver's actions that press and release a mouse's left button or a finger at a CSS point."""
    return {"type": "pointer", "id": kind, "parameters": {"pointerType": kind},
            "actions": [{"type": "pointerMove", "x": round(x), "y": round(y)},
                        {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}


class Channel:
    """Commands and their replies over a WebSocket, matched by id, and the
    events between them, as both DevTools and WebDriver BiDi send them."""

    def __init__(self, ws):
        self.ws = ws
        self.next_id = 0
        self.replies = {}
        self.events = queue.Queue()
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            while True:
                msg = json.loads(self.ws.receive())
                if "id" in msg and msg.get("type") != "event":
                    with self.cond:
                        self.replies[msg["id"]] = msg
                        self.cond.notify_all()
                else:
                    self.events.put(msg)
        except (ConnectionError, OSError):
            with self.cond:
                self.replies[-1] = None
                self.cond.notify_all()

    def call(self, method, params, timeout=60, **extra):
        with self.cond:
            self.next_id += 1
            mid = self.next_id
        self.ws.send(json.dumps({"id": mid, "method": method, "params": params, **extra}))
        deadline = time.time() + timeout
        with self.cond:
            while mid not in self.replies:
                if -1 in self.replies or not self.cond.wait(max(0.0, deadline - time.time())):
                    raise DriverTimeout(method)
            reply = self.replies.pop(mid)
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error']} {reply.get('message', '')}".rstrip())
        return reply["result"]


class Browser:
    """One headless Chromium with a fresh profile, and its protocol."""

    def __init__(self, extra_args=(), env=None, muted=True):
        """`env`: more of the environment (a sound server's); `muted`: as the
        tests' browser is, unless it is to be heard."""
        self.profile = tempfile.mkdtemp(prefix="brimvale-chromium-")
        args = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-default-apps", *(["--mute-audio"] if muted else []), f"--user-data-dir={self.profile}",
                "--remote-debugging-port=0", *extra_args, "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses root otherwise
        self.process, url = launch(args, env, r"DevTools listening on (ws://\S+)", 30)
        if not url:
            self.close()
            raise RuntimeError("chromium did not start")
        self.channel = Channel(WebSocket(url))
        self.events = self.channel.events

    def call(self, method, session=None, timeout=60, **params):
        return self.channel.call(method, params, timeout, **({"sessionId": session} if session else {}))

    def close(self):
        end(getattr(self, "process", None))
        shutil.rmtree(self.profile, ignore_errors=True)


class Waits:
    """Waiting on the page's state, for a page that can `evaluate`."""

    def wait_for(self, expression, timeout=30, step=0.05):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(step)
        raise TimeoutError(expression)


class Actions(Waits):
    """Keys, clicks and taps as WebDriver's input actions, for a page that
    can perform `actions`."""

    def key(self, key, code=None, key_code=None, modifiers=0):
        self.actions(key_actions(key, code, modifiers))

    def key_event(self, kind, key, code=None, key_code=None, modifiers=0):
        """Only the key's going down or coming up (kind "keyDown" or "keyUp")."""
        self.actions(key_actions(key, code, modifiers, (kind,)))

    def click(self, x, y, button="left"):
        if button != "left":
            raise Unsupported(f"no {button} button here")
        self.actions(press_actions("mouse", x, y))

    def tap(self, x, y):
        self.actions(press_actions("touch", x, y))

    def call(self, method, **params):
        raise Unsupported(f"no DevTools protocol ({method}) here")


class Page(Waits):
    """One tab of the browser, at a viewport size."""

    def __init__(self, browser, width, height, scale=1, inject=""):
        self.browser = browser
        self.target = browser.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = browser.call("Target.attachToTarget", targetId=self.target, flatten=True)["sessionId"]
        self.console = []
        self.received = 0  # bytes over the network, as sent
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.call(f"{domain}.enable")
        # In front and focused, as a visitor's tab: a background one has its timers held back.
        self.call("Page.bringToFront")
        self.call("Emulation.setFocusEmulationEnabled", enabled=True)
        self.set_metrics(width, height, scale)
        if inject:
            self.call("Page.addScriptToEvaluateOnNewDocument", source=inject)

    def call(self, method, **params):
        return self.browser.call(method, session=self.session, **params)

    def set_metrics(self, width, height, scale):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=False)

    def pump(self):
        """Takes in the events that have come: console errors and exceptions."""
        while True:
            try:
                msg = self.browser.events.get_nowait()
            except queue.Empty:
                return
            if msg.get("sessionId") != self.session:
                continue
            method, params = msg.get("method"), msg.get("params", {})
            if method == "Runtime.consoleAPICalled" and params["type"] in ("error", "assert"):
                self.console.append(" ".join(str(a.get("value", a.get("description"))) for a in params["args"]))
            elif method == "Runtime.exceptionThrown":
                self.console.append(params["exceptionDetails"].get("exception", {}).get("description", "exception"))
            elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
                self.console.append(params["entry"]["text"])
            elif method == "Network.loadingFinished":
                self.received += params["encodedDataLength"]

    def evaluate(self, expression, await_promise=False):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails']}")
        return r["result"].get("value")

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def key(self, key, code, key_code, modifiers=0):
        self.key_event("keyDown", key, code, key_code, modifiers)
        self.key_event("keyUp", key, code, key_code, modifiers)

    def key_event(self, kind, key, code, key_code, modifiers=0):
        text = {" ": " ", "Enter": "\r"}.get(key, "") if kind == "keyDown" else ""
        self.call("Input.dispatchKeyEvent", type=kind, text=text, key=key, code=code, windowsVirtualKeyCode=key_code,
                  nativeVirtualKeyCode=key_code, modifiers=modifiers)

    def click(self, x, y, button="left"):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button, clickCount=1)

    def tap(self, x, y):
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        self.browser.call("Target.closeTarget", targetId=self.target)


def insert_script(html, script):
    """The page with `script` run before any of its own."""
    tag = b"<script>" + re.sub(r"(?i)</script", r"<\\/script", script).encode() + b"</script>\n"
    at = html.lower().find(b"<script")
    if at < 0:
        at = html.lower().find(b"</head>")
    return html[:at] + tag + html[at:] if at >= 0 else tag + html


class Server:
    """The page's folder served on 127.0.0.1 under a subfolder; every request
    is logged, and the names in `hidden` are answered 404. Where `insert`
    holds a script, each HTML page is served with it ahead of its own, for a
    browser whose driver cannot add a script to a page."""

    def __init__(self, folder, prefix="/games/brimvale/", gzip=False, precompressed=False):
        self.prefix = prefix
        self.gzip = gzip  # as most web servers send: compressed where the browser takes it
        self.requests = []
        self.hidden = set()
        self.insert = ""
        server = self
        # Or the .br or .gz the build put beside a file, as serve.py sends them.
        base = serve.Handler if precompressed else http.server.SimpleHTTPRequestHandler

        class Handler(base):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                              ".js": "text/javascript"}

            def do_GET(self):
                server.requests.append(self.path)
                path = self.path.split("?")[0]
                if not path.startswith(server.prefix) or path[len(server.prefix):] in server.hidden:
                    self.send_error(404)
                    return
                self.path = "/" + path[len(server.prefix):]
                file = self.translate_path(self.path)
                if os.path.isdir(file) and self.path.endswith("/"):
                    file = os.path.join(file, "index.html")
                gzip = server.gzip and "gzip" in self.headers.get("Accept-Encoding", "")
                insert = server.insert and file.endswith(".html")
                if not os.path.isfile(file) or not (gzip or insert):
                    super().do_GET()
                    return
                with open(file, "rb") as f:
                    body = f.read()
                if insert:
                    body = insert_script(body, server.insert)
                if gzip:
                    body = gzip_module.compress(body, 6)
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(file))
                if gzip:
                    self.send_header("Content-Encoding", "gzip")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def end_headers(self):
                # Every visit fetches afresh: a case may take a file away.
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}{prefix}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
