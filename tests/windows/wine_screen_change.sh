#!/usr/bin/env bash
# The Windows program under Wine while the display's resolution changes:
# on a nested X server whose screen RandR can set (Xephyr in a private
# Xvfb), the window opens at 867 x 681 centred on 1920 x 1080; set to
# 800 x 600 as a player's display settings would, it takes the size and
# place start-up gives there (drawn smaller, 763 x 600 at 18,0), and Esc
# still ends it.
# Usage: wine_screen_change.sh [--shots DIR] PATH/TO/brimvale.exe PATH/TO/change_display.exe
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shots_out=
if [ "${1:-}" == --shots ]; then shots_out=$2; shift 2; fi
exe=$(realpath "${1:?usage: $0 [--shots DIR] brimvale.exe change_display.exe}")
change=$(realpath "${2:?the display changer}")
# shellcheck source=../e2e/lib.sh
source "$here/../e2e/lib.sh" "$exe"

start_x 2000 1200
fifo=$E2E_TMP/xephyr-displayfd
mkfifo "$fifo"
Xephyr -displayfd 3 -screen 1920x1080 -resizeable -nolisten tcp 3>"$fifo" 2>"$E2E_TMP/xephyr.err" &
XEPHYR_PID=$!
export WINEPREFIX=$E2E_TMP/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
stop_xephyr() {
    wineserver -k 2>/dev/null
    kill "$XEPHYR_PID" 2>/dev/null
    wait "$XEPHYR_PID" 2>/dev/null
}
at_exit stop_xephyr
read -r -t 10 nested <"$fifo" || { cat "$E2E_TMP/xephyr.err" >&2; echo "Xephyr did not start" >&2; exit 1; }
export DISPLAY=:$nested
wineboot -i >"$E2E_TMP/wineboot.log" 2>&1
wineserver -w

(cd "$E2E_TMP" && exec env SDL_AUDIODRIVER=dummy wine "$exe" 2>"$E2E_TMP/game.err") &
# shellcheck disable=SC2034  # wait_exit (x.sh) waits for it
GAME_PID=$!
wait_for_window 30 --name '^Brimvale  "777"$' || finish

wait_geometry 867x681+526+199 "on 1920x1080"
wine "$change" 800 600 || fail "Wine did not set 800x600"
wait_geometry 763x600+18+0 "once the display is set to 800x600"
wait_painted || finish
[ -z "$shots_out" ] || { mkdir -p "$shots_out"; screenshot "$shots_out/wine-display-set-800x600.png"; }
xdotool windowactivate --sync "$WIN" 2>/dev/null || xdotool windowfocus --sync "$WIN"
press Escape
wait_exit 6000
check "status after Esc" "$EXIT_STATUS" 0
finish
