#!/usr/bin/env bash
# A flood of key presses while a sound plays, then Esc or the window
# manager's close: far more than SDL's queue of 65,535 events holds. No input
# may be lost, so either must close the game, and the backlog must drain in a
# moment once the sound has ended.
# With "sdl", the keys come from SDL's events, as where the game's own X
# connection is refused: 1,000 presses, since SDL's X11 backend drains a
# backlog in time quadratic in its length (70,000 take it most of a minute).
# Usage: input_flood.sh path/to/brimvale path/to/e2e_key_flood path/to/e2e_wm_delete [sdl path/to/refuse_display.so]
source "$(dirname "$0")/lib.sh"
FLOOD=${2:?path to e2e_key_flood}
WM_DELETE=${3:?path to e2e_wm_delete}
PRESSES=70000
SOUND_MS=3000
KEYS=${4:-own}
if [ "$KEYS" == sdl ]; then
    read_keys_from_sdl "${5:?path to refuse_display.so}"
    PRESSES=1000
fi

start_x 1280 1024
# A long coins sound in the folder the game runs in, which it looks in first.
mkdir -p "$E2E_TMP/cwd"
sox -n -r 44100 -c 2 -b 16 "$E2E_TMP/cwd/coins.wav" synth $((SOUND_MS / 1000)) sine 440 vol 0.3
# flood LAST: START, then the flood once the sound is heard, then LAST: Esc
# as the flood's last key, or "close" for the window manager's close.
flood() {
    start_game
    [ "$KEYS" == own ] || keys_read_from_sdl
    focus_game
    press space
    local t0 sound_at sent
    t0=$(now_ms)
    until [ -n "$(sounds)" ]; do
        [ $(($(now_ms) - t0)) -lt 5000 ] || { fail "no sound within 5 s of START"; return; }
        sleep 0.02
    done
    sound_at=$(now_ms)
    if [ "$1" == Escape ]; then
        "$FLOOD" "$PRESSES" space Escape
    else
        "$FLOOD" "$PRESSES" space space
        "$WM_DELETE" "$WIN"
    fi
    sent=$(now_ms)
    echo "$PRESSES presses of Space and $1 sent in $((sent - sound_at)) ms from the sound's onset"
    # The sound ends SOUND_MS after its onset; the presses then drain, and
    # the game closes. A drain quadratic in the backlog takes a minute.
    wait_exit $((SOUND_MS + 5000))
    check "status after the flood and $1" "$EXIT_STATUS" 0
    if [ "$EXIT_STATUS" == running ]; then
        kill -KILL "$GAME_PID" # stuck in the drain, it would not see a TERM
        wait "$GAME_PID" || true
        GAME_PID=
    else
        echo "exit $(($(now_ms) - sound_at)) ms after the sound's onset (it lasts $SOUND_MS ms)"
    fi
    rm -f "$AUDIO"
}
flood Escape
flood close
finish
