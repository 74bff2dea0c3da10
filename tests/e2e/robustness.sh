#!/usr/bin/env bash
# The built game on a machine that lacks something, as a player would meet
# it: no display, no sound device, a sound server that never answers; and,
# run under strace, that it writes no file and opens no socket of its own.
# Usage: robustness.sh path/to/brimvale no-display|no-audio|dummy-driver|disk-without-delay|frozen-server|no-writes|no-writes-alsa|no-writes-font-cache

# shellcheck disable=SC2015  # pass never fails, so "A && pass || fail" is an if
# shellcheck source-path=SCRIPTDIR source=x.sh
source "$(dirname "$0")/x.sh" robust

GAME=${1:?usage: $0 path/to/brimvale case}
CASE=${2:?usage: $0 path/to/brimvale case}
# The server as Xvfb starts it, without -noreset.
XVFB_OPTIONS=()

# A build with LeakSanitizer would report what system libraries keep until exit.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$E2E_DIR/lsan.supp:print_suppressions=0"
# A session's own runtime folder, as a login gives one; an empty home, to see
# that nothing is written there; and the game's working folder, empty too.
mkdir -p "$E2E_TMP/run" "$E2E_TMP/home" "$E2E_TMP/cwd"
chmod 700 "$E2E_TMP/run"
export XDG_RUNTIME_DIR=$E2E_TMP/run HOME=$E2E_TMP/home
unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_AUDIODRIVER

# start_game [wrapper...]: the game in its empty folder; waits for its window.
start_game() {
    (cd "$E2E_TMP/cwd" && exec "$@" "$GAME" 2>"$E2E_TMP/game.err") &
    GAME_PID=$!
    wait_for_window || finish
    xdotool windowfocus --sync "$WIN"
}

# Esc, then the game's exit status within 10 s.
quit_game() {
    xdotool key Escape
    wait_exit 10000
    case "$EXIT_STATUS" in
    running) fail "the game did not end on Esc" ;;
    0) pass "Esc ended the game, status 0" ;;
    *) fail "the game ended with status $EXIT_STATUS" ;;
    esac
}

# Fingerprints of parts of the window on the screen: the three reel windows;
# and the balance with START, which a win's payout changes step by step.
area() {
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    import -window root -crop "${3}x${4}+$((X + $1))+$((Y + $2))" +repage rgb:- | md5sum
}
reels() { area 60 192 613 321; }
payout() { area 336 552 216 117; }

# wait_reels_move TIMEOUT_MS: waits until the reels differ from $before;
# sets MOVED_AT to the time they were seen to, or returns 1.
wait_reels_move() {
    local t0
    t0=$(now_ms)
    while [ "$(reels)" == "$before" ]; do
        [ $(($(now_ms) - t0)) -lt "$1" ] || return 1
    done
    MOVED_AT=$(now_ms)
}

# wait_still AREA TIMEOUT_MS: waits until that part of the window has stood
# still for 800 ms, longer than any pause of a spin or between a payout's
# steps; returns 1 if it has not within the time.
wait_still() {
    local t0 since last now
    t0=$(now_ms)
    last=$("$1")
    since=$(now_ms)
    while [ $(($(now_ms) - since)) -lt 800 ]; do
        [ $(($(now_ms) - t0)) -lt "$2" ] || return 1
        now=$("$1")
        if [ "$now" != "$last" ]; then
            last=$now
            since=$(now_ms)
        fi
    done
}

# spin: START, and the whole spin until the reels stand still.
spin() {
    before=$(reels)
    xdotool key space
    wait_reels_move 10000 || fail "the reels did not spin"
    wait_still reels 20000 || fail "the reels did not stop"
}

case "$CASE" in
no-display)
    unset DISPLAY
    status=0
    timeout 10 "$GAME" 2>"$E2E_TMP/game.err" || status=$?
    [ "$status" -eq 1 ] && pass "exit status 1" || fail "exit status $status, want 1 (124: it kept running)"
    lines=$(wc -l <"$E2E_TMP/game.err")
    [ "$lines" -eq 1 ] && pass "one line on stderr" || fail "$lines lines on stderr, want 1"
    grep -q '^brimvale: cannot open the display: ' "$E2E_TMP/game.err" && pass "$(cat "$E2E_TMP/game.err")" ||
        fail "stderr does not tell that the display cannot be opened"
    ;;
no-audio | dummy-driver | disk-without-delay)
    case "$CASE" in
    # Whatever sound system this machine has is out of reach: no server and
    # no card, so the game falls back on SDL's silent output.
    no-audio) export PULSE_SERVER=unix:$E2E_TMP/run/no-pulse PIPEWIRE_REMOTE=$E2E_TMP/run/no-pipewire ALSA_CONFIG_PATH=/dev/null ;;
    # Drivers that play to no one, and take the samples faster than they
    # would be heard.
    dummy-driver) export SDL_AUDIODRIVER=dummy ;;
    disk-without-delay) export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0 ;;
    esac
    start_x 1024 768
    start_game env
    before=$(reels)
    pressed=$(now_ms)
    xdotool key space
    # "coins.wav" lasts 0.92 s and holds every tick up while it plays, heard
    # or not; the first tick comes 0.1 s after START.
    if wait_reels_move 10000; then
        moved=$((MOVED_AT - pressed))
        [ "$moved" -ge 920 ] && pass "the reels wait for the coins' sound (they moved after ${moved} ms)" ||
            fail "the reels moved ${moved} ms after START: the coins' sound took no time"
    else
        fail "the reels did not spin"
    fi
    wait_still reels 20000 || fail "the reels did not stop"
    quit_game
    # SDL's disk driver says where it writes.
    [ "$CASE" != disk-without-delay ] || sed -i '/^CRITICAL: /d' "$E2E_TMP/game.err"
    [ -s "$E2E_TMP/game.err" ] && fail "stderr: $(head -c 500 "$E2E_TMP/game.err")" || pass "nothing on stderr"
    ;;
frozen-server)
    # A sound server that takes every connection and never answers. The
    # device's open is given up soon, the sounds pass as silence of their
    # length meanwhile, and neither a spin nor the close waits for it.
    mkdir -p "$E2E_TMP/run/pulse"
    python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(64)
held = []
while True:
    held.append(s.accept()[0])
' "$E2E_TMP/run/pulse/native" &
    SERVER_PID=$!
    stop_server() { kill "$SERVER_PID" 2>/dev/null; wait "$SERVER_PID" 2>/dev/null; }
    at_exit stop_server
    for _ in $(seq 100); do [ -S "$E2E_TMP/run/pulse/native" ] && break; sleep 0.05; done
    start_x 1024 768
    start_game env
    for round in 1 2; do
        t0=$(now_ms)
        spin
        took=$(($(now_ms) - t0))
        # A spin is 3 s and its coins' sound 0.92 s, with 0.8 s seen still.
        [ "$took" -lt 8000 ] && pass "spin $round took ${took} ms" || fail "spin $round took ${took} ms"
        # START is pressed again only once a win has been paid: until then
        # it is disabled, and a key on it does nothing. 200 steps take 40 s.
        wait_still payout 60000 || fail "the payout after spin $round did not end within 60 s"
    done
    t0=$(now_ms)
    quit_game
    echo "closed $(($(now_ms) - t0)) ms after Esc"
    ;;
no-writes | no-writes-alsa | no-writes-font-cache)
    # LeakSanitizer cannot work under ptrace.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    # SDL's own choice of driver where no sound server runs: ALSA, whose
    # default device Debian routes to PulseAudio's plugin, which asks for a
    # server with the client library, which makes its runtime folders.
    if [ "$CASE" == no-writes-alsa ]; then unset PULSE_SERVER; else export SDL_AUDIODRIVER=dummy; fi
    wrapper=()
    if [ "$CASE" == no-writes-font-cache ]; then
        # A font folder of the player's that no cache knows yet: fontconfig
        # would build one and write it into the first cache folder it may.
        mkdir -p "$E2E_TMP/home/.fonts"
        cp /usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf "$E2E_TMP/home/.fonts/"
        # Where it can, on a copy of the system's caches, so that a build
        # that writes them leaves the machine's own as they were.
        if cp -a /var/cache/fontconfig "$E2E_TMP/system-cache" 2>/dev/null && unshare -m true 2>/dev/null; then
            # shellcheck disable=SC2016  # expanded by the inner shell
            wrapper=(unshare -m sh -c 'mount --make-rprivate / && mount --bind "$0" /var/cache/fontconfig && exec "$@"'
                "$E2E_TMP/system-cache")
        fi
    fi
    start_x 1024 768
    calls=open,openat,openat2,creat,truncate,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,symlink,symlinkat,unlink,unlinkat,socket,connect,bind
    start_game "${wrapper[@]}" strace -f -qq -o "$E2E_TMP/trace" -e trace=$calls
    spin
    quit_game
    grep -q openat "$E2E_TMP/trace" || fail "strace recorded nothing"
    # Opened for writing: only /dev/null, which the D-Bus library's helper
    # takes for its standard streams, and the sound and graphics devices.
    writes=$(grep -E 'open(at2?)?\(.*O_(WRONLY|RDWR|CREAT|TRUNC)|creat\(' "$E2E_TMP/trace" | grep -v ' = -1 ' |
        grep -vE '"/dev/(null|snd/[^"]*|dri/[^"]*)"' || true)
    [ -z "$writes" ] && pass "no file opened for writing" || fail "opened for writing: $writes"
    changes=$(grep -E '^[0-9]+ +(truncate|mkdir|mkdirat|rename|renameat2?|link|linkat|symlink|symlinkat|unlink|unlinkat)\(' "$E2E_TMP/trace" |
        grep -v ' = -1 ' || true)
    [ -z "$changes" ] && pass "no file made, moved or removed" || fail "file system changed: $changes"
    # Sockets: only local ones, to the X server and to the desktop's bus and
    # sound server that the libraries speak to; never a network one.
    inet=$(grep -E 'socket\(AF_(INET|INET6|PACKET)' "$E2E_TMP/trace" || true)
    [ -z "$inet" ] && pass "no network socket" || fail "network sockets: $inet"
    listening=$(grep -E '^[0-9]+ +bind\(' "$E2E_TMP/trace" | grep -v 'AF_NETLINK' || true)
    [ -z "$listening" ] && pass "no socket bound" || fail "sockets bound: $listening"
    left=$(cd "$E2E_TMP" && find cwd home run -mindepth 1 -not -path 'home/.fonts' -not -path 'home/.fonts/*')
    [ -z "$left" ] && pass "working folder, home and runtime folder untouched" || fail "left behind: $left"
    ;;
*)
    echo "unknown case $CASE" >&2
    exit 2
    ;;
esac
finish
