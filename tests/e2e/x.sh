# shellcheck shell=bash
# Shared by every shell test: a scratch folder, pass/fail bookkeeping, a
# private X server and a wait for the game's window. Sourced with the
# scratch folder's name: source x.sh NAME.

# shellcheck disable=SC2034  # the results of these functions are read by the tests
set -euo pipefail

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/brimvale-${1:?usage: source x.sh NAME}.XXXXXX")
XVFB_PID=
GAME_PID=
WIN=
FAILURES=0
AT_EXIT=()

# at_exit FUNCTION: run by the cleanup once the game and the server are
# gone, before the scratch folder is removed (its logs may be in there).
at_exit() { AT_EXIT+=("$1"); }

cleanup() {
    set +e # a process already gone must not stop the rest of the cleanup
    if [ -n "$GAME_PID" ]; then kill "$GAME_PID" 2>/dev/null; wait "$GAME_PID" 2>/dev/null; fi
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; fi
    local f
    for f in "${AT_EXIT[@]}"; do "$f"; done
    if [ "$FAILURES" -eq 0 ] || [ -z "${E2E_KEEP:-}" ]; then rm -rf "$E2E_TMP"; else echo "kept $E2E_TMP"; fi
}
trap cleanup EXIT
trap "exit 1" TERM INT HUP

now_ms() { echo $(($(date +%s%N) / 1000000)); }

fail() {
    echo "FAIL: $*" >&2
    FAILURES=$((FAILURES + 1))
}
pass() { echo "ok: $*"; }

# check DESCRIPTION ACTUAL EXPECTED
check() {
    if [ "$2" == "$3" ]; then pass "$1: $2"; else fail "$1: got '$2', want '$3'"; fi
}

finish() {
    if [ "$FAILURES" -ne 0 ]; then
        echo "$FAILURES check(s) failed" >&2
        [ -s "$E2E_TMP/game.err" ] && sed 's/^/game stderr: /' "$E2E_TMP/game.err" >&2
        exit 1
    fi
    exit 0
}

# Xvfb's options besides the screen. -noreset keeps atoms interned between
# clients, as on a desktop; a test that wants a stock server empties it.
XVFB_OPTIONS=(-noreset)

# xvfb_on WIDTH HEIGHT [NUMBER]: starts Xvfb on display NUMBER, or on the
# first free one, and sets XVFB_PID and the display's number in XVFB_DISPLAY;
# returns 1, with the server gone, if it did not start within 10 s.
xvfb_on() {
    local fifo="$E2E_TMP/displayfd"
    rm -f "$fifo"
    mkfifo "$fifo"
    Xvfb ${3:+":$3"} -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp "${XVFB_OPTIONS[@]}" 3>"$fifo" \
        2>"$E2E_TMP/xvfb.err" &
    XVFB_PID=$!
    if ! read -r -t 10 XVFB_DISPLAY <"$fifo" || [ -z "$XVFB_DISPLAY" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=
        return 1
    fi
}

# start_x WIDTH HEIGHT: a server of its own, on the display
# BRIMVALE_TEST_DISPLAY names (":5" or "5"; to watch a test or keep clear of
# displays in use) where that one is free, else on the first free display.
start_x() {
    local named=${BRIMVALE_TEST_DISPLAY:-}
    named=${named#:}
    if [ -n "$named" ] && ! [[ $named =~ ^[0-9]+$ ]]; then
        echo "BRIMVALE_TEST_DISPLAY=$BRIMVALE_TEST_DISPLAY is no display number" >&2
        exit 1
    fi
    if [ -n "$named" ] && ! xvfb_on "$1" "$2" "$named"; then
        echo "Xvfb could not take display :$named (in use?); taking the first free one" >&2
        named=
    fi
    if [ -z "$named" ] && ! xvfb_on "$1" "$2"; then
        cat "$E2E_TMP/xvfb.err" >&2
        echo "Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=":$XVFB_DISPLAY"
    # A stock server resets whenever its last client leaves, and a program
    # connecting just then finds no display: between the probes that look
    # for the game's window, for one. A client of the session's own holds
    # it, as a desktop's clients do; it ends with the server. It has
    # connected once it has printed the root window's properties.
    xprop -root -spy >"$E2E_TMP/holder" 2>&1 &
    local t0
    t0=$(now_ms)
    while [ ! -s "$E2E_TMP/holder" ] && [ $(($(now_ms) - t0)) -lt 5000 ]; do sleep 0.01; done
}

# wait_for_window [SECONDS [XDOTOOL-SEARCH-ARGS...]]: sets WIN to the game's
# window once it is mapped (found by its class, unless told otherwise);
# fails, and returns 1, if none is within SECONDS (15). Polled here rather
# than with --sync, which looks only twice a second.
wait_for_window() {
    local t0 seconds=${1:-15}
    [ $# -le 1 ] || shift
    [ $# -gt 1 ] || set -- --class '^brimvale$'
    t0=$(now_ms)
    WIN=
    while [ -z "$WIN" ] && [ $(($(now_ms) - t0)) -lt $((seconds * 1000)) ]; do
        WIN=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1) || true
        [ -n "$WIN" ] || sleep 0.01
    done
    [ -n "$WIN" ] && return 0
    fail "no brimvale window was mapped within $seconds s"
    return 1
}

# wait_exit TIMEOUT_MS: waits for the game to end. Sets EXIT_STATUS to its
# status, or to "running" if it is still there after the time, and EXIT_MS
# to the time waited.
wait_exit() {
    local t0 state
    t0=$(now_ms)
    while :; do
        # A child that has ended stays a zombie until it is waited for.
        state=$(sed 's/.*) //; s/ .*//' "/proc/$GAME_PID/stat" 2>/dev/null) || state=
        [ -z "$state" ] || [ "$state" == Z ] && break
        [ $(($(now_ms) - t0)) -ge "$1" ] && break
        sleep 0.01
    done
    EXIT_MS=$(($(now_ms) - t0))
    if [ -z "$state" ] || [ "$state" == Z ]; then
        EXIT_STATUS=0
        wait "$GAME_PID" || EXIT_STATUS=$?
        GAME_PID=
    else
        EXIT_STATUS=running
    fi
}
