#!/usr/bin/env bash
# The built game on an X11 desktop whose Xft.dpi is 192 (scale 2): the
# window opens twice as large, centred by that size, the picture is the one
# of scale 1 drawn twice as large, and clicks land where the player sees
# the controls. Usage: hidpi_window.sh path/to/brimvale

# shellcheck disable=SC2015  # pass never fails, so "A && pass || fail" is an if
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

start_x 2560 1600
# What a desktop's settings daemon or xrdb leaves on the root window.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.antialias:\t1\nXft.dpi:\t192\n')"
start_game

info=$(xwininfo -id "$WIN")
field() { awk -F: -v k="$1" '$1 ~ "^ *" k "$" { gsub(/^ +| +$/, "", $2); print $2 }' <<<"$info"; }
check "size" "$(field Width)x$(field Height)" "1734x1362"
check "position" "$(field 'Absolute upper-left X'),$(field 'Absolute upper-left Y')" "$(((2560 - 1734) / 2)),$(((1600 - 1362) / 2))"

# The reels show red digits on black over twice their design area (looked
# at until the first paint has come).
for _ in $(seq 20); do
    import -window "$WIN" "$E2E_TMP/shot.png"
    red=$(count_colour "$E2E_TMP/shot.png" 120 464 513 1025 255 0 0)
    [ "$red" -gt 40000 ] && break
    sleep 0.1
done
[ "$red" -gt 40000 ] && pass "first reel's red digit: $red pixels" || fail "first reel's red digit: $red pixels, want > 40000 (4 times scale 1)"

focus_game
# START as the window shows it: twice its design rectangle.
start_button() { import -window "$WIN" -crop "158x158+944+1104" +repage rgb:- | md5sum; }
ready=$(start_button)
# START's design position as window pixels is the first reel at scale 2:
# clicking there starts nothing. Then the left button held down on START's
# centre, twice its design coordinates, shows it pressed, which the game
# paints only once it has handled the click before.
xdotool mousemove --window "$WIN" 512 592 click 1 mousemove --window "$WIN" 1024 1184 mousedown 1
t0=$(now_ms)
while [ "$(start_button)" == "$ready" ] && [ $(($(now_ms) - t0)) -lt 5000 ]; do :; done
[ "$(start_button)" != "$ready" ] && pass "START looks pressed under the button" ||
    fail "START does not look pressed under the button"
check "sounds after a click on the first reel" "$(sounds | wc -l)" 0
xdotool mouseup 1
wait_sounds 1 5000 || fail "no sound within 5 s of the click on START"
check "first sound after a click on START" "$(named_sounds | head -n 1 | cut -d' ' -f2)" coins

press Escape
wait_exit 3000
check "status after Esc" "$EXIT_STATUS" 0
finish
