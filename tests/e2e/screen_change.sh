#!/usr/bin/env bash
# The screen changing under the running game, on a nested X server that
# RandR can resize (Xephyr in a private Xvfb): at 144 dpi on 1920 x 1080
# the window opens at 1.5; the screen shrunk to 1024 x 768 in the middle of
# a spin, the window takes the size and place start-up gives there (scale
# 1, centred) and the spin plays to its end; START is clicked where it is
# now drawn; the desktop's density set to 96 dpi on the screen made large
# again keeps it at 1, and 144 dpi brings it back to 1.5.
# Usage: screen_change.sh path/to/brimvale

# shellcheck disable=SC2015  # pass never fails, so "A && pass || fail" is an if
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

start_x 2000 1200
fifo=$E2E_TMP/xephyr-displayfd
mkfifo "$fifo"
# -noreset: a server resets when its last client leaves, and a reset drops
# the density set on its root window before the game has read it.
Xephyr -displayfd 3 -screen 1920x1080 -resizeable -noreset -nolisten tcp 3>"$fifo" 2>"$E2E_TMP/xephyr.err" &
XEPHYR_PID=$!
stop_xephyr() { kill "$XEPHYR_PID" 2>/dev/null; wait "$XEPHYR_PID" 2>/dev/null; }
at_exit stop_xephyr
read -r -t 10 nested <"$fifo" || { cat "$E2E_TMP/xephyr.err" >&2; echo "Xephyr did not start" >&2; exit 1; }
export DISPLAY=:$nested
set_dpi() { xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$1")"; }
set_dpi 144
start_game

wait_geometry 1300x1021+310+29 "at 144 dpi on 1920x1080"

focus_game
press space
wait_onset 5000 || fail "the coins' sound did not begin"
xrandr -s 1024x768 2>/dev/null
wait_geometry 867x681+78+43 "once the screen shrinks to 1024x768, during a spin"
wait_sounds 4 15000 && pass "the spin played its four sounds to the end" || fail "the spin's four sounds did not end"
wait_quiet 400 60000 || fail "it kept sounding for a minute after the spin"
wait_painted || finish
[ -z "${E2E_SHOTS:-}" ] || screenshot "$E2E_SHOTS/screen-shrunk-1024x768.png"
: >"$AUDIO" # emptied in place: the driver writes on into it
xdotool mousemove --window "$WIN" 511 591 click 1
wait_onset 5000 && pass "a click on START where it is drawn now spins" || fail "a click on START's new place did nothing"
wait_quiet 400 60000 || fail "it kept sounding for a minute after the spin"

set_dpi 96
xrandr -s 1920x1080 2>/dev/null
wait_geometry 867x681+526+199 "at 96 dpi on 1920x1080 again"
set_dpi 144
wait_geometry 1300x1021+310+29 "at 144 dpi again"

press Escape
wait_exit 5000
check "exit status after Esc" "$EXIT_STATUS" 0
finish
