#!/usr/bin/env bash
# Closing the built game from outside: the window manager's close request,
# and the window being destroyed under it.
# Usage: close.sh path/to/brimvale path/to/e2e_wm_delete
source "$(dirname "$0")/lib.sh"
WM_DELETE=${2:?path to e2e_wm_delete}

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
# while a sound holds the game: a close like the window manager's, status 0,
# with nothing said about the window it no longer has.
for when in "at rest" "during a sound"; do
    start_game
    if [ "$when" == "during a sound" ]; then
        focus_game
        press space
        wait_onset 5000 || fail "no sound within 5 s of START"
    fi
    xdotool windowclose "$WIN"
    wait_exit 2000
    check "status after the window was destroyed $when" "$EXIT_STATUS" 0
    # SDL's disk driver names its file; the game itself and Xlib say nothing.
    check "errors on stderr after the window was destroyed $when" \
        "$(grep -c -e '^brimvale: ' -e 'X Error' "$E2E_TMP/game.err" || true)" 0
    echo "destroyed window to exit $when: ${EXIT_MS} ms"
done
finish
