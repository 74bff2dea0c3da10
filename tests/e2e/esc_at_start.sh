#!/usr/bin/env bash
# Esc held down while the game starts: the game closes at once, and a close
# by Esc is a clean one, status 0, every time.
# Usage: esc_at_start.sh path/to/brimvale
source "$(dirname "$0")/lib.sh"
RUNS=20

# A server that repeats a held key, as a desktop's keyboard does: the key
# went down before the window was there, and its repeats reach the window.
XVFB_OPTIONS+=(-ardelay 100 -arinterval 30)
start_x 1280 1024
release() { xdotool keyup Escape 2>/dev/null || true; }
at_exit release

mkdir -p "$E2E_TMP/cwd"
clean=0
for run in $(seq 1 $RUNS); do
    xdotool keydown Escape
    (cd "$E2E_TMP/cwd" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$E2E_DIR/lsan.supp" \
        "$GAME" 2>"$E2E_TMP/game.err") &
    GAME_PID=$!
    wait_exit 5000
    release
    if [ "$EXIT_STATUS" == 0 ]; then
        clean=$((clean + 1))
    else
        fail "run $run: status $EXIT_STATUS"
        sed "s/^/  game stderr: /" "$E2E_TMP/game.err" >&2
        if [ "$EXIT_STATUS" == running ]; then kill "$GAME_PID"; wait "$GAME_PID" || true; GAME_PID=; fi
    fi
done
check "runs closed by the held Esc with status 0" "$clean" "$RUNS"
finish
