#!/usr/bin/env bash
# Closing the built game from outside: the window manager's close request,
# and the window being destroyed under it.
# Usage: close.sh path/to/brimvale path/to/e2e_wm_delete path/to/refuse_display.so
source "$(dirname "$0")/lib.sh"
WM_DELETE=${2:?path to e2e_wm_delete}
REFUSE=${3:?path to the refusing preload}

start_x 1280 1024

# What a window manager's close button (or Alt+F4) sends. With no window
# manager here, the tests send it themselves.
start_game
"$WM_DELETE" "$WIN"
wait_exit 1000
check "status after WM_DELETE_WINDOW" "$EXIT_STATUS" 0
echo "WM_DELETE_WINDOW to exit: ${EXIT_MS} ms"

# The same while the reels spin: once the coins have dropped, before the
# first reel stops with its sound (2 s after START).
start_game
focus_game
press space
wait_sounds 1 5000 || fail "no sound within 5 s of START"
check "sounds before the close" "$(named_sounds ended | cut -d' ' -f2 | tr '\n' ' ')" "coins "
"$WM_DELETE" "$WIN"
wait_exit 1000
check "status after WM_DELETE_WINDOW during a spin" "$EXIT_STATUS" 0
echo "WM_DELETE_WINDOW to exit during a spin: ${EXIT_MS} ms"
# Had the spin been over, the three stops would have sounded.
check "sounds of that game" "$(named_sounds | cut -d' ' -f2 | tr '\n' ' ')" "coins "

# Another client destroying the window (xdotool windowclose), at rest and
# while a sound holds the game, with the keys on the game's own connection
# (which sees the window go) and from SDL's events (where only Xlib's errors
# about it tell): a close like the window manager's, status 0, with nothing
# said about the window it no longer has.
for keys in own sdl; do
    [ "$keys" == own ] || read_keys_from_sdl "$REFUSE"
    for when in "at rest" "during a sound"; do
        start_game
        [ "$keys" == own ] || keys_read_from_sdl
        if [ "$when" == "during a sound" ]; then
            focus_game
            press space
            wait_onset 5000 || fail "no sound within 5 s of START"
        fi
        xdotool windowclose "$WIN"
        wait_exit 2000
        check "status after the window was destroyed $when, keys $keys" "$EXIT_STATUS" 0
        # SDL's disk driver names its file; the game itself and Xlib say nothing.
        check "errors on stderr after the window was destroyed $when, keys $keys" \
            "$(grep -c -e '^brimvale: ' -e 'X Error' "$E2E_TMP/game.err" || true)" 0
        echo "destroyed window to exit $when, keys $keys: ${EXIT_MS} ms"
    done
done
finish
