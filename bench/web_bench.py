"""The page's benchmark, in one run against a bare SDL page built the same
way, in headless Chromium through its DevTools protocol:
    web_bench.py ZIP PAGE-FOLDER BARE-PAGE-FOLDER
Prints a Markdown table: the zip's size, what a first visit transfers (from
a plain server and from one that compresses), the first paint that shows
the machine and the game's first frame against the bare page's first frame,
the first frame at pixel ratios 2 and 3 against ratio 1's, what runs while
the game waits for START, and the heard reel stops against the coins."""

import os
import shutil
import statistics
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402
import page_test  # noqa: E402

RUNS = 9


RATIOS = (2, 3)  # the pixel ratios whose first frame is set against ratio 1's


def visit(browser, server, width=1280, height=1024, scale=1):
    page = cdp.Page(browser, width, height, scale, inject=page_test.PROBE)
    page.navigate(server.url)
    page.wait_for("window.__probe && __probe.frames > 0", 30)
    return page


# The largest paint that shows the page's own content, the face's picture
# where the page has one (a canvas is never one), ms after the navigation began.
FIRST_PAINT = """new Promise(function (resolve) {
  new PerformanceObserver(function (list) {
    var last = list.getEntries().pop();
    resolve(last.element && last.element.id === 'face' ? last.startTime : null);
  }).observe({type: 'largest-contentful-paint', buffered: true});
  setTimeout(function () { resolve(null); }, 500);
})"""


def first_frame(browser, folder, scale=1):
    """The first frame's and the machine's first paint's moments after the
    navigation began, medians of the runs, ms: each run a first visit (the
    page's service worker and caches cleared)."""
    server = cdp.Server(folder)
    frames, paints = [], []
    try:
        for _ in range(RUNS):
            page = visit(browser, server, scale=scale)
            frame = page.evaluate("__probe.firstFrame")
            painted = page.evaluate(FIRST_PAINT, await_promise=True)
            frames.append(frame)
            paints.append(frame if painted is None else min(painted, frame))
            address = urllib.parse.urlsplit(server.url)
            page.call("Storage.clearDataForOrigin", origin=f"{address.scheme}://{address.netloc}",
                      storageTypes="service_workers,cache_storage")
            page.close()
    finally:
        server.close()
    return statistics.median(frames), statistics.median(paints)


def transfer(browser, folder, gzip=False, precompressed=False):
    server = cdp.Server(folder, gzip=gzip, precompressed=precompressed)
    try:
        page = visit(browser, server)
        time.sleep(2)
        page.pump()
        page.close()
        return page.received
    finally:
        server.close()


def idle(browser, folder):
    """Frames painted and timers fired over 10 s of waiting for START."""
    server = cdp.Server(folder)
    try:
        page = visit(browser, server)
        time.sleep(1)
        before = page.evaluate("[__probe.frames, __probe.timers, __probe.animationFrames]")
        time.sleep(10)
        after = page.evaluate("[__probe.frames, __probe.timers, __probe.animationFrames]")
        page.close()
        return [b - a for a, b in zip(before, after)]
    finally:
        server.close()


def stops(browser, folder, spins=8):
    """Each spin's heard reel stops less 2.0, 2.5 and 3.0 s after its coins, ms."""
    server = cdp.Server(folder)
    errors = []
    try:
        page = visit(browser, server)
        for _ in range(spins):
            since = page.evaluate("performance.now()")
            page.key("Enter", "Enter", 13)
            time.sleep(3.5)
            while True:  # until a second without a sound: a payout's end
                heard = page_test.spin_sounds(page.evaluate(
                    "__probe.sounds.map(function (s) { return {start: s.start, ms: s.end - s.start, "
                    "rate: s.crossings / Math.max(1, s.end - s.start)}; })"), since)
                if heard[-1][1] < page.evaluate("performance.now()") - 1000:
                    break
                time.sleep(0.3)
            coins = heard[0][1]
            errors.append([round(at - coins - due, 1) for (_, at), due in zip(heard[1:4], page_test.STOPS_MS)])
        page.close()
    finally:
        server.close()
    return errors


def main():
    zip_path, folder, bare = sys.argv[1:4]
    # The bare page fetches nothing beside itself: the page's own files, but
    # for the program and its list.
    bare_copy = tempfile.mkdtemp(prefix="brimvale-bare-")
    try:
        for f in ("brimvale.js", "brimvale.wasm"):
            shutil.copy(os.path.join(bare, f), bare_copy)
        for f in ("index.html", "page.js", "page.css"):
            shutil.copy(os.path.join(folder, f), bare_copy)
        with open(os.path.join(bare_copy, "page-files.js"), "w") as f:
            f.write('var brimvalePage = {version: "bare", files: [], program: "brimvale.wasm", game: [], sizes: {}};\n')
        browser = cdp.Browser()
        try:
            plain = transfer(browser, folder, gzip=False)
            packed = transfer(browser, folder, gzip=True)
            static = transfer(browser, folder, precompressed=True)
            game, painted = first_frame(browser, folder)
            baseline, _ = first_frame(browser, bare_copy)
            scaled = [first_frame(browser, folder, r)[0] for r in RATIOS]
            waiting = idle(browser, folder)
            spun = stops(browser, folder)
        finally:
            browser.close()
    finally:
        shutil.rmtree(bare_copy, ignore_errors=True)
    later = [abs(e) for spin in spun[1:] for e in spin]
    print("| Measure | Result | Target |")
    print("|---|---|---|")
    print(f"| zip | {os.path.getsize(zip_path) / 1e6:.2f} MB | at most 3 MB |")
    print(f"| first visit, plain server | {plain / 1e6:.2f} MB | at most 2 MB |")
    print(f"| first visit, gzip server | {packed / 1e6:.2f} MB | at most 0.8 MB |")
    print(f"| first visit, the .br and .gz files beside the page's | {static / 1e6:.2f} MB | at most 0.8 MB |")
    print(f"| first paint of the machine, median of {RUNS} | {painted:.0f} ms against the bare page's first frame's "
          f"{baseline:.0f} ms ({painted / baseline:.2f} x) | at most 1.0 x |")
    print(f"| first frame, median of {RUNS} | {game:.0f} ms against the bare page's {baseline:.0f} ms "
          f"({game / baseline:.2f} x) | at most 1.8 x |")
    for r, ms in zip(RATIOS, scaled):
        print(f"| first frame at pixel ratio {r}, median of {RUNS} | {ms:.0f} ms against {game:.0f} ms at 1 "
              f"({ms / game:.2f} x) | at most 1.3 x |")
    print(f"| waiting for START, 10 s | {waiting[0]} frames, {waiting[1]} timers, {waiting[2]} animation frames | "
          "none |")
    print(f"| reel stops heard, first spin | {spun[0]} ms off 2.0, 2.5, 3.0 s after the coins | within 10 ms |")
    print(f"| reel stops heard, {len(spun) - 1} later spins | at most {max(later):.1f} ms off, "
          f"median {statistics.median(later):.1f} ms | within 10 ms |")


if __name__ == "__main__":
    main()
