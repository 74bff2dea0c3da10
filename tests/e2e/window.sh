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

# Centred on the whole screen, halves rounded down, never off its top or left.
want_x=$(((SCREEN_W - 867) / 2)); [ "$want_x" -lt 0 ] && want_x=0
want_y=$(((SCREEN_H - 681) / 2)); [ "$want_y" -lt 0 ] && want_y=0
info=$(xwininfo -id "$WIN")
field() { awk -F: -v k="$1" '$1 ~ "^ *" k "$" { gsub(/^ +| +$/, "", $2); print $2 }' <<<"$info"; }
check "size on ${SCREEN_W}x${SCREEN_H}" "$(field Width)x$(field Height)" "867x681"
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

focus_game
press Escape
wait_exit 1000
check "status after Esc" "$EXIT_STATUS" 0
echo "Esc to exit: ${EXIT_MS} ms"
finish
