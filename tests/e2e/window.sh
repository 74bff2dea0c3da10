#!/usr/bin/env bash
# The built game's window on a screen of the given size: where it opens, how
# big, what it tells the window manager, and that Esc ends the game at once.
# Usage: window.sh path/to/brimvale SCREEN_WIDTH SCREEN_HEIGHT
source "$(dirname "$0")/lib.sh"
SCREEN_W=${2:?screen width}
SCREEN_H=${3:?screen height}

start_x "$SCREEN_W" "$SCREEN_H"
# A desktop's window manager has this atom; SDL only sets the hint when it
# exists, and falls back to other means on a bare server.
xprop -root -f _MOTIF_WM_HINTS 32c -set _MOTIF_WM_HINTS 0
xprop -root -remove _MOTIF_WM_HINTS
start_game

# The design's size, or on a smaller screen as large as fits it whole, in
# the design's shape; centred on the whole screen, halves rounded down.
read -r want_w want_h < <(awk -v w="$SCREEN_W" -v h="$SCREEN_H" 'BEGIN {
    s = 1; if (867 > w || 681 > h) { s = w / 867; if (h / 681 < s) s = h / 681 }
    printf "%d %d\n", int(867 * s + 1e-9), int(681 * s + 1e-9) }')
want_x=$(((SCREEN_W - want_w) / 2))
want_y=$(((SCREEN_H - want_h) / 2))
info=$(xwininfo -id "$WIN")
field() { awk -F: -v k="$1" '$1 ~ "^ *" k "$" { gsub(/^ +| +$/, "", $2); print $2 }' <<<"$info"; }
check "size on ${SCREEN_W}x${SCREEN_H}" "$(field Width)x$(field Height)" "${want_w}x${want_h}"
check "position on ${SCREEN_W}x${SCREEN_H}" "$(field 'Absolute upper-left X'),$(field 'Absolute upper-left Y')" "$want_x,$want_y"
check "override redirect" "$(field 'Override Redirect State')" "no"
check "map state" "$(field 'Map State')" "IsViewable"

check "window name" "$(xdotool getwindowname "$WIN")" 'Brimvale  "777"'
check "_NET_WM_NAME" "$(xprop -id "$WIN" -notype _NET_WM_NAME)" '_NET_WM_NAME = "Brimvale  \"777\""'
check "WM_NAME" "$(xprop -id "$WIN" -notype WM_NAME)" 'WM_NAME = "Brimvale  "777""'
check "WM_CLASS" "$(xprop -id "$WIN" -notype WM_CLASS)" 'WM_CLASS = "brimvale", "brimvale"'
# Flags say "decorations given", and the decorations are none.
check "_MOTIF_WM_HINTS" "$(xprop -id "$WIN" -notype _MOTIF_WM_HINTS | cut -d, -f1,3)" '_MOTIF_WM_HINTS = 0x2, 0x0'
check "WM_PROTOCOLS has WM_DELETE_WINDOW" \
    "$(xprop -id "$WIN" WM_PROTOCOLS | grep -c WM_DELETE_WINDOW)" "1"

# START where it is drawn: a click on the middle of its picture, mapped to
# the window's scale, spins. (E2E_SHOTS: a folder to keep the screen in.)
wait_painted || finish
[ -z "${E2E_SHOTS:-}" ] || screenshot "$E2E_SHOTS/window-${SCREEN_W}x${SCREEN_H}.png"
xdotool mousemove --window "$WIN" $(((472 + 39) * want_w / 867)) $(((552 + 39) * want_h / 681)) click 1
wait_onset 5000 && pass "a click on START's drawn place spins" || fail "a click on START's drawn place did nothing"

focus_game
press Escape
wait_exit 1000
check "status after Esc" "$EXIT_STATUS" 0
echo "Esc to exit: ${EXIT_MS} ms"
finish
