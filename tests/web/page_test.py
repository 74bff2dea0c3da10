"""The page in the engines visitors play it in, as a visitor gets it: served
from a subfolder, at a desktop's and a phone's viewport, played by keyboard,
mouse and touch, heard through Web Audio. Headless Chromium is driven through
its DevTools protocol, headless Firefox through WebDriver BiDi, WebKitGTK's
MiniBrowser on a private Xvfb through WebKitWebDriver (engines.py).
    page_test.py [--engine chromium|firefox|webkit|all] [--shots DIR] [--only NAME]
                 [--functions DIR] PAGE-FOLDER
PAGE-FOLDER is served as a subfolder; its error-page/ folder holds the game
with a START that fails once. Shots go to DIR/ENGINE/. The --functions DIR
holds what the build wrote of each program's functions
(packaging/web/waits.py): every stack a case sees the program wait with must
be all instrumented by Asyncify, and DIR/seen.json gets the functions on them.
Each case runs in a tab of its own; the table at the end lists them. A case
an engine cannot drive is listed as skipped, with what it lacks."""

import argparse
import base64
import hashlib
import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.request
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import heard  # noqa: E402
import engines  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PROBE = open(os.path.join(os.path.dirname(__file__), "probe.js")).read()
WAITS = open(os.path.join(os.path.dirname(__file__), "waits.js")).read()
TITLE = 'Brimvale "777"'  # the application's title, as a page title reads (runs of spaces are one)
DESIGN_W, DESIGN_H = 867, 681
START = (472 + 79 // 2, 552 + 79 // 2)  # the middle of the START button, in design pixels
REELS = [(60, 192, 197, 321), (268, 192, 197, 321), (476, 192, 197, 321)]
BALANCE = (336, 640, 105, 28)
STOPS_MS = (2000, 2500, 3000)  # after START, so after the coins begin
STOP_SLACK_MS = 60  # what the page's audio pipeline may add or take; the benchmark measures it
STEP_SLACK_MS = 15  # a step or two of the audio context's clock, as the probe reads it, and a little

# Reads the canvas in JavaScript: the design rectangle's pixels as a
# mask of those for which `test(r, g, b)` holds, and what the mask holds.
CANVAS_JS = """
window.__ink = function (x, y, w, h, kind) {
  var c = document.getElementById('canvas'), k = c.width / %d;
  // The canvas pixels the design rectangle covers, whole ones at any ratio.
  var x0 = Math.floor(x * k), y0 = Math.floor(y * k);
  var pw = Math.floor((x + w) * k) - x0, ph = Math.floor((y + h) * k) - y0;
  var d = c.getContext('2d').getImageData(x0, y0, pw, ph).data;
  var test = kind === 'green' ? function (r, g, b) { return g > 180 && r < 120 && b < 120; }
                              : function (r, g, b) { return r > 180 && g < 90 && b < 90; };
  var cols = [], hash = 0, count = 0;
  for (var i = 0; i < pw; i++) cols.push(null);
  for (var yy = 0; yy < ph; yy++) for (var xx = 0; xx < pw; xx++) {
    var o = (yy * pw + xx) * 4;
    if (test(d[o], d[o + 1], d[o + 2])) {
      count++; hash = (hash * 31 + yy * 977 + xx) | 0;
      var col = cols[xx] || (cols[xx] = [yy, yy]);
      col[1] = yy;
    }
  }
  var runs = [];  // runs of columns with ink: glyphs, left to right, with their rows
  for (var i = 0; i < cols.length; i++) {
    if (!cols[i]) continue;
    var last = runs[runs.length - 1];
    if (last && last.x1 === i - 1) { last.x1 = i; last.y0 = Math.min(last.y0, cols[i][0]); last.y1 = Math.max(last.y1, cols[i][1]); }
    else runs.push({x0: i, x1: i, y0: cols[i][0], y1: cols[i][1]});
  }
  return {count: count, hash: hash, runs: runs, scale: k};
};
window.__blocks = function (blocks, k) {
  var c = document.getElementById('canvas');
  var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  return blocks.map(function (b) {
    var x0 = Math.floor(b[0] * k), x1 = Math.floor((b[0] + b[2]) * k);
    var y0 = Math.floor(b[1] * k), y1 = Math.floor((b[1] + b[3]) * k);
    var sum = [0, 0, 0, 0], n = 0;
    for (var y = y0; y < y1; y++) for (var x = x0; x < x1; x++) {
      var o = (y * c.width + x) * 4;
      for (var i = 0; i < 4; i++) sum[i] += d[o + i];
      n++;
    }
    return sum.map(function (v) { return v / Math.max(1, n); });
  });
};
""" % DESIGN_W


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def face_reference(points):
    """The face picture's own pixels at these design points (ImageMagick)."""
    fmt = "".join(f"%[pixel:p{{{x},{y}}}]\\n" for x, y in points)
    out = subprocess.run(["convert", os.path.join(ROOT, "assets", "face.jpg"), "-depth", "8", "-colorspace", "sRGB",
                          "-format", fmt, "info:"], capture_output=True, text=True, check=True).stdout.split()
    colours = []
    for s in out:
        inner = s[s.index("(") + 1:s.index(")")]
        colours.append([round(float(v.rstrip("%")) * (2.55 if v.endswith("%") else 1)) for v in inner.split(",")][:3])
    return colours


PLAYING = "window.__probe && __probe.frames > 0"


class Visit:
    """A tab on the page, at a viewport."""

    def __init__(self, ctx, width=1280, height=1024, scale=1, page="", withheld=(), browser=None, inject="",
                 until=PLAYING, env=None):
        """`until`: what to wait for, the game's first frame unless told;
        `env`: variables for the browser's environment (a browser is started
        for each set of them); `browser`: a DevTools browser of the case's own."""
        self.ctx = ctx
        self.width, self.height, self.scale = width, height, scale
        self.program = os.path.join(ctx.folder, page, "brimvale.wasm")
        hide = "".join(f"window.{name} = undefined;" for name in withheld)  # as a browser that lacks them
        scripts = hide + inject + PROBE + WAITS + CANVAS_JS
        if browser:
            self.page = cdp.Page(browser, width, height, scale, inject=scripts)
        else:
            if ctx.engine.name == "webkit" and not hasattr(ctx.server, "insert"):
                raise cdp.Unsupported("its probe is put in by the server, and this page is opened from a file")
            if ctx.engine.name == "webkit" and getattr(ctx.server, "policy", False):
                raise cdp.Unsupported("WebKit's driver runs its scripts as strings, which the page's policy refuses")
            self.page = ctx.engine.open(width, height, scale, inject=scripts, env=env, server=ctx.server)
        self.page.navigate(ctx.server.url + page)
        self.page.wait_for(until, 30)
        if until == PLAYING:
            # The page idle after its first frame: its files read and its fonts drawn.
            self.wait_idle()

    def wait_idle(self, quiet_ms=200, timeout=10):
        """Until the page has painted nothing for `quiet_ms`, on its own clock."""
        self.page.wait_for(f"performance.now() - __probe.lastFrame >= {quiet_ms}", timeout)

    def wait_page_ms(self, until):
        """Until the page's clock reads `until` (ms)."""
        self.page.wait_for(f"performance.now() >= {until}", 60)

    def js(self, expression):
        return self.page.evaluate(expression)

    def zoom(self, scale):
        """The browser zoomed to a pixel ratio of `scale`: its window keeps its
        pixels, and the viewport's CSS pixels change with the ratio."""
        pixels = self.width * self.scale, self.height * self.scale
        self.width, self.height, self.scale = round(pixels[0] / scale), round(pixels[1] / scale), scale
        self.page.set_metrics(self.width, self.height, scale)

    def key_down(self, key, code, key_code):
        self.page.key_event("keyDown", key, code, key_code)

    def key_up(self, key, code, key_code):
        self.page.key_event("keyUp", key, code, key_code)

    def lose_focus(self):
        """Another tab or window takes the focus."""
        self.js("window.dispatchEvent(new FocusEvent('blur'))")

    def regain_focus(self):
        self.js("window.dispatchEvent(new FocusEvent('focus'))")

    def left_to_browser(self, key, code, ctrl=False, alt=False, shift=False):
        """Whether a key pressed on the page is left for the browser to act on."""
        return self.js("window.dispatchEvent(new KeyboardEvent('keydown', %s))" % json.dumps(
            dict(key=key, code=code, ctrlKey=ctrl, altKey=alt, shiftKey=shift, bubbles=True, cancelable=True)))

    def blocks(self, blocks, scale):
        """The mean colour of each design rectangle, over the canvas pixels it covers at `scale`."""
        return self.js("__blocks(%s, %s)" % (json.dumps(blocks), scale))

    def rect(self):
        return self.js("JSON.parse(JSON.stringify(document.getElementById('canvas').getBoundingClientRect()))")

    def at(self, design_x, design_y):
        """A design point as a point of the viewport."""
        r = self.rect()
        return r["left"] + design_x * r["width"] / DESIGN_W, r["top"] + design_y * r["height"] / DESIGN_H

    def ink(self, area, kind):
        return self.js("__ink(%d, %d, %d, %d, %s)" % (*area, json.dumps(kind)))

    def reels(self):
        return tuple(self.ink(r, "red")["hash"] for r in REELS)

    def sounds(self):
        return self.js("__probe.sounds.map(function (s) { return {start: s.start, ms: s.end - s.start, "
                       "rate: s.crossings / Math.max(1, s.end - s.start)}; })")

    def now(self):
        return self.js("performance.now()")

    def shot(self, name):
        if self.ctx.shots:
            folder = os.path.join(self.ctx.shots, self.ctx.engine.name)
            os.makedirs(folder, exist_ok=True)
            self.page.screenshot(os.path.join(folder, name + ".png"))

    def close(self):
        self.page.pump()
        errors = list(self.page.console)
        stacks = self.js("Object.values(__waits)")
        self.page.close()
        self.ctx.check_waits(self.program, stacks)
        return errors


def kind_of(sound):
    """Which of the game's sounds this is, by its length and pitch."""
    ms, rate = sound["ms"], sound["rate"]
    if 120 <= ms <= 165 and 1.5 <= rate <= 2.1:
        return "tone"   # 150 ms of 880 Hz
    if 190 <= ms <= 240 and rate < 0.6:
        return "in"     # the reel's clunk
    if 60 <= ms <= 100 and rate > 2.6:
        return "win"    # the payout's ping
    return "coins"      # the coins' clinks, heard as one or more parts


def spin_sounds(sounds, since):
    """The sounds after `since`, the coins' parts folded into one."""
    out = []
    for s in sounds:
        if s["start"] < since:
            continue
        k = kind_of(s)
        if k == "coins" and out and out[-1][0] == "coins" and s["start"] - out[-1][1] < 1000:
            continue
        out.append((k, s["start"]))
    return out


def balance_reads_minus_five(v):
    """The balance's ink: a short bar, then one digit, right-aligned."""
    runs = v.ink(BALANCE, "green")["runs"]
    check(len(runs) == 2, f"the balance shows {len(runs)} glyphs, not the 2 of -5: {runs}")
    bar, digit = runs
    check(bar["y1"] - bar["y0"] < (digit["y1"] - digit["y0"]) / 3, f"the balance's first glyph is no minus: {runs}")


def wait_for_stake(v, since, timeout=10):
    """Until the page paints again after START: nothing is painted while the
    coins sound, then the stake is shown and the reels spin."""
    v.page.wait_for("(function () { var s = __probe.sounds.filter(function (s) { return s.start >= %f; }); "
                    "return s.length > 0 && __probe.lastFrame > s[0].end; })()" % since, timeout)


def play_one_spin(v, press, stop_kind="in", first=True):
    """Presses START by `press`, then checks the spin as seen and heard."""
    if not first:
        wait_for_quiet(v)  # a win's payout before it holds START back
    before = v.reels()
    heard_from = v.now()
    press(v)
    wait_for_stake(v, heard_from)
    if first:
        balance_reads_minus_five(v)
    # The reels change while they spin, then stand.
    seen = set()
    deadline = time.time() + 1.5
    while time.time() < deadline and len(seen) < 3:
        seen.add(v.reels())
        time.sleep(0.05)
    check(len(seen) >= 3 or any(s != before for s in seen), "the reels did not change while spinning")
    sounds = wait_for_sounds(v, heard_from, 4, 10)
    kinds = [k for k, _ in sounds]
    check(kinds[:4] == ["coins", stop_kind, stop_kind, stop_kind],
          f"heard {kinds}, not the coins and three {stop_kind} sounds")
    # The frame after the third stop's sound (nothing is painted while it
    # sounds) shows the reels standing; they stay so for five of their ticks.
    try:
        v.page.wait_for(f"__probe.lastFrame > {sounds[3][1] + 150}", 2)
    except TimeoutError:
        pass  # nothing painted since: the picture stands as it was
    stood = v.reels()
    v.wait_page_ms(v.now() + 500)  # on purpose: five ticks in which the reels must not change
    check(v.reels() == stood, "the reels changed after the third stop")
    coins = sounds[0][1]
    for (_, at), due in zip(sounds[1:4], STOPS_MS):
        check(abs(at - coins - due) <= STOP_SLACK_MS, f"a reel stop heard {at - coins:.0f} ms after the coins, not {due}")
    return sounds


def wait_for_quiet(v, seconds=0.5, timeout=60):
    """Until the page has sounded nothing for `seconds`, on its own clock: a
    win's pings come a period apart, so a payout has then ended."""
    try:
        v.page.wait_for("performance.now() - Math.max.apply(null, [0].concat(__probe.sounds.map("
                        "function (s) { return s.end; }))) >= %d" % (seconds * 1000), timeout)
    except TimeoutError:
        raise Failure(f"the page's sounds did not end within {timeout} s: {v.sounds()}") from None


def press_space(v):
    v.page.key(" ", "Space", 32)


def press_enter(v):
    v.page.key("Enter", "Enter", 13)


def click_start(v):
    v.page.click(*v.at(*START))


def tap_start(v):
    v.page.tap(*v.at(*START))


# The cases -------------------------------------------------------------------

def check_face(v, where=""):
    points = [(20, 20), (430, 100), (800, 300), (150, 600), (700, 620), (30, 400)]
    want = face_reference(points)
    got = v.js("(function () { var c = document.getElementById('canvas').getContext('2d'); return %s.map("
               "function (p) { return Array.from(c.getImageData(p[0], p[1], 1, 1).data.slice(0, 3)); }); })()"
               % json.dumps(points))
    for p, w, g in zip(points, want, got):
        check(all(abs(a - b) <= 24 for a, b in zip(w, g)), f"{where}the face at {p} is {g}, the picture's {w}")


SCREEN_TILES = (8, 6)  # the picture is judged tile by tile, so that no part of it may be missing
SCREEN_MAE = 0.15  # a tile's mean difference from the face, of full scale: scaling's blur passes, a part missing does not
# What the game draws over the face (the reels' window, START and the
# balance), left out of the comparison, as design rectangles x0, y0, x1, y1.
DRAWN_OVER = [(50, 180, 690, 525), (330, 545, 560, 675)]


def check_screen(v, where=""):
    """The screen shows the whole face where the canvas stands on the page:
    the screenshot, cut to the canvas's box and brought to the design's size,
    against the face picture, but for what the game draws over it."""
    with tempfile.TemporaryDirectory(prefix="brimvale-screen-") as work:
        shot = os.path.join(work, "screen.png")
        v.page.screenshot(shot)
        width = int(subprocess.run(["identify", "-format", "%w", shot], capture_output=True, text=True,
                                   check=True).stdout)
        k = width / v.js("document.documentElement.clientWidth")
        r = v.rect()
        box = f"{round(r['width'] * k)}x{round(r['height'] * k)}+{round(r['left'] * k)}+{round(r['top'] * k)}"
        masks = [a for x0, y0, x1, y1 in DRAWN_OVER for a in ("-draw", f"rectangle {x0},{y0} {x1},{y1}")]
        out = subprocess.run(["convert", "(", shot, "-crop", box, "+repage", "-resize", f"{DESIGN_W}x{DESIGN_H}!",
                              "-fill", "black", *masks, ")",
                              "(", os.path.join(ROOT, "assets", "face.jpg"), "-crop", f"{DESIGN_W}x{DESIGN_H}+0+0", "+repage",
                              "-fill", "black", *masks, ")",
                              "-alpha", "off", "-compose", "difference", "-composite", "-colorspace", "gray",
                              "-scale", "%dx%d!" % SCREEN_TILES, "-depth", "8", "gray:-"],
                             capture_output=True, check=True).stdout
        tiles = [b / 255 for b in out]
        worst = max(range(len(tiles)), key=tiles.__getitem__)
        check(tiles[worst] <= SCREEN_MAE,
              f"{where}the screen differs from the face by {tiles[worst]:.2f} of full scale on average in tile "
              f"{worst % SCREEN_TILES[0] + 1} of {SCREEN_TILES[0]} across, {worst // SCREEN_TILES[0] + 1} of "
              f"{SCREEN_TILES[1]} down (the canvas's box {box} of a shot {width} px wide)")


def case_loads(ctx):
    with urllib.request.urlopen(ctx.server.url) as response:  # the title before the game sets it
        check('<title>Brimvale  "777"</title>' in response.read().decode(), "the page's own title is not the game's")
    v = Visit(ctx)
    check(v.js("document.title") == TITLE, f"title {v.js('document.title')!r}")
    r = v.rect()
    check((r["width"], r["height"]) == (DESIGN_W, DESIGN_H), f"the canvas is {r['width']} x {r['height']}")
    check(abs(r["left"] + r["width"] / 2 - 640) <= 1 and abs(r["top"] + r["height"] / 2 - 512) <= 1,
          f"the canvas is not centred: {r}")
    check_face(v)
    check_screen(v)
    for i, reel in enumerate(REELS):
        check(v.ink(reel, "red")["count"] > 2000, f"reel {i + 1} shows no red figure")
    runs = v.ink(BALANCE, "green")["runs"]
    check(len(runs) == 1, f"the balance does not read 0: {runs}")
    v.shot("loaded-1280x1024")
    # The page's own requests, that is: Firefox and WebKit, now and then on
    # a loaded machine, also guess the site's /favicon.ico for themselves,
    # though the page names its icons (checked below); for Firefox, that is
    # Mozilla's bug 1186324.
    outside = [p for p in ctx.server.requests if not p.startswith(ctx.server.prefix) and p != "/favicon.ico"]
    check(not outside, f"requests outside the page's folder: {outside}")
    icon = v.js("document.querySelector('link[rel=icon]').href")
    check(icon.startswith(ctx.server.url), f"the icon is {icon}")
    errors = v.close()
    check(not errors, f"console errors: {errors}")


def case_face_decoders(ctx):
    # The browser decodes the face through a bitmap drawn on a canvas, else
    # through WebCodecs where it has them; with neither, SDL_image does.
    for withheld in (["createImageBitmap"], ["ImageDecoder", "createImageBitmap"]):
        v = Visit(ctx, withheld=withheld)
        check_face(v, f"without {' and '.join(withheld)}: ")
        errors = v.close()
        check(not errors, f"without {' and '.join(withheld)}: console errors: {errors}")


START_BOX = (472, 552, 79, 79)
LABELS = [BALANCE, (445, 653, 45, 16), START_BOX] + REELS


def stretched(args, width, height):
    """A picture stretched to width x height as the painter smooths it
    (bilinear), by ImageMagick: rows of RGB bytes."""
    out = subprocess.run(["convert", *args, "-filter", "Triangle", "-resize", f"{width}x{height}!", "-depth", "8",
                          "rgb:-"], capture_output=True, check=True).stdout
    return out, width


def mean_of(picture, rect, scale, origin=(0, 0)):
    """The mean colour of a design rectangle over the picture's pixels that
    cover it, the picture drawn from `origin` (design pixels)."""
    data, width = picture
    ox, oy = int(origin[0] * scale), int(origin[1] * scale)
    x0, x1 = int(rect[0] * scale) - ox, int((rect[0] + rect[2]) * scale) - ox
    y0, y1 = int(rect[1] * scale) - oy, int((rect[1] + rect[3]) * scale) - oy
    sums, n = [0, 0, 0], 0
    for y in range(y0, y1):
        row = data[(y * width + x0) * 3:(y * width + x1) * 3]
        for i in range(3):
            sums[i] += sum(row[i::3])
        n += x1 - x0
    return [v / n for v in sums]


def face_blocks():
    """Squares over the whole face that no label or button covers."""
    blocks = []
    for y in range(0, DESIGN_H - 7, 24):
        for x in range(0, DESIGN_W - 7, 24):
            b = (x, y, 8, 8)
            if not any(x < l[0] + l[2] and l[0] < x + 8 and y < l[1] + l[3] and l[1] < y + 8 for l in LABELS):
                blocks.append(b)
    blocks.append((DESIGN_W - 8, DESIGN_H - 8, 8, 8))  # the bottom-right corner
    return blocks


# Inside START's picture, clear of its edge and its focus's dots.
START_BLOCKS = [(x, y, 8, 8) for y in range(560, 620, 10) for x in range(480, 540, 10)]


def check_drawn_at(v, scale, ink_at_1=None):
    """The whole machine, drawn at `scale` as the desktop draws it there:
    the face, START's picture, the reels' and the balance's ink."""
    size = v.js("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
    want = [int(DESIGN_W * scale), int(DESIGN_H * scale)]
    check(size == want, f"at a pixel ratio of {scale} the canvas holds {size} pixels, not {want}")
    r = v.rect()
    check((r["width"], r["height"]) == (DESIGN_W, DESIGN_H), f"the canvas is {r['width']} x {r['height']} on the page")
    face = stretched([os.path.join(ROOT, "assets", "face.jpg")], int(DESIGN_W * scale), int(750 * scale))
    start = stretched([os.path.join(ROOT, "assets", "start.bmp"), "-crop", "80x80+0+0", "+repage"],
                      int(80 * scale), int(80 * scale))
    blocks = face_blocks()
    got = v.blocks(blocks + START_BLOCKS, scale)
    wanted = [mean_of(face, b, scale) for b in blocks] + [mean_of(start, b, scale, START_BOX[:2]) for b in START_BLOCKS]
    off = []
    for b, g, w in zip(blocks + START_BLOCKS, got, wanted):
        if g[3] < 255 or max(abs(a - c) for a, c in zip(g, w)) > 12:
            off.append((b[:2], [round(c) for c in g], [round(c) for c in w]))
    check(not off, f"at {scale}: {len(off)} of {len(got)} squares differ from the desktop's drawing, "
          f"(place, page's, desktop's) {off[:6]}")
    ink = [v.ink(REELS[2], "red")["count"], v.ink(BALANCE, "green")["count"]]
    if ink_at_1:
        for what, n, n1 in zip(("reel 3", "the balance"), ink, ink_at_1):
            check(abs(n / (n1 * scale * scale) - 1) < 0.15, f"at {scale}: {what} has {n} pixels of ink, "
                  f"not some {n1 * scale * scale:.0f}")
    return ink


def case_hidpi(ctx):
    """At each pixel ratio the whole machine is drawn at that scale, and
    START is hit where it is drawn."""
    ink_at_1, untried = None, []
    for scale in (1, 1.25, 1.5, 2, 3):
        try:
            v = Visit(ctx, 1280, 1024, scale=scale)
        except cdp.Unsupported as e:  # WebKitGTK's GDK_SCALE: whole ratios only
            untried.append(f"{scale} ({e})")
            continue
        ink = check_drawn_at(v, scale, ink_at_1)
        ink_at_1 = ink_at_1 or ink
        click_start(v)
        check(spun(v, SPINS_WITHIN), f"at {scale}: a click on START gave no spin")
        balance_reads_minus_five(v)
        v.shot(f"ratio-{scale}")
        check(not v.close(), "console errors")
    if untried:
        print(f"{ctx.engine.name}: the ratios not tried: {', '.join(untried)}", flush=True)


def case_ratio_changes(ctx):
    """A pixel ratio that changes while the game runs (zoom, another
    screen) redraws the game at the new one."""
    v = Visit(ctx, 1920, 1600, scale=1)  # room for the game at twice its size
    ink_at_1 = check_drawn_at(v, 1)
    for scale in (2, 1.5):
        v.zoom(scale)
        wait_for_frame_at(v, int(DESIGN_W * scale))
        check_drawn_at(v, scale, ink_at_1)
    check(not v.close(), "console errors")


def wait_for_frame_at(v, width, timeout=10):
    """Until the game has painted a frame on a canvas `width` pixels wide,
    and then nothing more for a moment: drawn whole at its new scale."""
    try:
        v.page.wait_for("document.getElementById('canvas').width === %d && __probe.lastFrameWidth === %d"
                        % (width, width), timeout)
    except TimeoutError:
        canvas, frame = v.js("[document.getElementById('canvas').width, __probe.lastFrameWidth]")
        raise Failure(f"no frame {width} pixels wide within {timeout} s: the canvas is {canvas}, "
                      f"the last frame {frame}") from None
    v.wait_idle()


def spun(v, within):
    """Whether the balance comes to read -5 (two glyphs, where the 0 it
    starts at is one) within `within` seconds: it is shown once the coins
    have sounded, some 0.9 s after START."""
    deadline = time.time() + within
    while True:
        if len(v.ink(BALANCE, "green")["runs"]) == 2:
            return True
        if time.time() > deadline:
            return False
        time.sleep(0.1)


SPINS_WITHIN = 6    # seconds for a START to show its stake, on a slow machine
# Seconds after which a START would have shown it: spun(v, NO_SPIN_AFTER)
# where no spin may come waits them out on purpose, as nothing marks a spin
# that did not happen.
NO_SPIN_AFTER = 2


# Keys pressed on the page: whether the game takes them (and keeps the
# browser from acting on them), or leaves them to the browser.
KEYS = [
    # key, code, modifiers, the game's
    ("F5", "F5", {}, False),
    ("r", "KeyR", {"ctrl": True}, False),
    ("l", "KeyL", {"ctrl": True}, False),
    ("+", "Equal", {"ctrl": True, "shift": True}, False),
    ("-", "Minus", {"ctrl": True}, False),
    ("0", "Digit0", {"ctrl": True}, False),
    ("F11", "F11", {}, False),
    ("ArrowLeft", "ArrowLeft", {"alt": True}, False),
    ("a", "KeyA", {}, False),
    ("Tab", "Tab", {}, True),
    ("Tab", "Tab", {"shift": True}, True),
    ("ArrowDown", "ArrowDown", {}, True),
    ("ArrowUp", "ArrowUp", {}, True),
    ("PageDown", "PageDown", {}, True),
    ("PageUp", "PageUp", {}, True),
    (" ", "Space", {}, True),
    ("Enter", "Enter", {}, True),  # a spin
]


def case_browser_keys(ctx):
    """Keys the game gives no meaning to are left to the browser; its own,
    and those that would move the focus or scroll, it keeps."""
    v = Visit(ctx)
    wrong = [(key, mods) for key, code, mods, game in KEYS if v.left_to_browser(key, code, **mods) == game]
    check(not wrong, f"keys taken or left wrongly: {wrong}")
    check(spun(v, SPINS_WITHIN), "Enter did not start a spin")
    check(not v.left_to_browser("[", "BracketLeft", ctrl=True), "the browser may act on Ctrl+[")
    v.page.wait_for("!!document.getElementById('ended')", 5)  # Ctrl+[ is Esc
    check(not v.close(), "console errors")


# No motion reaches the page, nor the pointer's entering the canvas: it
# rests where it was as the page loaded (on START, after "Reload the page
# to play again").
NO_MOTION = """
['mousemove', 'mouseover', 'mouseenter', 'pointermove', 'pointerover', 'pointerenter'].forEach(function (type) {
  window.addEventListener(type, function (e) { e.stopImmediatePropagation(); }, true);
});
"""


def case_click_without_move(ctx):
    """A click on START with no motion of the pointer before it spins."""
    v = Visit(ctx, inject=NO_MOTION)
    click_start(v)
    check(spun(v, SPINS_WITHIN), "a click on START without a move gave no spin")
    check(not v.close(), "console errors")


# Presses 2 design pixels either side of START's edges, on a phone's
# viewport, where a CSS pixel is 2.7 of them.
NEAR_START = [
    ((470, 591), False),  # left of it
    ((553, 591), False),  # right of it
    ((511, 550), False),  # above it
    ((511, 633), False),  # below it
    ((474, 591), True),   # inside its left edge
]


def case_press_to_the_fraction(ctx):
    """A press is judged at its own place, to the fraction of a CSS pixel."""
    v = Visit(ctx, 320, 568)
    for (x, y), inside in NEAR_START:
        click = v.at(x, y)
        v.page.click(*click)
        check(spun(v, SPINS_WITHIN if inside else NO_SPIN_AFTER) == inside,
              f"a press at design ({x}, {y}) {'gave no' if inside else 'gave a'} spin")
    check(not v.close(), "console errors")


def case_space_held_on_blur(ctx):
    """Space held while another tab takes the focus does not press START,
    neither then nor when it is let go; START works again after."""
    v = Visit(ctx)
    since = v.now()
    v.key_down(" ", "Space", 32)
    try:
        v.page.wait_for(f"__probe.lastFrame > {since}", 5)  # START painted held down
    except TimeoutError:
        raise Failure("START was not painted held down with Space") from None
    v.lose_focus()
    check(not spun(v, NO_SPIN_AFTER), "losing the focus with Space held started a spin")
    v.key_up(" ", "Space", 32)
    check(not spun(v, NO_SPIN_AFTER), "Space let go after the focus had gone started a spin")
    v.regain_focus()
    press_space(v)
    check(spun(v, SPINS_WITHIN), "Space did not spin once the focus was back")
    check(not v.close(), "console errors")


# The page's clocks stand still until its first frame, as a browser that
# coarsens them would give the same time at every load.
FROZEN_CLOCKS = """
(function () {
  var now = performance.now.bind(performance), dateNow = Date.now, frozen = true;
  performance.now = function () { return frozen ? 0 : now(); };
  Date.now = function () { return frozen ? 1.7e12 : dateNow(); };
  var put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function () { frozen = false; return put.apply(this, arguments); };
})();
"""


def case_first_results_differ(ctx):
    """Loads whose clocks read the same still begin with different draws."""
    results = []
    for _ in range(3):
        v = Visit(ctx, inject=FROZEN_CLOCKS)
        since = v.now()
        press_enter(v)
        check(spun(v, SPINS_WITHIN), "Enter did not start a spin")
        wait_for_stood(v, since)
        results.append(v.reels())
        check(not v.close(), "console errors")
    check(len(set(results)) > 1, f"three loads began with the same draws: {results}")


def spin_case(press, width=1280, height=1024, shot=None):
    def run(ctx):
        v = Visit(ctx, width, height)
        play_one_spin(v, press)
        keys = v.js("__probe.keys")
        check(all(prevented for _, prevented in keys), f"keys the browser acted on too: {keys}")
        if shot:
            v.shot(shot)
        errors = v.close()
        check(not errors, f"console errors: {errors}")
    return run


def case_narrow(width, height, scale=1):
    def run(ctx):
        v = Visit(ctx, width, height, scale=scale)
        r = v.rect()
        check(r["left"] >= 0 and r["top"] >= 0 and r["right"] <= width and r["bottom"] <= height,
              f"the game is cut off: {r}")
        check(abs(r["width"] - width) <= 1, f"the game is {r['width']} wide in a viewport {width} wide")
        check(abs(r["width"] / r["height"] - DESIGN_W / DESIGN_H) < 0.01, f"the game lost its shape: {r}")
        check(abs(r["top"] + r["height"] / 2 - height / 2) <= 1, f"the game is not centred: {r}")
        scroll = v.js("[document.documentElement.scrollWidth, document.documentElement.scrollHeight]")
        check(scroll == [width, height], f"the page scrolls: {scroll}")
        check_screen(v)
        v.shot(f"loaded-{width}x{height}" + (f"-at-{scale}" if scale != 1 else ""))
        check(not v.close(), "console errors")
    return run


def wait_for_stood(v, since, timeout=10):
    """Until the reels stand after a START pressed at `since`: the third
    stop's clunk heard, and the frame after it (nothing is painted while it
    sounds) of the result, START enabled again or the win shown."""
    sounds = wait_for_sounds(v, since, 4, timeout)
    check(len(sounds) >= 4, f"heard {[k for k, _ in sounds]}, not the coins and three stops")
    try:
        v.page.wait_for(f"__probe.lastFrame > {sounds[3][1] + 150}", timeout)
    except TimeoutError:
        raise Failure(f"nothing painted after the third stop within {timeout} s") from None


def wait_for_sounds(v, since, count, seconds):
    """The spin's sounds once `count` of them are heard whole, or all there are
    when `seconds` have passed. The probe lists a sound while it plays, so the
    list is only read once it has stood still between two looks."""
    deadline = time.time() + seconds
    heard = None
    while True:
        time.sleep(0.1)
        now_heard = v.sounds()
        sounds = spin_sounds(now_heard, since)
        if now_heard == heard and (len(sounds) >= count or time.time() > deadline):
            return sounds
        check(time.time() < deadline + 60, "the sounds never stood still")
        heard = now_heard


def case_win_steps(ctx):
    """Spins by Enter until one wins, then hears its payout: a ping a step,
    a period apart, after the third stop."""
    v = Visit(ctx)
    for spin in range(40):
        since = v.now()
        press_enter(v)
        sounds = wait_for_sounds(v, since, 4, 8)
        check(len(sounds) >= 4, f"spin {spin + 1}: heard only {[k for k, _ in sounds]}")
        # A win's first ping follows the last clunk by a period: a second
        # covers it on a slow machine.
        sounds = wait_for_sounds(v, since, 5, 1.0)
        if len(sounds) > 4 and sounds[4][0] == "win":
            break
    else:
        raise Failure("no win in 40 spins")
    # Wait for the payout's end: no ping for a second.
    while spin_sounds(v.sounds(), since)[-1][1] > v.now() - 1000:
        time.sleep(0.2)
    sounds = spin_sounds(v.sounds(), since)
    kinds = [k for k, _ in sounds]
    steps = [at for k, at in sounds if k == "win"]
    check(kinds[:4] == ["coins", "in", "in", "in"] and kinds[4:] == ["win"] * len(steps), f"heard {kinds}")
    check(len(steps) in (1, 2, 3, 5, 10, 15, 20, 25, 50, 100, 200), f"{len(steps)} payout steps")
    gaps = [b - a for a, b in zip(steps, steps[1:])]
    # Each ping is heard within an audio buffer or two of its start, so one
    # gap may look short by that much when the ping before it came late; the
    # steps together still take their periods but for the first and last
    # pings' lateness. The least spacing itself the shared suites hold exactly.
    check(all(g >= 110 - STEP_SLACK_MS for g in gaps), f"payout steps closer than their period: {gaps}")
    check(not gaps or steps[-1] - steps[0] >= 110 * len(gaps) - STEP_SLACK_MS, f"payout steps faster than their period: {gaps}")
    check(steps[0] - sounds[3][1] >= 110 - STEP_SLACK_MS, "the first step came before a period had passed")
    v.shot("win")
    check(not v.close(), "console errors")


def case_escape_ends(ctx):
    """Esc in the middle of a spin: the loop ends; nothing paints, ticks or sounds after."""
    v = Visit(ctx)
    since = v.now()
    press_space(v)
    wait_for_stake(v, since)
    v.page.key("Escape", "Escape", 27)
    v.page.wait_for("!!document.getElementById('ended')", 5)
    text = v.js("document.getElementById('ended').textContent")
    check("ended" in text and "Reload" in text, f"the page says {text!r}")
    check(v.js("getComputedStyle(document.getElementById('canvas')).visibility") == "hidden", "the canvas is still shown")
    picture = v.js("document.querySelector('#ended canvas').width")
    check(picture == DESIGN_W, f"the last picture is {picture} wide")
    v.wait_page_ms(v.now() + 300)  # on purpose: what was under way as the game ended has settled
    before = v.js("[__probe.frames, __probe.timers, __probe.sounds.length]")
    v.page.key(" ", "Space", 32)
    v.page.click(*v.at(*START))
    # On purpose, a spin's length: had START been taken, its reels would have stopped.
    v.wait_page_ms(v.now() + 3000)
    after = v.js("[__probe.frames, __probe.timers, __probe.sounds.length]")
    check(after == before, f"frames, timers and sounds went on after the end: {before} then {after}")
    v.shot("ended")
    check(not v.close(), "console errors")


def case_missing_sound(ctx):
    """Without in.wav each reel stops with the built-in tone, and the game goes on."""
    ctx.server.hidden = {"in.wav"}
    try:
        v = Visit(ctx)
        play_one_spin(v, press_space, stop_kind="tone")
        play_one_spin(v, press_space, stop_kind="tone", first=False)
        errors = [e for e in v.close() if "404" not in e]  # the missing file's own
        check(not errors, f"console errors: {errors}")
    finally:
        ctx.server.hidden = set()


def case_error_box(ctx):
    """A handler's error is shown in the page under the game's title, and the
    game goes on (a page of the game whose first START fails)."""
    v = Visit(ctx, page="error-page/")
    press_space(v)
    v.page.wait_for("!!document.querySelector('.error')", 5)
    box = v.js("[document.querySelector('.error h1').textContent, document.querySelector('.error p').textContent]")
    check(box == ['Brimvale  "777"', "a handler failed on purpose"], f"the error box reads {box}")
    v.shot("error")
    frames = v.js("__probe.frames")
    v.wait_page_ms(v.now() + 500)  # on purpose: five of the reels' ticks in which nothing may paint
    check(v.js("__probe.frames") == frames, "the game painted while its error was shown")
    v.page.click(*v.js("(function () { var r = document.querySelector('.error button').getBoundingClientRect(); "
                       "return [r.left + r.width / 2, r.top + r.height / 2]; })()"))
    v.page.wait_for("!document.querySelector('.error')", 5)
    play_one_spin(v, press_space)
    check(not v.close(), "console errors")


# Every context the page makes is held suspended, as a browser may hold it
# (a muted tab in the background): nothing it is given is ever heard.
HELD_SUSPENDED_JS = """
(function () {
  var Made = window.AudioContext;
  if (!Made) return;
  window.AudioContext = function (options) {
    var context = new Made(options);
    context.suspend();
    context.resume = function () { return Promise.resolve(); };
    return context;
  };
  window.AudioContext.prototype = Made.prototype;
})();
"""


NO_WEB_AUDIO_JS = "window.AudioContext = undefined; window.webkitAudioContext = undefined;"


# The time of each frame the page paints; __frameAfter(t, ms) is a promise of
# whether a frame comes at or after t within ms, kept by the frames themselves
# so that no one asks the page while it keeps time.
FRAME_TIMES_JS = """
window.__frames = [];
(function () {
  var put = CanvasRenderingContext2D.prototype.putImageData, waits = [];
  CanvasRenderingContext2D.prototype.putImageData = function () {
    var now = performance.now();
    __frames.push(now);
    waits = waits.filter(function (w) { if (now < w[0]) return true; w[1](true); return false; });
    return put.apply(this, arguments);
  };
  window.__frameAfter = function (t, ms) {
    return new Promise(function (resolve) {
      if (__frames.some(function (f) { return f >= t; })) return resolve(true);
      waits.push([t, resolve]);
      setTimeout(function () { resolve(false); }, ms);
    });
  };
})();
"""


def silent_spin_case(inject, press):
    """A spin whose sounds are not heard: each still takes its length, no
    more (the coins 920 ms, each clunk 222 ms), and the reels spin between."""
    def run(ctx):
        v = Visit(ctx, inject=inject)
        v.js(FRAME_TIMES_JS)
        pressed = press(v)

        def frame_after(ms, what):
            check(v.page.evaluate(f"__frameAfter({pressed + ms}, 10000)", await_promise=True),
                  f"no frame after {what} within 10 s: {v.js('__frames')}")
        # The stake is shown once the silent coins have ended (920 ms after
        # START), and before a win could count the balance up.
        frame_after(900, "the coins")
        balance_reads_minus_five(v)
        # The third stop comes 3 s after START, and its silent clunk holds the
        # frame after it back by 222 ms.
        frame_after(3200, "the third stop")
        check(not v.sounds(), f"the page was heard: {v.sounds()}")
        # The coins hold the game from START's handler on; a key's press may
        # paint the button before it.
        frames = [pressed] + v.js("__frames")
        held = [(a, b - a) for a, b in zip(frames, frames[1:]) if b - a >= 500]
        check(held and 900 <= held[0][1] <= 1100, f"the silent coins took {held[0][1] if held else 0:.0f} ms, "
              "not their 920")
        start = held[0][0]
        frames = [f - start for f in frames if f >= start]
        # The reels stop at their times, each held up by its silent clunk
        # (222 ms), and by no more than it and a tick or two that drew the
        # digit already shown. Nothing is painted at a stop itself: the frame
        # before its hold is the reels' last tick, up to a tick's length
        # earlier (more where a loaded machine makes each tick late); the
        # frame after is the ticks it held up, painted as its time is up.
        clunk = file_ms("in.wav")
        stops = [round(b - clunk) for a, b in zip(frames, frames[1:]) if b - a >= 190]
        check(len(stops) >= 2, f"no reel stop held the game up: {frames}")
        check(any(abs(at - 2000) <= STOP_SLACK_MS for at in stops), f"the first stop came at {stops}")
        check(all(b - a <= 600 for a, b in zip(frames[1:], frames[2:])), f"a sound held the game past its length: {frames}")
        spinning = [f for f in frames if 1000 <= f < 2000]
        check(len(spinning) >= 5, f"the reels hardly moved before the first stop: {len(spinning)} paints")
        check(not v.close(), "console errors")
    return run


def press_by_script(v):
    """START by a script's key, which is no gesture: the page may not sound."""
    return v.js("(function () { var t = performance.now(); ['keydown', 'keyup'].forEach(function (type) { "
                "window.dispatchEvent(new KeyboardEvent(type, {key: ' ', code: 'Space', keyCode: 32, "
                "bubbles: true})); }); return t; })()")


def press_space_at(v):
    t = v.now()
    press_space(v)
    return t


# Heard at a sound server -----------------------------------------------------

ASSETS = os.path.join(ROOT, "assets")
HEARD_SPINS = int(os.environ.get("BRIMVALE_HEARD_SPINS", "3"))
# The stops against the coins, as heard. A stop's timer fires once the
# browser's thread is free: on 2 loaded cores WebKit was heard 14-15 ms late
# at its first spin's first stop, 1-6 ms elsewhere. 25 ms is still under
# what a listener hears as out of step, and far under the faults this case
# is for (a spin 0.3 s late, sounds cut short or begun in pieces).
HEARD_SLACK_MS = 25
LENGTH_SLACK_MS = 10  # a sound's heard length against its file's


def heard_whole(segment, name):
    """A heard sound against its file: as long, and silent only where the file is."""
    _, length, gaps = heard.file_segments(os.path.join(ASSETS, name))[0]
    check(abs(segment.length_ms - length) <= LENGTH_SLACK_MS,
          f"{name} heard for {segment.length_ms} ms, not its {length}: {segment}")
    for at, ms in segment.gaps:
        if ms >= 5:
            check(any(abs(at - a) <= 3 and abs(ms - m) <= 3 for a, m in gaps),
                  f"{name} heard with a gap of {ms} ms at {at} ms, which the file lacks: {segment}")


def file_ms(name):
    with wave.open(os.path.join(ASSETS, name)) as w:
        return w.getnframes() * 1000 / w.getframerate()


def heard_spin(server, v):
    """One spin by Space, as heard: the coins whole, the three clunks whole
    at their times after them, and a win's pings; what was heard, and how
    many pings."""
    t0 = server.now()
    press_space(v)
    # A second of silence follows the coins; a longer one, the spin.
    server.wait_quiet(t0, quiet_ms=1500, timeout=120)
    # The stops and the pings found in one reading, on one time base: a
    # later one may lay it some ms apart, and take in a clunk's tail as a ping.
    heard_now = server.timeline(t0)
    segments = heard_now.segments()
    check(len(segments) >= 4, f"heard {segments}")
    coins, stops = segments[0], segments[1:4]
    heard_whole(coins, "coins.wav")
    at = [round((s.onset - coins.onset) * 1000) for s in stops]
    for s, got, due in zip(stops, at, STOPS_MS):
        check(abs(got - due) <= HEARD_SLACK_MS, f"the stops heard at {at} ms after the coins")
        heard_whole(s, "in.wav")
    said = f"coins {coins.length_ms} ms, stops {at}"
    last = stops[-1]
    pings = [p for p in heard_now.segments(join_ms=10) if p.onset > last.onset + last.length_ms / 1000]
    if not pings:
        return said, 0
    check(len(pings) in (1, 2, 3, 5, 10, 15, 20, 25, 50, 100, 200), f"{len(pings)} payout steps")
    for p in pings:
        heard_whole(p, "win.wav")
    # The first step ticks a period after the last clunk has ended.
    first = round((pings[0].onset - last.onset) * 1000)
    check(first >= file_ms("in.wav") + 110 - 3, f"the first payout step heard {first} ms after the last clunk began")
    gaps = [round((b.onset - a.onset) * 1000) for a, b in zip(pings, pings[1:])]
    check(all(g >= 110 - 3 for g in gaps), f"payout steps heard closer than their period: {gaps}")
    return said + f", {len(pings)} steps", len(pings)


def case_heard(ctx):
    """Spins heard at a sound server, until one has won: the coins whole at
    START, the clunks 2.0, 2.5 and 3.0 s after them, a win's pings a period
    apart."""
    with heard.SoundServer() as server:
        # Chromium heard through a browser of its own, not muted; the others
        # are heard as they stand, told where the server is.
        browser = ctx.launch(env=server.env, muted=False) if ctx.engine.name == "chromium" else None
        try:
            v = Visit(ctx, browser=browser, env=None if browser else server.env)
            report, won = [], False
            for spin in range(40):
                if spin >= HEARD_SPINS and won:
                    break
                try:
                    said, steps = heard_spin(server, v)
                except Failure as e:
                    raise Failure(f"spin {spin + 1}: {e}") from None
                report.append(said)
                won = won or steps > 0
            print("      heard: " + "; ".join(report), flush=True)
            check(won, "no win in 40 spins")
            check(not v.close(), "console errors")
        finally:
            if browser:
                browser.close()


# The page's shell: its messages where the game cannot start, installing,
# offline play, and its first paint ----------------------------------------

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "serve.py")
PREFIX = "/games/brimvale/"


class PageServer:
    """The page served by serve.py in a process of its own, with its options
    (a policy, files withheld or held back); told to release a held file, or
    to go offline and back, on its stdin."""

    def __init__(self, folder, *options, port=0):
        self.folder = folder
        self.policy = "--csp" in options
        self.process = subprocess.Popen([sys.executable, SERVE, "--prefix", PREFIX, *options, folder, str(port)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        check("http://" in line, f"serve.py said {line!r}")
        self.url = line[line.index("http://"):].split()[0]

    def tell(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    @property
    def insert(self):
        return getattr(self, "_insert", "")

    @insert.setter
    def insert(self, script):
        """A script for serve.py to put in each page it sends (WebKit's
        driver cannot add one itself)."""
        self._insert = script
        with tempfile.NamedTemporaryFile("w", suffix=".js", delete=False, encoding="utf-8") as f:
            f.write(script)
        self.tell("insert " + f.name)
        # serve.py has read it once it answers the next request.
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                with urllib.request.urlopen(self.url + "__inserted.js", timeout=5) as r:
                    if r.read().decode("utf-8") == script:
                        break
            except OSError:
                pass
            time.sleep(0.05)
        os.unlink(f.name)

    def close(self):
        self.process.terminate()
        self.process.wait(10)


class Served:
    """The context of a case, with a server of its own."""

    def __init__(self, ctx, server):
        self.ctx, self.server = ctx, server
        self.folder = getattr(server, "folder", ctx.folder)  # the program's, for its record of waits

    def __getattr__(self, name):  # the rest is the case's context's
        return getattr(self.ctx, name)


def png_pixels(data):
    """A PNG's size and its pixels as RGB rows: the screenshots' kind (8 bits
    a channel, RGB or RGBA, not interlaced)."""
    import struct
    import zlib
    width, height, depth, kind = struct.unpack(">IIBB", data[16:26])
    check(depth == 8 and kind in (2, 6), f"a PNG of depth {depth}, colour type {kind}")
    raw, at = b"", 8
    while at < len(data):
        n = struct.unpack(">I", data[at:at + 4])[0]
        if data[at + 4:at + 8] == b"IDAT":
            raw += data[at + 8:at + 8 + n]
        at += 12 + n
    raw = zlib.decompress(raw)
    bpp = 3 if kind == 2 else 4
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(line) if bpp == 3 else bytes(v for i, v in enumerate(line) if i % 4 != 3))
    return width, height, rows


def machine_shot(v):
    """What the screen shows in the game's box, as RGB rows of design pixels (at a ratio of 1)."""
    import base64
    r = v.js("JSON.parse(JSON.stringify(document.getElementById('machine').getBoundingClientRect()))")
    check(r["width"] == DESIGN_W and r["height"] == DESIGN_H, f"the game's box is {r}")
    data = v.page.call("Page.captureScreenshot", format="png")["data"]
    _, _, rows = png_pixels(base64.b64decode(data))
    x, y = round(r["left"]), round(r["top"])
    return [row[x * 3:(x + DESIGN_W) * 3] for row in rows[y:y + DESIGN_H]]


# The game's first frame, kept as it is put on the canvas.
KEEP_FIRST_FRAME = """
(function () {
  var put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    var r = put.apply(this, arguments);
    if (!window.__firstFrame) {
      var d = this.getImageData(0, 0, this.canvas.width, this.canvas.height).data, s = "";
      for (var i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
      window.__firstFrame = btoa(s);
    }
    return r;
  };
})();
"""

# Where the texts stand, and their colours: the first frame may already show
# them. The caption sizes itself to its text, in whichever sans the page has.
TEXTS = [(box, (255, 0, 0)) for box in REELS] + [(BALANCE, (0, 255, 0)), ((433, 653, 56, 18), (0, 255, 0))]


def differences(placeholder, frame):
    """The design points where the game's first frame is not the placeholder's
    picture: anywhere but a text's box, any difference; in one, any that is
    not the placeholder's pixel blended toward the text's colour."""
    def text_at(x, y):
        for (bx, by, bw, bh), colour in TEXTS:
            if bx <= x < bx + bw and by <= y < by + bh:
                return colour
        return None
    out = []
    for y in range(DESIGN_H):
        a, b = placeholder[y], frame[y]
        if a == b:
            continue
        for x in range(DESIGN_W):
            p, g = a[x * 3:x * 3 + 3], b[x * 3:x * 3 + 3]
            if p == g:
                continue
            colour = text_at(x, y)
            if colour:
                span = [c - q for c, q in zip(colour, p)]
                moved = [q - o for q, o in zip(g, p)]
                norm = sum(s * s for s in span)
                k = sum(s * m for s, m in zip(span, moved)) / norm if norm else 0
                if 0 <= k <= 1.01 and all(abs(o + k * s - q) <= 2 for o, s, q in zip(p, span, g)):
                    continue
            out.append((x, y, tuple(p), tuple(g)))
    return out


def held_visit(ctx, server, scale=1):
    """A visit while the program is half fetched: the face and START are
    shown, the loading bar across the reels, no frame painted."""
    v = Visit(Served(ctx, server), 1281, 1025, scale, until="(function (face, start, bar) { return face && "
              "face.complete && start.complete && bar && getComputedStyle(bar).opacity === '1'; })("
              "document.getElementById('face'), document.getElementById('start'), document.getElementById('loading'))")
    v.js(KEEP_FIRST_FRAME)
    return v


def case_first_paint(ctx):
    """The page's first paint is the game's first frame, but for its texts;
    the loading bar shows how far the program has come."""
    server = PageServer(ctx.folder, "--hold", "brimvale.wasm")
    try:
        v = held_visit(ctx, server)
        done = v.js("+document.getElementById('loading').getAttribute('aria-valuenow')")
        check(20 <= done <= 80, f"the loading bar stands at {done} % with half the program fetched")
        v.shot("loading")
        check(v.js("__probe.frames") == 0, "the game painted with half its program")
        v.js("document.getElementById('loading').style.visibility = 'hidden'")
        placeholder = machine_shot(v)
        v.shot("first-paint")
        server.tell("release")
        v.page.wait_for("!!window.__firstFrame", 30)
        import base64
        raw = base64.b64decode(v.js("__firstFrame"))
        frame = [raw[y * DESIGN_W * 3:(y + 1) * DESIGN_W * 3] for y in range(DESIGN_H)]
        wrong = differences(placeholder, frame)
        check(not wrong, f"{len(wrong)} points of the first frame are not the first paint's, as {wrong[:5]}")
        check(not v.js("document.getElementById('loading')"), "the loading bar stays over the game")
        check(not v.close(), "console errors")
    finally:
        server.close()


def early_case(press):
    """A START pressed while the program loads is taken once the game runs."""
    def run(ctx):
        server = PageServer(ctx.folder, "--hold", "brimvale.wasm")
        try:
            v = held_visit(ctx, server)
            since = v.now()
            press(v)
            try:
                v.page.wait_for("__probe.presses > 0", 5)
            except TimeoutError:
                raise Failure("the page did not get the press") from None
            check(v.js("__probe.frames") == 0, "the game ran before its program was all there")
            server.tell("release")
            v.page.wait_for(PLAYING, 30)
            sounds = wait_for_sounds(v, since, 4, 8)
            kinds = [k for k, _ in sounds]
            check(kinds[:4] == ["coins", "in", "in", "in"], f"heard {kinds}, not a spin")
            check(not v.close(), "console errors")
        finally:
            server.close()
    return run


def click_start_early(v):
    r = v.js("JSON.parse(JSON.stringify(document.getElementById('machine').getBoundingClientRect()))")
    v.page.click(r["left"] + START[0] * r["width"] / DESIGN_W, r["top"] + START[1] * r["height"] / DESIGN_H)


def message_case(options, says, page=""):
    """The page cannot start: within seconds it says why, under the game's title."""
    def run(ctx):
        server = PageServer(ctx.folder, *options) if page != "file" else None
        try:
            where = server or type("File", (), {"url": "file://" + ctx.folder + "/index.html"})
            began = time.time()
            v = Visit(Served(ctx, where), until="!!document.querySelector('.error')")
            check(time.time() - began < 5, f"the message took {time.time() - began:.1f} s")
            head, text = v.js("[document.querySelector('.error h1').textContent, "
                              "document.querySelector('.error p').textContent]")
            check(head == 'Brimvale  "777"', f"the box is titled {head!r}")
            for words in says:
                check(words in text, f"the page says {text!r}, without {words!r}")
            check(v.js("__probe.frames") == 0, "the game painted")
            v.shot("message-" + says[0].split()[0].replace("'", "").replace(".", "-"))
            v.close()
        finally:
            if server:
                server.close()
    return run


def case_sharp(ctx):
    """Centred on half a pixel (867 in 1280), the game still stands on whole
    pixels: the screen shows the canvas's own pixels, unblurred."""
    import base64
    import math
    v = Visit(ctx, 1280, 1024)
    r = v.rect()
    raw = base64.b64decode(v.js("(function () { var d = document.getElementById('canvas').getContext('2d')"
                                ".getImageData(0, 0, %d, %d).data, s = ''; for (var i = 0; i < d.length; i += 4) "
                                "s += String.fromCharCode(d[i], d[i + 1], d[i + 2]); return btoa(s); })()"
                                % (DESIGN_W, DESIGN_H)))
    _, _, rows = png_pixels(base64.b64decode(v.page.call("Page.captureScreenshot", format="png")["data"]))
    best = 0
    for x in {math.floor(r["left"]), math.ceil(r["left"])}:
        for y in {math.floor(r["top"]), math.ceil(r["top"])}:
            best = max(best, sum(rows[y + i][x * 3:(x + DESIGN_W) * 3] == raw[i * DESIGN_W * 3:(i + 1) * DESIGN_W * 3]
                                 for i in range(DESIGN_H)))
    check(best == DESIGN_H, f"only {best} of the game's {DESIGN_H} rows are shown as the canvas holds them")
    check(not v.close(), "console errors")


def case_strict_policy_plays(ctx):
    """A server's policy of nothing but the page's own files, and WebAssembly
    allowed: the game plays, and nothing is refused."""
    server = PageServer(ctx.folder, "--csp", "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'")
    try:
        v = Visit(Served(ctx, server))
        play_one_spin(v, press_space)
        v.js("window.__refused = []; document.addEventListener('securitypolicyviolation', "
             "function (e) { __refused.push(e.violatedDirective + ' ' + e.blockedURI); })")
        press_space(v)
        v.page.key("Escape", "Escape", 27)
        v.page.wait_for("!!document.getElementById('ended')", 5)
        check(v.js("document.querySelector('#ended canvas').width") == DESIGN_W, "no last picture")
        check(not v.js("__refused"), f"refused: {v.js('__refused')}")
        errors = v.close()
        check(not errors, f"console errors: {errors}")
    finally:
        server.close()


def case_installable(ctx):
    """Chromium finds the page installable, and reads its manifest."""
    v = Visit(ctx)
    v.page.evaluate("navigator.serviceWorker.ready.then(function () { return 1; })", await_promise=True)
    errors = v.page.call("Page.getInstallabilityErrors")["installabilityErrors"]
    check(not errors, f"installability errors: {errors}")
    got = v.page.call("Page.getAppManifest")
    check(got["url"] == ctx.server.url + "manifest.webmanifest" and not got["errors"], f"the manifest: {got}")
    manifest = json.loads(got["data"])
    check(manifest["name"] == 'Brimvale  "777"' and manifest["short_name"] == "Brimvale", f"named {manifest}")
    check(manifest["display"] == "fullscreen" and manifest["display_override"] == ["fullscreen", "standalone"],
          f"shown {manifest['display']}, {manifest['display_override']}")
    icons = {(i["sizes"], i.get("purpose", "any")): i["src"] for i in manifest["icons"]}
    icons[("180x180", "touch")] = v.js("document.querySelector('link[rel=apple-touch-icon]').getAttribute('href')")
    import struct
    for (sizes, purpose), src in icons.items():
        with urllib.request.urlopen(ctx.server.url + src) as response:
            head = response.read(26)
        size = "%dx%d" % struct.unpack(">II", head[16:24])
        check(head[:8] == b"\x89PNG\r\n\x1a\n" and size == sizes, f"{src} is {size}, not {sizes}")
        # A launcher cuts a maskable icon to its shape, and Apple's shows black where it is clear.
        check(purpose == "any" or head[25] == 2, f"{src} has an alpha channel")
    check({("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")} <= set(icons), f"icons {icons}")
    check(not v.close(), "console errors")


def cache_of(v):
    """The page's caches, each with the addresses it holds, once its worker
    has settled: opening a cache makes it anew where it is gone, so none is
    opened while a new worker may still be removing the old one's."""
    deadline = time.time() + 30
    while True:
        caches = v.page.evaluate(
            "navigator.serviceWorker.ready.then(function (r) { "
            "if (r.installing || r.waiting || r.active.state !== 'activated') return null; "
            "return caches.keys().then(function (names) { return Promise.all(names.map(function (n) { "
            "return caches.open(n).then(function (c) { return c.keys(); }).then(function (keys) { "
            "return [n, keys.map(function (k) { return k.url; })]; }); })); }); })", await_promise=True)
        if caches is not None:
            return caches
        check(time.time() < deadline, "the page's worker never settled")
        time.sleep(0.1)


def kept(v, url):
    """The page's caches of the folder at `url`: name and addresses each."""
    return [c for c in cache_of(v) if c[0].startswith("brimvale " + url + " ")]


def kept_whole(v, url):
    """Waits until the worker has kept every file of the page at `url`, and
    nothing else in that folder's caches; its cache's name."""
    files, version = v.js("[brimvalePage.files, brimvalePage.version]")
    deadline = time.time() + 30
    while True:
        caches = kept(v, url)
        if len(caches) == 1 and len(caches[0][1]) == len(files) + 1 and caches[0][0].endswith(" " + version):
            name, urls = caches[0]
            check(sorted(urls) == sorted([url] + [url + f for f in files]), f"kept {urls}")
            return name
        check(time.time() < deadline, f"the page's caches: {cache_of(v)}")
        time.sleep(0.2)


def case_offline(ctx):
    """After one visit, a reload without the network plays a spin, heard."""
    if ctx.engine.name == "webkit":
        raise cdp.Unsupported("WebKit's browser is started afresh for each visit: nothing a visit keeps is there "
                              "for the next")
    server = PageServer(ctx.folder)
    try:
        v = Visit(Served(ctx, server))
        name = kept_whole(v, server.url)
        # The worker's copy of the page marked, so that the visit shows whose copy it plays.
        v.page.evaluate("caches.open(%s).then(function (c) { return c.match(%s).then(function (r) { return r.text(); })"
                        ".then(function (text) { return c.put(%s, new Response(text + '<!-- kept -->', "
                        "{headers: {'Content-Type': 'text/html'}})); }); }).then(function () { return 1; })"
                        % (json.dumps(name), json.dumps(server.url), json.dumps(server.url)), await_promise=True)
        v.close()
        server.tell("offline")
        v = Visit(Served(ctx, server))
        check(v.js("Array.from(document.childNodes).some(function (n) { return n.nodeType === 8 && "
                   "n.data === ' kept '; })"), "the page played is not the worker's copy")
        play_one_spin(v, press_space)
        v.shot("offline")
        check(not v.close(), "console errors")
    finally:
        server.close()


def case_cache_gone(ctx):
    """A worker whose cache a newer one has removed, asked for a file the
    network cannot give, makes no empty cache of that name again."""
    server = PageServer(ctx.folder)
    try:
        v = Visit(Served(ctx, server))
        name = kept_whole(v, server.url)
        v.page.evaluate("caches.delete(%s)" % json.dumps(name), await_promise=True)
        server.tell("offline")
        v.page.evaluate("fetch('face.jpg').then(function () { return 1; }, function () { return 0; })",
                        await_promise=True)
        check(not kept(v, server.url), f"the gone cache is back: {cache_of(v)}")
        v.close()
    finally:
        server.close()


def case_new_version(ctx):
    """A new build served where the old one was: the next visit runs it, and
    the old one's cache goes, but not that of a copy in a folder below."""
    if ctx.engine.name == "webkit":
        raise cdp.Unsupported("WebKit's browser is started afresh for each visit: nothing a visit keeps is there "
                              "for the next")
    import shutil
    import tempfile
    copy = tempfile.mkdtemp(prefix="brimvale-page-")
    server = None
    try:
        folder = os.path.join(copy, "page")
        shutil.copytree(ctx.folder, folder)
        shutil.copytree(ctx.folder, os.path.join(folder, "copy"))
        server = PageServer(folder)
        below = server.url + "copy/"
        v = Visit(Served(ctx, server), page="copy/")
        kept_whole(v, below)
        v.close()
        v = Visit(Served(ctx, server))
        old = kept_whole(v, server.url)
        v.close()
        listed = os.path.join(folder, "page-files.js")
        text = open(listed).read()
        version = text.split('version: "')[1].split('"')[0]
        with open(listed, "w") as f:
            f.write(text.replace(version, version + "-next"))
        with open(os.path.join(folder, "index.html"), "a") as f:
            f.write("<!-- next -->\n")
        v = Visit(Served(ctx, server))
        check(v.js("brimvalePage.version") == version + "-next", "the visit after runs the old version")
        new = kept_whole(v, server.url)
        check(new == old + "-next", f"the new version's cache is {new!r}")
        page = v.page.evaluate("caches.open(%s).then(function (c) { return c.match('index.html'); })"
                               ".then(function (r) { return r.text(); })" % json.dumps(new), await_promise=True)
        check("<!-- next -->" in page, "the new cache holds the old page")
        check(len(kept(v, below)) == 1, f"the copy below lost its cache: {cache_of(v)}")
        check(not v.close(), "console errors")
    finally:
        if server:
            server.close()
        shutil.rmtree(copy, ignore_errors=True)


CASES = [
    ("loads, shows the face, is titled", case_loads),
    ("the face shown by each of the browser's decoders", case_face_decoders),
    ("the whole machine drawn at each pixel ratio, START hit where drawn", case_hidpi),
    ("redrawn when the pixel ratio changes", case_ratio_changes),
    ("keys the game does not use are left to the browser", case_browser_keys),
    ("a click on START with no motion before it", case_click_without_move),
    ("a press is judged to the fraction of a pixel", case_press_to_the_fraction),
    ("Space held as the focus goes does not press START", case_space_held_on_blur),
    ("loads on the same clock begin with different draws", case_first_results_differ),
    ("a spin by Space", spin_case(press_space)),
    ("a spin by a click on START", spin_case(click_start, shot="spun-1280x1024")),
    ("a spin by a tap, at 400 x 800", spin_case(tap_start, 400, 800, shot="spun-400x800")),
    ("a narrow viewport scales the game to fit, whole", case_narrow(400, 800)),
    ("a phone's viewport, 390 x 844 at ratio 3, holds the game whole", case_narrow(390, 844, 3)),
    ("the payout's steps are heard after a win", case_win_steps),
    ("Esc ends the game", case_escape_ends),
    ("a missing sound gives the tone", case_missing_sound),
    ("an error in a handler is shown, and the game goes on", case_error_box),
    ("silent before the first gesture, each sound still taking its time", silent_spin_case("", press_by_script)),
    ("a context held suspended: each sound silent, taking its time", silent_spin_case(HELD_SUSPENDED_JS, press_space_at)),
    ("without Web Audio: each sound silent, taking its time", silent_spin_case(NO_WEB_AUDIO_JS, press_space_at)),
    ("heard at a sound server: whole, and in time", case_heard),
    ("sharp where it is centred on half a pixel", case_sharp),
    ("the first paint is the first frame; the loading bar", case_first_paint),
    ("a START by Space while loading is taken", early_case(press_space)),
    ("a START by Enter while loading is taken", early_case(press_enter)),
    ("a START by a click while loading is taken", early_case(click_start_early)),
    ("brimvale.wasm missing: a message", message_case(["--withhold", "brimvale.wasm"],
                                                      ["brimvale.wasm could not be loaded", "HTTP 404"])),
    ("brimvale.js missing: a message", message_case(["--withhold", "brimvale.js"], ["brimvale.js could not be loaded"])),
    ("page-files.js missing: a message", message_case(["--withhold", "page-files.js"],
                                                      ["page-files.js could not be loaded"])),
    ("opened from a file: a message", message_case([], ["Serve this folder over HTTP"], page="file")),
    ("a policy against WebAssembly: a message", message_case(["--csp", "default-src 'self'"],
                                                              ["Content-Security-Policy", "'wasm-unsafe-eval'"])),
    ("a strict policy that allows WebAssembly plays", case_strict_policy_plays),
    ("installable: Chromium reads the manifest", case_installable),
    ("offline after one visit, a spin heard", case_offline),
    ("a new version replaces the old and its cache", case_new_version),
    ("a worker whose cache has gone makes none anew", case_cache_gone),
]


# The page's faults that these cases show in an engine, until they are
# mended: (engine or "*", the start of the case's name) and what is wrong.
# Such a case still runs, and its failure is shown, but does not fail the run.
KNOWN_FAULTS = [
]


def known_fault(engine, case_name):
    for (where, start), fault in KNOWN_FAULTS:
        if where in ("*", engine) and case_name.startswith(start):
            return fault
    return None


class Context:
    """The page's server, one engine at a time, and where shots go."""

    def __init__(self, folder, shots, functions):
        self.folder = folder
        self.server = cdp.Server(folder)
        self.engine = None
        self.shots = shots
        self.functions = functions
        self.seen = set()

    def check_waits(self, program, stacks):
        """Every function on a stack the program waited with is instrumented
        by Asyncify: one that is not would be run afresh, not resumed."""
        if not self.functions:
            return
        with open(program, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        records = [n for n in os.listdir(self.functions) if n.endswith(f".{digest}.json")]
        check(records, f"the build wrote no record of {program}'s functions")
        with open(os.path.join(self.functions, records[0])) as f:
            built = json.load(f)
        instrumented = set(built["instrumented"])
        missing = set()
        for stack in stacks:
            names = [built["names"][str(i)] for i in stack if str(i) in built["names"]]
            self.seen.update(names)
            missing.update(built["names"][str(i)] for i in stack if i not in instrumented)
        check(not missing, "waited through functions Asyncify left as they were (packaging/web/asyncify-only.json "
              "lacks them): " + "; ".join(sorted(missing)))

    def launch(self, env=None, muted=True):
        """Another browser of the kind under test, with more environment;
        the caller closes it."""
        return cdp.Browser(env=env, muted=muted)

    @property
    def browser(self):
        """Chromium's DevTools browser, for a case that needs the protocol itself."""
        return self.engine.browser(self.engine.environment(None))

    def close(self):
        if self.engine:
            self.engine.close()
        self.server.close()
        if self.functions:
            with open(os.path.join(self.functions, "seen.json"), "w") as f:
                json.dump(sorted(self.seen), f, indent=0)


def run_engine(ctx, name, only):
    """Runs the cases in engine `name`; returns the names of those passed,
    failed, skipped and failed as known."""
    results = ([], [], [], [])
    try:
        ctx.engine = engines.ENGINES[name](ctx.server)
    except (RuntimeError, OSError) as e:
        print(f"FAIL  {name}: does not start: {e}", flush=True)
        return [], [n for n, _ in CASES if not only or only in n], [], []
    def attempt(case):
        """The case; once more in a browser started afresh where the browser
        stopped answering its driver (Firefox's BiDi now and then does, with
        the page still playing), which says nothing of the page."""
        try:
            case(ctx)
        except cdp.DriverTimeout as e:
            print(f"{name}: the browser stopped answering its driver ({e}); the case again, in a new browser",
                  flush=True)
            ctx.engine.close()
            ctx.engine = engines.ENGINES[name](ctx.server)
            case(ctx)

    try:
        for case_name, case in CASES:
            if only and only not in case_name:
                continue
            started = time.time()
            try:
                attempt(case)
                results[0].append(case_name)
                fault = known_fault(name, case_name)
                note = f"; listed as a known fault ({fault}), which it may no longer be" if fault else ""
                print(f"ok    {name}: {case_name} ({time.time() - started:.1f} s{note})", flush=True)
            except cdp.Unsupported as e:
                results[2].append(case_name)
                print(f"{name}: skipped '{case_name}': {e}", flush=True)
            except Exception as e:  # noqa: BLE001: every failure is reported, and the next case runs
                detail = str(e) if isinstance(e, Failure) else traceback.format_exc()
                fault = known_fault(name, case_name)
                if fault:
                    results[3].append(case_name)
                    print(f"{name}: known fault '{case_name}' ({fault}): {detail}", flush=True)
                else:
                    results[1].append(case_name)
                    print(f"FAIL  {name}: {case_name}: {detail}", flush=True)
            finally:
                ctx.engine.after_case()
                ctx.server.hidden = set()
    finally:
        ctx.engine.close()
        ctx.engine = None
    return results


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", choices=[*engines.ENGINES, "all"], default="all")
    ap.add_argument("--shots")
    ap.add_argument("--only")
    ap.add_argument("--functions")
    ap.add_argument("folder")
    args = ap.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))  # the browsers and servers are ended on the way out
    ctx = Context(os.path.abspath(args.folder), args.shots, args.functions)
    names = list(engines.ENGINES) if args.engine == "all" else [args.engine]
    summary = []
    try:
        for name in names:
            started = time.time()
            passed, failed, skipped, known = run_engine(ctx, name, args.only)
            summary.append((name, len(passed), len(failed), len(skipped), len(known), time.time() - started))
    finally:
        ctx.close()
    for name, passed, failed, skipped, known, seconds in summary:
        print(f"web: {name}: {passed} passed, {failed} failed, {skipped} skipped, {known} known faults "
              f"({seconds:.0f} s)")
    failed = sum(f for _, _, f, _, _, _ in summary)
    print(f"web: {failed} of the page's cases failed" if failed else "web: the page's cases passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
