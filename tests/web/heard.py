"""What a browser's page is heard to play: a private PulseAudio whose one
sink writes to a FIFO at the pace of the system clock, read here and
stamped by the wall clock, so that what is measured is what the browser
sent, as a player would hear it, on a timeline the test's own clock
(time.monotonic()) can be laid against.

    with SoundServer() as server:
        browser = launch(env=server.env)   # PULSE_SERVER and the rest
        t0 = time.monotonic()
        ...
        for s in server.segments(since=t0):
            s.onset, s.length_ms, s.gaps   # seconds on time.monotonic(); ms

Run as a script it hears a command of your own, for a browser by hand:
    heard.py [--seconds N] -- COMMAND [ARGS...]
"""

import argparse
import array
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

RATE = 44100
CHANNELS = 2
FRAME = 2 * CHANNELS
SILENT = 33       # of 32768: below -60 dBFS, as the page's own probe reckons
JOIN_MS = 50      # a silence shorter than this lies inside one sound
GAP_MS = 3        # a silence at least this long inside a sound is a gap in it


class Segment:
    """One sound as heard: its onset (s, on time.monotonic()), its length and
    the silences inside it, each (ms after the onset, ms long)."""

    def __init__(self, onset, length_ms, gaps):
        self.onset = onset
        self.length_ms = length_ms
        self.gaps = gaps

    def __repr__(self):
        return f"Segment(onset={self.onset:.3f}, length_ms={self.length_ms}, gaps={self.gaps})"


def _envelope(samples, channels, rate):
    """Whether each millisecond of interleaved 16-bit samples is loud."""
    per_ms = rate / 1000
    frames = len(samples) // channels
    out = []
    k = 0
    while True:
        a, b = round(k * per_ms), round((k + 1) * per_ms)
        if b > frames:
            return out
        part = samples[a * channels:b * channels]
        out.append(max(part) > SILENT or -min(part) > SILENT)
        k += 1


def _segments(loud, join_ms, gap_ms):
    """Runs of loud milliseconds, joined across silences shorter than
    `join_ms`: (first ms, length, gaps) each."""
    out = []
    i, n = 0, len(loud)
    while i < n:
        if not loud[i]:
            i += 1
            continue
        start, end, gaps = i, i + 1, []
        j = i + 1
        while j < n:
            if loud[j]:
                end = j + 1
                j += 1
                continue
            quiet = j
            while j < n and not loud[j]:
                j += 1
            if j - quiet >= join_ms or j == n:
                break
            if j - quiet >= gap_ms:
                gaps.append((quiet - start, j - quiet))
        out.append((start, end - start, gaps))
        i = end
        while i < n and not loud[i]:
            i += 1
    return out


def file_segments(path, join_ms=JOIN_MS, gap_ms=GAP_MS):
    """A sound file's own segments, found as the heard ones are: (ms after
    the file's start, length, gaps) each."""
    with wave.open(path) as w:
        if w.getsampwidth() != 2:
            raise ValueError(f"{path}: not 16-bit")
        samples = array.array("h", w.readframes(w.getnframes()))
        if sys.byteorder == "big":
            samples.byteswap()
        return _segments(_envelope(samples, w.getnchannels(), w.getframerate()), join_ms, gap_ms)


class Timeline:
    """What was heard, whether each millisecond is loud, from the time of its first sample."""

    def __init__(self, origin, samples):
        self.origin = origin
        self.loud = _envelope(samples, CHANNELS, RATE)

    def segments(self, join_ms=JOIN_MS, gap_ms=GAP_MS):
        return [Segment(self.origin + start / 1000, length, gaps)
                for start, length, gaps in _segments(self.loud, join_ms, gap_ms)]


class SoundServer:
    """A PulseAudio of the caller's own, with one sink: a pipe paced by the
    system clock, read by a thread that stamps what comes by the wall clock."""

    def __init__(self):
        self.dir = None
        self.process = None
        self.lock = threading.Lock()
        self.data = bytearray()
        self.stamps = []  # (time.monotonic() when read, bytes read before it)
        self.reader = None
        self.stopping = False

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        self.dir = tempfile.mkdtemp(prefix="brimvale-pulse-")
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        self.socket = os.path.join(self.dir, "native")
        self.fifo = os.path.join(self.dir, "heard.fifo")
        os.mkfifo(self.fifo)
        script = os.path.join(self.dir, "server.pa")
        with open(script, "w") as f:
            f.write(f"load-module module-native-protocol-unix socket={self.socket} auth-anonymous=1\n"
                    f"load-module module-pipe-sink file={self.fifo} sink_name=heard format=s16le rate={RATE} "
                    f"channels={CHANNELS} use_system_clock_for_timing=yes\n"
                    "set-default-sink heard\n")
        client = os.path.join(self.dir, "client.conf")
        with open(client, "w") as f:
            f.write("autospawn = no\nenable-shm = no\n")
        # Nothing of it in the user's own folders, nor the other servers'.
        own = {"HOME": self.dir, "DBUS_SESSION_BUS_ADDRESS": "disabled:", "XDG_CONFIG_HOME": os.path.join(self.dir, "config"),
               "XDG_RUNTIME_DIR": runtime, "PULSE_RUNTIME_PATH": runtime,
               "PULSE_STATE_PATH": os.path.join(self.dir, "state"), "PULSE_CLIENTCONFIG": client}
        self.env = {"PULSE_SERVER": f"unix:{self.socket}", "PULSE_CLIENTCONFIG": client,
                    "PULSE_RUNTIME_PATH": runtime}
        # Opened before the server's writing end, and held open for writing
        # too, so that reads wait for the server rather than end at once.
        self.fd = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
        os.set_blocking(self.fd, True)
        self.held = os.open(self.fifo, os.O_WRONLY)
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--system=no", "--disable-shm=yes", "--realtime=no", "--high-priority=no", "--log-target=stderr",
             "--log-level=error"],
            env={**os.environ, **own}, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        deadline = time.monotonic() + 30
        while True:
            if self.process.poll() is not None:
                err = self.process.stderr.read()
                self.close()
                raise RuntimeError(f"pulseaudio ended: {err.strip()}")
            ready = subprocess.run(["pactl", "-s", f"unix:{self.socket}", "info"], env={**os.environ, **own},
                                   capture_output=True).returncode == 0
            if ready and self.stamps:
                break
            if time.monotonic() > deadline:
                self.close()
                raise RuntimeError("pulseaudio did not come up")
            time.sleep(0.05)
        threading.Thread(target=self.process.stderr.read, daemon=True).start()

    def _read(self):
        while not self.stopping:
            try:
                chunk = os.read(self.fd, 1 << 16)
            except OSError:
                return
            if not chunk:
                return
            now = time.monotonic()
            with self.lock:
                self.stamps.append((now, len(self.data)))
                self.data += chunk

    def now(self):
        return time.monotonic()

    def _timeline(self, since, until):
        """The heard samples from `since` to `until`, and when the first was heard."""
        with self.lock:
            stamps = list(self.stamps)
            size = len(self.data)
        if not stamps:
            return 0.0, array.array("h")
        # The sink writes each block as its time comes, never before: the
        # earliest read of the stretch, less what came before it, gives the
        # time of its first byte; later reads were only slower to wake.
        near = [s for s in stamps if (since is None or s[0] >= since - 2) and (until is None or s[0] <= until + 2)]
        near = near or stamps
        base = min(t - n / FRAME / RATE for t, n in near)
        first = 0 if since is None else max(0, int((since - base) * RATE))
        last = size // FRAME if until is None else min(size // FRAME, int((until - base) * RATE) + 1)
        with self.lock:
            raw = bytes(self.data[first * FRAME:max(first, last) * FRAME])
        samples = array.array("h", raw)
        if sys.byteorder == "big":
            samples.byteswap()
        return base + first / RATE, samples

    def timeline(self, since=None, until=None):
        """What was heard from `since` to `until` (time.monotonic() seconds),
        laid on the clock once, so that the segments found in it with
        different joins stand on one time base: a reading from another
        `since` takes its base from other reads, and may lay the same sounds
        some ms apart."""
        return Timeline(*self._timeline(since, until))

    def segments(self, since=None, until=None, join_ms=JOIN_MS, gap_ms=GAP_MS):
        """The sounds heard from `since` to `until` (time.monotonic() seconds)."""
        return self.timeline(since, until).segments(join_ms, gap_ms)

    def wait_quiet(self, since, quiet_ms=1000, timeout=60):
        """Until nothing has been heard for `quiet_ms` after `since`; the segments."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.2)
            heard = self.segments(since)
            last = max([since] + [s.onset + s.length_ms / 1000 for s in heard])
            if time.monotonic() - last >= quiet_ms / 1000:
                return heard
        raise TimeoutError("the sound never stopped")

    def close(self):
        self.stopping = True
        cdp.end_process(self.process)
        if getattr(self, "held", None) is not None:
            os.close(self.held)
            self.held = None
        if self.reader:
            self.reader.join(5)  # the server gone, its FIFO reads at an end
        if getattr(self, "fd", None) is not None:
            os.close(self.fd)
            self.fd = None
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None


def main():
    ap = argparse.ArgumentParser(description="hears what a command plays")
    ap.add_argument("--seconds", type=float, help="stop the command after this long")
    ap.add_argument("command", nargs="+")
    args = ap.parse_args()
    with SoundServer() as server:
        t0 = time.monotonic()
        child = subprocess.Popen(args.command, env={**os.environ, **server.env})
        try:
            child.wait(args.seconds)
        except subprocess.TimeoutExpired:
            cdp.end_process(child)
        for s in server.segments(since=t0):
            print(f"{s.onset - t0:9.3f} s  {s.length_ms:6d} ms  gaps {s.gaps}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
