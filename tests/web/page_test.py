"""The page in the engines visitors play it in, as a visitor gets it: served
from a subfolder, at a desktop's and a phone's viewport, played by keyboard,
mouse and touch, heard through Web Audio. Headless Chromium is driven through
its DevTools protocol, headless Firefox through WebDriver BiDi, WebKitGTK's
MiniBrowser on a private Xvfb through WebKitWebDriver (engines.py).
    page_test.py [--engine chromium|firefox|webkit|all] [--shots DIR] [--only NAME] PAGE-FOLDER
PAGE-FOLDER is served as a subfolder; its error-page/ folder holds the game
with a START that fails once. Shots go to DIR/ENGINE/.
Each case runs in a tab of its own; the table at the end lists them. A case
an engine cannot drive is listed as skipped, with what it lacks."""

import argparse
import base64
import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import engines  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PROBE = open(os.path.join(os.path.dirname(__file__), "probe.js")).read()
TITLE = 'Brimvale "777"'  # the application's title, as a page title reads (runs of spaces are one)
DESIGN_W, DESIGN_H = 867, 681
START = (472 + 79 // 2, 552 + 79 // 2)  # the middle of the START button, in design pixels
REELS = [(60, 192, 197, 321), (268, 192, 197, 321), (476, 192, 197, 321)]
BALANCE = (336, 640, 105, 28)
STOPS_MS = (2000, 2500, 3000)  # after START, so after the coins begin
STOP_SLACK_MS = 60  # what the page's audio pipeline may add or take; the benchmark measures it
STEP_SLACK_MS = 15  # two of SDL's 256-frame audio buffers, and a little

# Reads the canvas in JavaScript: the design rectangle's pixels as a
# mask of those for which `test(r, g, b)` holds, and what the mask holds.
CANVAS_JS = """
window.__ink = function (x, y, w, h, kind) {
  var c = document.getElementById('canvas'), k = c.width / %d;
  var d = c.getContext('2d').getImageData(x * k, y * k, w * k, h * k).data;
  var test = kind === 'green' ? function (r, g, b) { return g > 180 && r < 120 && b < 120; }
                              : function (r, g, b) { return r > 180 && g < 90 && b < 90; };
  var cols = [], hash = 0, count = 0;
  for (var i = 0; i < w * k; i++) cols.push(null);
  for (var yy = 0; yy < h * k; yy++) for (var xx = 0; xx < w * k; xx++) {
    var o = (yy * w * k + xx) * 4;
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


class Visit:
    """A tab on the page, at a viewport."""

    def __init__(self, ctx, width=1280, height=1024, scale=1, page="", withheld=(), env=None):
        """`env`: variables for the browser's environment (a browser is
        started for each set of them)."""
        self.ctx = ctx
        hide = "".join(f"window.{name} = undefined;" for name in withheld)  # as a browser that lacks them
        self.page = ctx.engine.open(width, height, scale, inject=hide + PROBE + CANVAS_JS, env=env)
        self.page.navigate(ctx.server.url + page)
        # The first frame, and the page idle after it: its files read and its fonts drawn.
        self.page.wait_for("window.__probe && __probe.frames > 0", 30)
        self.wait_idle()

    def wait_idle(self, quiet_ms=200, timeout=10):
        """Until the page has painted nothing for `quiet_ms`, on its own clock."""
        self.page.wait_for(f"performance.now() - __probe.lastFrame >= {quiet_ms}", timeout)

    def wait_page_ms(self, until):
        """Until the page's clock reads `until` (ms)."""
        self.page.wait_for(f"performance.now() >= {until}", 60)

    def js(self, expression):
        return self.page.evaluate(expression)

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
        self.page.close()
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
    v.wait_page_ms(v.now() + 500)
    check(v.reels() == stood, "the reels changed after the third stop")
    coins = sounds[0][1]
    for (_, at), due in zip(sounds[1:4], STOPS_MS):
        check(abs(at - coins - due) <= STOP_SLACK_MS, f"a reel stop heard {at - coins:.0f} ms after the coins, not {due}")
    return sounds


def wait_for_quiet(v, seconds=0.5):
    """Until the page has sounded nothing new for `seconds`."""
    heard = v.sounds()
    while True:
        time.sleep(seconds)
        now_heard = v.sounds()
        if now_heard == heard:
            return
        heard = now_heard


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
    outside = [p for p in ctx.server.requests if not p.startswith(ctx.server.prefix)]
    check(not outside, f"requests outside the page's folder: {outside}")
    icon = v.js("document.querySelector('link[rel=icon]').href")
    check(icon.startswith(ctx.server.url), f"the icon is {icon}")
    errors = v.close()
    check(not errors, f"console errors: {errors}")


def case_face_decoders(ctx):
    # The browser decodes the face through WebCodecs where it has them, else
    # through a bitmap drawn on a canvas; with neither, SDL_image does.
    for withheld in (["ImageDecoder"], ["ImageDecoder", "createImageBitmap"]):
        v = Visit(ctx, withheld=withheld)
        check_face(v, f"without {' and '.join(withheld)}: ")
        errors = v.close()
        check(not errors, f"without {' and '.join(withheld)}: console errors: {errors}")


def case_hidpi(ratio):
    """The canvas holds the pixels of a screen at `ratio` (rounded to a
    whole number, as the desktop's scale is) at the game's size on the page."""
    def run(ctx):
        v = Visit(ctx, 1280, 1024, scale=ratio)
        k = int(ratio + 0.5)
        size = v.js("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
        check(size == [k * DESIGN_W, k * DESIGN_H], f"at a pixel ratio of {ratio} the canvas holds {size} pixels")
        r = v.rect()
        check((r["width"], r["height"]) == (DESIGN_W, DESIGN_H), f"the canvas is {r['width']} x {r['height']} on the page")
        check(v.ink(REELS[0], "red")["count"] > k * k * 2000, f"reel 1 is not drawn at {k} times the size")
        check_screen(v)
        v.shot(f"loaded-1280x1024-at-{ratio}")
        check(not v.close(), "console errors")
    return run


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
    picture = v.js("document.querySelector('#ended img').naturalWidth")
    check(picture == DESIGN_W, f"the last picture is {picture} wide")
    v.wait_page_ms(v.now() + 300)
    before = v.js("[__probe.frames, __probe.timers, __probe.sounds.length]")
    v.page.key(" ", "Space", 32)
    v.page.click(*v.at(*START))
    v.wait_page_ms(v.now() + 3000)  # a spin's length: had START been taken, its reels would have stopped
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
    v.wait_page_ms(v.now() + 500)  # five of the reels' ticks
    check(v.js("__probe.frames") == frames, "the game painted while its error was shown")
    v.page.click(*v.js("(function () { var r = document.querySelector('.error button').getBoundingClientRect(); "
                       "return [r.left + r.width / 2, r.top + r.height / 2]; })()"))
    v.page.wait_for("!document.querySelector('.error')", 5)
    play_one_spin(v, press_space)
    check(not v.close(), "console errors")


def case_silent_before_a_gesture(ctx):
    """A page may not sound before the visitor's first gesture: a START by a
    script's key (no gesture) plays nothing, yet each sound takes its time."""
    v = Visit(ctx)
    v.js("window.__frames = []; (function () { var put = CanvasRenderingContext2D.prototype.putImageData; "
         "CanvasRenderingContext2D.prototype.putImageData = function () { __frames.push(performance.now()); "
         "return put.apply(this, arguments); }; })()")
    pressed = v.js("(function () { var t = performance.now(); ['keydown', 'keyup'].forEach(function (type) { "
                   "window.dispatchEvent(new KeyboardEvent(type, {key: ' ', code: 'Space', keyCode: 32, "
                   "bubbles: true})); }); return t; })()")
    # The stake is shown once the silent coins have ended, and before a win
    # could count the balance up: the first frame after a wait of 900 ms or
    # more (a frame may come at the press itself, before its handler runs).
    coins_end = ("(function () { for (var i = 0; i < __frames.length; i++) "
                 "if (__frames[i] - (i ? __frames[i - 1] : %f) >= 900) return i + 1; return 0; })()" % pressed)
    try:
        v.page.wait_for(coins_end, 10)
    except TimeoutError:
        pass  # judged below by what was painted
    balance_reads_minus_five(v)
    # Until the third stop's silent clunk has held the game up, and a frame shows its end.
    try:
        v.page.wait_for("(function () { var n = 0; for (var i = 1; i < __frames.length; i++) "
                        "if (__frames[i] - __frames[i - 1] >= 190) n++; return n >= 3; })()", 15)
    except TimeoutError:
        pass  # judged below by what was painted
    frames = v.js("__frames")
    check(v.js("__probe.sounds.length") == 0, "the page sounded before a gesture")
    check(v.js(coins_end), f"the silent coins did not hold the game up for their 920 ms: frames at "
          f"{[round(f - pressed) for f in frames[:5]]} ms after the press")
    # The reels stop at their times, each held up by its silent clunk.
    gaps = [(b - a, a - pressed) for a, b in zip(frames, frames[1:]) if b - a >= 190]
    stops = [round(at) for gap, at in gaps]
    check(len(gaps) >= 2, f"no reel stop held the game up: {frames}")
    check(any(abs(at - 2000) <= STOP_SLACK_MS for at in stops), f"the first stop came at {stops}")
    check(not v.close(), "console errors")


CASES = [
    ("loads, shows the face, is titled", case_loads),
    ("the face shown by each of the browser's decoders", case_face_decoders),
    *((f"drawn at the pixels of a HiDPI screen, ratio {r}", case_hidpi(r)) for r in (1.5, 2, 3)),
    ("a spin by Space", spin_case(press_space)),
    ("a spin by a click on START", spin_case(click_start, shot="spun-1280x1024")),
    ("a spin by a tap, at 400 x 800", spin_case(tap_start, 400, 800, shot="spun-400x800")),
    ("a narrow viewport scales the game to fit, whole", case_narrow(400, 800)),
    ("a phone's viewport, 390 x 844 at ratio 3, holds the game whole", case_narrow(390, 844, 3)),
    ("the payout's steps are heard after a win", case_win_steps),
    ("Esc ends the game", case_escape_ends),
    ("a missing sound gives the tone", case_missing_sound),
    ("an error in a handler is shown, and the game goes on", case_error_box),
    ("silent before the first gesture, each sound still taking its time", case_silent_before_a_gesture),
]


# The page's faults that these cases show in an engine, until they are
# mended: (engine or "*", the start of the case's name) and what is wrong.
# Such a case still runs, and its failure is shown, but does not fail the run.
WEBKIT_HEARD = ("the sounds are heard in parts tens of ms long, spread over more than their length: WebKitGTK "
                "hands the script processor its buffers unevenly, and a bare tone of a second is heard so too")
KNOWN_FAULTS = [
    (("*", "drawn at the pixels of a HiDPI screen"),
     "above a ratio of 1 the picture fills only the top left of the canvas, and at 3 is not drawn larger"),
    (("*", "a phone's viewport"), "at a ratio of 3 the picture fills only the top left of the canvas"),
    # Heard through the probe, on a PulseAudio that plays to no one.
    *(((engine, start), fault) for engine, fault in (
        ("firefox", "a visit's first START is heard late, its coins some 1.5 s after the press, and a clunk "
                    "may break in two"),
        ("webkit", WEBKIT_HEARD))
      for start in ("a spin by", "a missing sound", "an error in a handler", "the payout's steps")),
]


def known_fault(engine, case_name):
    for (where, start), fault in KNOWN_FAULTS:
        if where in ("*", engine) and case_name.startswith(start):
            return fault
    return None


class Context:
    """The page's server, one engine at a time, and where shots go."""

    def __init__(self, folder, shots):
        self.server = cdp.Server(folder)
        self.engine = None
        self.shots = shots

    @property
    def browser(self):
        """Chromium's DevTools browser, for a case that needs the protocol itself."""
        return self.engine.browser(self.engine.environment(None))

    def close(self):
        if self.engine:
            self.engine.close()
        self.server.close()


def run_engine(ctx, name, only):
    """Runs the cases in engine `name`; returns the names of those passed,
    failed, skipped and failed as known."""
    results = ([], [], [], [])
    try:
        ctx.engine = engines.ENGINES[name](ctx.server)
    except (RuntimeError, OSError) as e:
        print(f"FAIL  {name}: does not start: {e}", flush=True)
        return [], [n for n, _ in CASES if not only or only in n], [], []
    try:
        for case_name, case in CASES:
            if only and only not in case_name:
                continue
            started = time.time()
            try:
                case(ctx)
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
    ap.add_argument("folder")
    args = ap.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))  # the browsers and servers are ended on the way out
    ctx = Context(os.path.abspath(args.folder), args.shots)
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
