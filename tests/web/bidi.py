"""Headless Firefox driven through WebDriver BiDi, a small client of the
standard library only, with the same few operations as cdp.Page."""

import base64
import json
import os
import queue
import shutil
import tempfile

from cdp import Actions, Channel, DriverTimeout, Unsupported, WebSocket, end, launch

FIREFOX = os.environ.get("BRIMVALE_FIREFOX", "/usr/bin/firefox-esr")



class Browser:
    """One headless Firefox with a fresh profile drawn at `scale` device
    pixels to the CSS pixel, and its BiDi session."""

    def __init__(self, scale=1, env=None):
        self.profile = tempfile.mkdtemp(prefix="brimvale-firefox-")
        prefs = {
            "layout.css.devPixelsPerPx": str(scale),
            "dom.w3c_touch_events.enabled": 1,  # touch events with no touch screen, for the taps
            "browser.shell.checkDefaultBrowser": False,
            "datareporting.policy.dataSubmissionEnabled": False,
            "toolkit.telemetry.reportingpolicy.firstRun": False,
            "browser.startup.homepage_override.mstone": "ignore",
            "app.update.disabledForTesting": True,
        }
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            f.writelines(f"user_pref({json.dumps(k)}, {json.dumps(v)});\n" for k, v in prefs.items())
        args = [FIREFOX, "--headless", "--no-remote", "--profile", self.profile, "--remote-debugging-port=0",
                "about:blank"]
        self.process, url = launch(args, env, r"WebDriver BiDi listening on (ws://\S+)", 60)
        if not url:
            self.close()
            raise RuntimeError("firefox did not start")
        url = url.rstrip("/") + "/session"
        self.channel = Channel(WebSocket(url))
        self.call("session.new", capabilities={})
        self.call("session.subscribe", events=["log.entryAdded"])

    def call(self, method, timeout=60, **params):
        return self.channel.call(method, params, timeout)

    def close(self):
        if getattr(self, "channel", None):
            try:
                self.call("session.end", timeout=5)
            except (RuntimeError, TimeoutError, OSError):
                pass
        end(getattr(self, "process", None))
        shutil.rmtree(self.profile, ignore_errors=True)


def value_of(remote):
    """A BiDi remote value as the JSON value it stands for."""
    kind, v = remote.get("type"), remote.get("value")
    if kind in ("string", "boolean"):
        return v
    if kind == "number":
        return {"NaN": float("nan"), "-0": -0.0, "Infinity": float("inf"), "-Infinity": float("-inf")}.get(v, v)
    if kind in ("array", "set"):
        return [value_of(x) for x in v or []]
    if kind in ("object", "map"):
        return {(k if isinstance(k, str) else str(value_of(k))): value_of(x) for k, x in v or []}
    if kind == "bigint":
        return int(v)
    return None  # undefined, null, and what JSON has no form for (nodes, functions)


class Page(Actions):
    """One tab of the browser, at a viewport size."""

    def __init__(self, browser, width, height, inject=""):
        self.browser = browser
        self.console = []
        self.context = browser.call("browsingContext.create", type="tab")["context"]
        browser.call("browsingContext.setViewport", context=self.context, viewport={"width": width, "height": height})
        if inject:
            browser.call("script.addPreloadScript", functionDeclaration="() => {\n" + inject + "\n}",
                         contexts=[self.context])

    def set_metrics(self, width, height, scale):
        """The viewport resized, and drawn at another ratio, as a zoom does."""
        self.browser.call("browsingContext.setViewport", context=self.context,
                          viewport={"width": width, "height": height}, devicePixelRatio=scale)

    def call(self, method, **params):
        raise Unsupported(f"{method} is of Chromium's DevTools protocol")

    def pump(self):
        """Takes in the events that have come: console errors and exceptions."""
        while True:
            try:
                msg = self.browser.channel.events.get_nowait()
            except queue.Empty:
                return
            params = msg.get("params", {})
            if msg.get("method") == "log.entryAdded" and params.get("level") == "error" and \
                    params.get("source", {}).get("context") == self.context:
                self.console.append(params.get("text") or "error")

    def evaluate(self, expression, await_promise=False):
        try:
            r = self.browser.call("script.evaluate", expression=expression, target={"context": self.context},
                                  awaitPromise=await_promise, resultOwnership="none")
        except TimeoutError:
            raise DriverTimeout(f"the page did not answer script.evaluate of {expression[:80]!r}") from None
        if r["type"] == "exception":
            raise RuntimeError(f"{expression}: {r['exceptionDetails'].get('text')}")
        return value_of(r["result"])

    def navigate(self, url):
        self.browser.call("browsingContext.navigate", context=self.context, url=url, wait="none")

    def actions(self, *sources):
        self.browser.call("input.performActions", context=self.context, actions=list(sources))

    def screenshot(self, path):
        data = self.browser.call("browsingContext.captureScreenshot", context=self.context)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        self.browser.call("browsingContext.close", context=self.context)
