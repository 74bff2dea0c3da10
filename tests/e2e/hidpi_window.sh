#!/usr/bin/env bash
# The built game on an X11 desktop of high density: the window opens at the
# largest quarter step of scale, at most Xft.dpi over 96, that lets it fit
# the screen whole, centred by that size; the reels are drawn at that
# scale, and clicks land where the player sees the controls.
# Usage: hidpi_window.sh path/to/brimvale WIDTH HEIGHT DPI SCALE

# shellcheck disable=SC2015  # pass never fails, so "A && pass || fail" is an if
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
screen_w=${2:?} screen_h=${3:?} dpi=${4:?} scale=${5:?}
# px DESIGN: a design coordinate as window pixels, rounded down.
px() { awk -v d="$1" -v s="$scale" 'BEGIN { printf "%d", int(d * s) }'; }

start_x "$screen_w" "$screen_h"
# What a desktop's settings daemon or xrdb leaves on the root window.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.antialias:\t1\nXft.dpi:\t%s\n' "$dpi")"
start_game

w=$(px 867) h=$(px 681)
info=$(xwininfo -id "$WIN")
field() { awk -F: -v k="$1" '$1 ~ "^ *" k "$" { gsub(/^ +| +$/, "", $2); print $2 }' <<<"$info"; }
check "size at $dpi dpi on ${screen_w}x$screen_h" "$(field Width)x$(field Height)" "${w}x$h"
check "position" "$(field 'Absolute upper-left X'),$(field 'Absolute upper-left Y')" "$(((screen_w - w) / 2)),$(((screen_h - h) / 2))"

# The reels show red digits over their scaled area (looked at until the
# first paint has come): a "7" of scale 1 has some 15,000 red pixels.
want_red=$(awk -v s="$scale" 'BEGIN { printf "%d", 10000 * s * s }')
for _ in $(seq 20); do
    import -window "$WIN" "$E2E_TMP/shot.png"
    red=$(count_colour "$E2E_TMP/shot.png" "$(px 60)" "$(px 192)" $(($(px 257) - 1)) $(($(px 513) - 1)) 255 0 0)
    [ "$red" -gt "$want_red" ] && break
    sleep 0.1
done
[ "$red" -gt "$want_red" ] && pass "first reel's red digit: $red pixels" || fail "first reel's red digit: $red pixels, want > $want_red"

focus_game
# START as the window shows it: its design rectangle at the scale.
x0=$(px 472) y0=$(px 552)
start_button() { import -window "$WIN" -crop "$(($(px 551) - x0))x$(($(px 631) - y0))+$x0+$y0" +repage rgb:- | md5sum; }
ready=$(start_button)
# START's design position as window pixels is on the reels: clicking there
# starts nothing. Then the left button held down on START's centre at the
# scale shows it pressed, which the game paints only once it has handled
# the click before.
xdotool mousemove --window "$WIN" 511 591 click 1 mousemove --window "$WIN" "$(px 511)" "$(px 591)" mousedown 1
t0=$(now_ms)
while [ "$(start_button)" == "$ready" ] && [ $(($(now_ms) - t0)) -lt 5000 ]; do :; done
[ "$(start_button)" != "$ready" ] && pass "START looks pressed under the button" ||
    fail "START does not look pressed under the button"
check "sounds after a click on the reels" "$(sounds | wc -l)" 0
xdotool mouseup 1
wait_sounds 1 5000 || fail "no sound within 5 s of the click on START"
check "first sound after a click on START" "$(named_sounds | head -n 1 | cut -d' ' -f2)" coins
[ -z "${BRIMVALE_SHOTS:-}" ] || { mkdir -p "$BRIMVALE_SHOTS"; import -window root "$BRIMVALE_SHOTS/linux-$dpi-dpi-${screen_w}x$screen_h.png"; }

press Escape
wait_exit 3000
check "status after Esc" "$EXIT_STATUS" 0
finish
