#!/usr/bin/env bash
# The built game on a machine that lacks something, as a player would meet
# it: no display, no sound device, no fonts; and, run under strace, that it
# writes no file and opens no socket of its own.
# Usage: e2e_robustness_test.sh path/to/brimvale no-display|no-audio|no-fonts|no-writes
set -euo pipefail

GAME=${1:?usage: $0 path/to/brimvale case}
CASE=${2:?usage: $0 path/to/brimvale case}
TMP=$(mktemp -d "${TMPDIR:-/tmp}/brimvale-robust.XXXXXX")
XVFB_PID=
GAME_PID=
FAILURES=0

cleanup() {
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$TMP"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }
finish() {
    [ "$FAILURES" -eq 0 ] && exit 0
    [ -s "$TMP/game.err" ] && sed 's/^/game stderr: /' "$TMP/game.err" >&2
    exit 1
}

# A build with LeakSanitizer would report what system libraries keep until exit.
printf 'leak:libfontconfig.so\nleak:libdbus-1.so\n' >"$TMP/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$TMP/lsan.supp:print_suppressions=0"
# A session's own runtime folder, as a login gives one; an empty home, to see
# that nothing is written there; and the game's working folder, empty too.
mkdir -p "$TMP/run" "$TMP/home" "$TMP/cwd"
chmod 700 "$TMP/run"
export XDG_RUNTIME_DIR=$TMP/run HOME=$TMP/home
unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_AUDIODRIVER

start_x() {
    mkfifo "$TMP/displayfd"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$TMP/displayfd" 2>"$TMP/xvfb.err" &
    XVFB_PID=$!
    local display
    if ! read -r -t 10 display <"$TMP/displayfd"; then
        cat "$TMP/xvfb.err" >&2
        echo "Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=":$display"
}

# start_game [wrapper...]: the game in its empty folder; waits for its window.
start_game() {
    (cd "$TMP/cwd" && exec "$@" "$GAME" 2>"$TMP/game.err") &
    GAME_PID=$!
    WIN=
    for _ in $(seq 1500); do
        WIN=$(xdotool search --onlyvisible --class '^brimvale$' 2>/dev/null | head -n 1) || true
        [ -n "$WIN" ] && break
        sleep 0.01
    done
    [ -n "$WIN" ] || { fail "no window within 15 s"; finish; }
    xdotool windowfocus --sync "$WIN"
}

# Esc, then the game's exit status within 10 s.
quit_game() {
    xdotool key Escape
    local status=0
    for _ in $(seq 100); do
        kill -0 "$GAME_PID" 2>/dev/null && [ "$(sed 's/.*) //; s/ .*//' "/proc/$GAME_PID/stat")" != Z ] || break
        sleep 0.1
    done
    if kill -0 "$GAME_PID" 2>/dev/null && [ "$(sed 's/.*) //; s/ .*//' "/proc/$GAME_PID/stat")" != Z ]; then
        fail "the game did not end on Esc"
        return
    fi
    wait "$GAME_PID" || status=$?
    GAME_PID=
    [ "$status" -eq 0 ] && pass "Esc ended the game, status 0" || fail "the game ended with status $status"
}

# A fingerprint of the three reel windows on the screen.
reels() {
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    import -window root -crop "613x321+$((X + 60))+$((Y + 192))" +repage rgb:- | md5sum
}

case "$CASE" in
no-display)
    unset DISPLAY
    status=0
    timeout 10 "$GAME" 2>"$TMP/game.err" || status=$?
    [ "$status" -eq 1 ] && pass "exit status 1" || fail "exit status $status, want 1 (124: it kept running)"
    lines=$(wc -l <"$TMP/game.err")
    [ "$lines" -eq 1 ] && pass "one line on stderr" || fail "$lines lines on stderr, want 1"
    grep -q '^brimvale: cannot open the display: ' "$TMP/game.err" && pass "$(cat "$TMP/game.err")" ||
        fail "stderr does not tell that the display cannot be opened"
    ;;
no-audio)
    # Whatever sound system this machine has is out of reach: no server and
    # no card, so the game falls back on SDL's silent output.
    export PULSE_SERVER=unix:$TMP/run/no-pulse PIPEWIRE_REMOTE=$TMP/run/no-pipewire ALSA_CONFIG_PATH=/dev/null
    start_x
    start_game env
    before=$(reels)
    xdotool key space
    sleep 0.3
    # "coins.wav" lasts 0.92 s and holds every tick up while it plays, heard or not.
    [ "$(reels)" == "$before" ] && pass "the reels wait for the coins' sound" ||
        fail "the reels moved during the coins' sound: it took no time"
    sleep 1.5
    [ "$(reels)" != "$before" ] && pass "the reels spin" || fail "the reels did not spin"
    sleep 3
    quit_game
    [ -s "$TMP/game.err" ] && fail "stderr: $(head -c 500 "$TMP/game.err")" || pass "nothing on stderr"
    ;;
no-fonts)
    printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$TMP/fonts.conf"
    export FONTCONFIG_FILE=$TMP/fonts.conf SDL_AUDIODRIVER=dummy
    start_x
    start_game env
    xdotool key space
    sleep 4.5
    xdotool key Return
    sleep 1
    quit_game
    ;;
no-writes)
    # LeakSanitizer cannot work under ptrace.
    export SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    start_x
    calls=open,openat,openat2,creat,truncate,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,symlink,symlinkat,unlink,unlinkat,socket,connect,bind
    start_game strace -f -qq -o "$TMP/trace" -e trace=$calls
    xdotool key space
    sleep 4.5
    quit_game
    grep -q openat "$TMP/trace" || fail "strace recorded nothing"
    # Opened for writing: only /dev/null, which the D-Bus library's helper
    # takes for its standard streams, and the sound and graphics devices.
    writes=$(grep -E 'open(at2?)?\(.*O_(WRONLY|RDWR|CREAT|TRUNC)|creat\(' "$TMP/trace" | grep -v ' = -1 ' |
        grep -vE '"/dev/(null|snd/[^"]*|dri/[^"]*)"' || true)
    [ -z "$writes" ] && pass "no file opened for writing" || fail "opened for writing: $writes"
    changes=$(grep -E '^[0-9]+ +(truncate|mkdir|mkdirat|rename|renameat2?|link|linkat|symlink|symlinkat|unlink|unlinkat)\(' "$TMP/trace" |
        grep -v ' = -1 ' || true)
    [ -z "$changes" ] && pass "no file made, moved or removed" || fail "file system changed: $changes"
    # Sockets: only local ones, to the X server and to the desktop's bus and
    # sound server that the libraries speak to; never a network one.
    inet=$(grep -E 'socket\(AF_(INET|INET6|PACKET)' "$TMP/trace" || true)
    [ -z "$inet" ] && pass "no network socket" || fail "network sockets: $inet"
    listening=$(grep -E '^[0-9]+ +bind\(' "$TMP/trace" | grep -v 'AF_NETLINK' || true)
    [ -z "$listening" ] && pass "no socket bound" || fail "sockets bound: $listening"
    [ -z "$(find "$TMP/cwd" "$TMP/home" -mindepth 1)" ] && pass "working folder and home untouched" ||
        fail "left behind: $(cd "$TMP" && find cwd home -mindepth 1)"
    ;;
*)
    echo "unknown case $CASE" >&2
    exit 2
    ;;
esac
finish
