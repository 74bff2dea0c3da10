"""WebKitGTK's MiniBrowser on a private Xvfb, driven by WebKitWebDriver over
classic WebDriver (HTTP), a small client of the standard library only, with
the same few operations as cdp.Page. Classic WebDriver cannot add a script
to a page before the page's own: the test server puts it in the page."""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

from cdp import Actions, DriverTimeout, Unsupported, end

DRIVER = os.environ.get("BRIMVALE_WEBKITWEBDRIVER", "/usr/bin/WebKitWebDriver")
MINIBROWSER = os.environ.get("BRIMVALE_MINIBROWSER", "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")

# Console errors and uncaught exceptions, kept by the page for the driver to
# read, as classic WebDriver has no log of its own.
ERRORS_JS = """
(function () {
  var errors = window.__errors = [], error = console.error;
  console.error = function () {
    errors.push(Array.prototype.map.call(arguments, String).join(" "));
    return error.apply(console, arguments);
  };
  window.addEventListener("error", function (e) { errors.push(String(e.message || e)); });
  window.addEventListener("unhandledrejection", function (e) { errors.push("unhandled: " + e.reason); });
})();
"""


class Display:
    """A private Xvfb, on a display number it picks itself."""

    def __init__(self, width=4096, height=3200):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
                                         "-nolisten", "tcp"],
                                        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()

    def close(self):
        end(self.process)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Browser:
    """WebKitWebDriver and the MiniBrowser it starts, on `display`, drawn at a
    whole `scale` (GDK_SCALE), with `env` in the browser's environment."""

    def __init__(self, display, scale=1, env=None):
        if scale != int(scale):
            raise Unsupported(f"GDK_SCALE takes whole numbers, not {scale}")
        self.home = tempfile.mkdtemp(prefix="brimvale-webkit-")  # what the browser keeps, thrown away after
        self.env = {**os.environ, "DISPLAY": display.name, "GDK_SCALE": str(int(scale)), "GDK_BACKEND": "x11",
                    "HOME": self.home, "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
                    "XDG_DATA_HOME": os.path.join(self.home, "data"),
                    "XDG_CONFIG_HOME": os.path.join(self.home, "config"), **(env or {})}
        self.session = None
        self.scale = scale
        for attempt in range(3):  # another may take the free port first
            self.url = f"http://127.0.0.1:{free_port()}"
            self.process = subprocess.Popen([DRIVER, f"--port={self.url.rsplit(':', 1)[1]}"], env=self.env,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL, start_new_session=True)
            deadline = time.time() + 30
            while time.time() < deadline and self.process.poll() is None:
                try:
                    with urllib.request.urlopen(self.url + "/status", timeout=5):
                        break
                except OSError:
                    time.sleep(0.05)
            if self.process.poll() is None:
                break
        else:
            self.close()
            raise RuntimeError("WebKitWebDriver did not start")
        options = {"binary": MINIBROWSER, "args": ["--automation"]}
        self.session = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": options}}})["sessionId"]

    def call(self, method, path, body=None, timeout=60):
        if self.session and not path.startswith("/session"):
            path = f"/session/{self.session}{path}"
        request = urllib.request.Request(self.url + path, method=method,
                                         data=None if body is None else json.dumps(body).encode(),
                                         headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.load(response)["value"]
        except urllib.error.HTTPError as e:
            try:
                value = json.load(e)["value"]
                detail = f"{value.get('error')}: {value.get('message')}"
            except (ValueError, KeyError, AttributeError):
                detail = str(e)
            # WebKit's driver, on a loaded machine, now and then cannot read
            # back what a script returned: its fault, not the page's, and
            # the case is played again in a new browser, as when a driver
            # stops answering.
            if "Could not parse script result" in detail:
                raise DriverTimeout(f"{method} {path}: {detail}") from None
            raise RuntimeError(f"{method} {path}: {detail}") from None

    def close(self):
        if self.session:
            try:
                self.call("DELETE", "", timeout=10)
            except (RuntimeError, OSError):
                pass
            self.session = None
        end(getattr(self, "process", None))
        shutil.rmtree(self.home, ignore_errors=True)


class Page(Actions):
    """The browser's one window, its viewport at a size; `server` serves the
    page with `inject` in it."""

    def __init__(self, browser, server, width, height, inject=""):
        self.browser = browser
        self.console = []
        server.insert = ERRORS_JS + inject
        self.set_metrics(width, height, browser.scale)

    def set_metrics(self, width, height, scale):
        """The window sized so that its viewport, less the browser's bar, is
        `width` x `height`; the ratio is the browser's own, set at its start."""
        if scale != self.browser.scale:
            raise Unsupported(f"GDK_SCALE stays at {self.browser.scale} once the browser runs")
        self.browser.call("POST", "/window/rect", {"width": width, "height": height})
        for _ in range(20):
            inner = self.evaluate("[innerWidth, innerHeight]")
            if inner == [width, height]:
                return
            rect = self.browser.call("GET", "/window/rect")
            self.browser.call("POST", "/window/rect", {"width": rect["width"] + width - inner[0],
                                                        "height": rect["height"] + height - inner[1]})
            time.sleep(0.05)
        if inner[0] > width:
            raise Unsupported(f"MiniBrowser's window is no narrower than its toolbar: {inner[0]} px")
        raise RuntimeError(f"the viewport stays {inner}, not {width} x {height}")

    def call(self, method, **params):
        raise Unsupported(f"{method} is of Chromium's DevTools protocol")

    def pump(self):
        """Takes in the console errors and exceptions the page has kept."""
        errors = self.evaluate("window.__errors ? window.__errors.splice(0) : []") or []
        self.console.extend(errors)

    def evaluate(self, expression, await_promise=False):
        # The expression as a script, its value the last statement's, as the other drivers evaluate;
        # WebDriver waits for a promise the script returns, so `await_promise` holds as it is.
        return self.browser.call("POST", "/execute/sync", {"script": "return (0, eval)(arguments[0]);",
                                                           "args": [expression]})

    def navigate(self, url):
        # Navigating waits for the page's load; the cases wait on its state themselves.
        self.browser.call("POST", "/timeouts", {"pageLoad": 60000})
        self.browser.call("POST", "/url", {"url": url})

    def actions(self, *sources):
        # Not released after: a key held down by key_event stays down until let go.
        self.browser.call("POST", "/actions", {"actions": list(sources)})

    def tap(self, x, y):
        raise Unsupported("no touch input over WebKitGTK's WebDriver: its touch actions come as a mouse's")

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.browser.call("GET", "/screenshot")))

    def close(self):
        """Ends the browser too: each page has one of its own."""
        try:
            self.pump()
        finally:
            self.browser.close()
