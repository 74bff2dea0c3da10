"""The three engines the page is played in, each behind the same few
operations (cdp.Page's): open a page at a viewport and pixel ratio with
extra variables in the browser's environment, run JavaScript, press keys,
click, tap, take a screenshot, close. What an engine cannot do raises
cdp.Unsupported, and the case that needs it is skipped by name."""

import os

import bidi
import cdp
import heard
import webdriver


class NullSound:
    """A private PulseAudio that nobody hears, paced by the system clock as a
    sound card is (heard.SoundServer's, whose recording no one reads here):
    Firefox and WebKitGTK keep a page's audio context suspended without a
    sound server, and Firefox starts one on a null sink too late for the
    first sound of a visit."""

    def __init__(self):
        self.server = heard.SoundServer()
        self.server.start()
        self.env = self.server.env

    def close(self):
        self.server.close()


class Engine:
    """Opens pages in one engine; keeps the browsers it starts and ends them."""
    name = ""

    def browser(self, env=None):
        raise cdp.Unsupported("no DevTools protocol here")

    def __init__(self, server):
        self.server = server
        self.pages = []
        self.sound = None

    def environment(self, env):
        """The browser's extra variables: a sound server unless one is handed."""
        env = dict(env or {})
        if self.needs_sound and "PULSE_SERVER" not in env and "PULSE_SERVER" not in os.environ:
            if not self.sound:
                self.sound = NullSound()
            env.update(self.sound.env)
        return env

    def open(self, width, height, scale=1, inject="", env=None, server=None):
        """`server`: the one the page is served by, where a driver needs it to
        put the page's scripts in (the engine's own unless told)."""
        page = self._open(width, height, scale, inject, self.environment(env), server or self.server)
        self.pages.append(page)
        return page

    def after_case(self):
        """Closes what a case left open, as one that failed does."""
        for page in self.pages:
            try:
                page.close()
            except (RuntimeError, TimeoutError, OSError):
                pass
        self.pages = []

    def close(self):
        self.after_case()
        if self.sound:
            self.sound.close()


class Chromium(Engine):
    """Headless Chromium: one browser for each environment, a tab a page; the
    ratio is emulated."""
    name = "chromium"
    needs_sound = False

    def __init__(self, server):
        super().__init__(server)
        self.browsers = {}

    def browser(self, env=None):
        """The browser for `env`, started at its first use."""
        key = tuple(sorted((env or {}).items()))
        if key not in self.browsers:
            self.browsers[key] = cdp.Browser(env=env)
        return self.browsers[key]

    def _open(self, width, height, scale, inject, env, server):
        return cdp.Page(self.browser(env), width, height, scale, inject=inject)

    def close(self):
        super().close()
        for browser in self.browsers.values():
            browser.close()


class Firefox(Engine):
    """Headless Firefox over BiDi: a tab a page, in a browser whose fresh
    profile draws at the ratio; one browser at a time."""
    name = "firefox"
    needs_sound = True

    def __init__(self, server):
        super().__init__(server)
        self.key = self.browser = None

    def _open(self, width, height, scale, inject, env, server):
        key = (scale, tuple(sorted(env.items())))
        if key != self.key:
            self.after_case()
            if self.browser:
                self.browser.close()
            self.key, self.browser = None, None
            self.browser = bidi.Browser(scale, env)
            self.key = key
        return bidi.Page(self.browser, width, height, inject=inject)

    def close(self):
        super().close()
        if self.browser:
            self.browser.close()


class WebKit(Engine):
    """WebKitGTK's MiniBrowser on a private Xvfb: a browser a page, started
    with the ratio as GDK_SCALE and the page's script put in by the server."""
    name = "webkit"
    needs_sound = True

    def __init__(self, server):
        super().__init__(server)
        self.display = webdriver.Display()

    def _open(self, width, height, scale, inject, env, server):
        browser = webdriver.Browser(self.display, scale, env)
        try:
            return webdriver.Page(browser, server, width, height, inject=inject)
        except BaseException:
            browser.close()
            raise

    def close(self):
        super().close()
        self.server.insert = ""
        self.display.close()


ENGINES = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}
