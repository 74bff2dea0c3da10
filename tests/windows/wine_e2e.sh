#!/usr/bin/env bash
# The Windows program end to end under Wine on Xvfb, copied into a folder
# with a non-ASCII name and run from another working folder:
#   wine_e2e.sh [--shots DIR] PATH/TO/brimvale.exe
#   wine_e2e.sh --dpi DPI SCALE [--screen WxH] [--shots DIR] PATH/TO/brimvale.exe
# The window: 867 x 681, centred, with its title. Space: "coins.wav", then
# "in.wav" 2.0, 2.5 and 3.0 s later, heard through SDL's disk audio driver.
# Esc ends it with status 0. Without in.wav it does not hang, and a sound in
# the working folder is taken before the one beside the program. At 192 dpi
# on this 1280 x 1024 screen the window opens at scale 1.25, the largest
# quarter step that fits. On a display of 256 colours it cannot paint
# it says why in an error box as well as on stderr.
# --dpi: only the window at that density, opened at SCALE (centred, START
# clicked at its scaled place), on a screen of its own when given --screen.
# The sounds come from beside the program, else from the source's assets/.
# With BRIMVALE_WINE_SESSION (tests/windows/wine-session.sh) it runs in that
# Xvfb and Wine prefix; otherwise it makes its own.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
title='Brimvale  "777"'
shots_out='' dpi='' dpi_scale='' screen=''
while [ $# -gt 1 ]; do
    case $1 in
    --shots) shots_out=$2; shift ;;
    --dpi) dpi=$2 dpi_scale=$3; shift 2 ;;
    --screen) screen=$2; shift ;;
    *) break ;;
    esac
    shift
done
exe=$(realpath "${1:?usage: $0 [--shots DIR] brimvale.exe}")
# shellcheck source=../e2e/lib.sh
source "$here/../e2e/lib.sh" "$exe"
TOLERANCE_MS=80  # the disk driver's 23 ms blocks, and Wine's own latency

if [ -n "${BRIMVALE_WINE_SESSION:-}" ] && [ -z "$screen" ]; then
    session=$BRIMVALE_WINE_SESSION
else
    session=$E2E_TMP/session
    bash "$here/wine-session.sh" start "$session" ${screen:+"$screen"}
    stop_session() { bash "$here/wine-session.sh" stop "$session"; }
    at_exit stop_session
fi
export DISPLAY
DISPLAY=$(cat "$session/display")
read -r SCREEN_W SCREEN_H < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')

# The program's folder, as a player might have unpacked it.
folder="$E2E_TMP/Spiel \xc3\x84rger \xe6\x97\xa5\xe6\x9c\xac"
folder=$(printf '%b' "$folder")
mkdir -p "$folder" "$E2E_TMP/elsewhere"
from=$(dirname "$exe")
if [ -f "$from/coins.wav" ]; then cp "$from"/* "$folder/" 2>/dev/null || true; else
    cp "$exe" "$folder/"
    cp "${BRIMVALE_SOURCE_DIR:-$here/../..}"/assets/{coins,in,win}.wav "$folder/"
fi
program="$folder/$(basename "$exe")"

# launch VAR=VALUE...: the program from the other folder, in the session's
# prefix, with those variables; its stderr in game.err. Then WIN is the
# first window with the game's title, or empty if none came within 30 s.
launch() {
    local t0
    t0=$(now_ms)
    (cd "$E2E_TMP/elsewhere" && exec env WINEPREFIX="$session/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        "$@" wine "$program" 2>"$E2E_TMP/game.err") &
    # shellcheck disable=SC2034  # wait_exit (x.sh) waits for it
    GAME_PID=$!
    WIN=
    while [ -z "$WIN" ] && [ $(($(now_ms) - t0)) -lt 30000 ]; do
        WIN=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1) || true
        [ -n "$WIN" ] || sleep 0.02
    done
    STARTUP_MS=$(($(now_ms) - t0))
}

# start_game: the game, its sound in $AUDIO.
start_game() {
    rm -f "$AUDIO"
    launch SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="Z:$AUDIO"
    [ -n "$WIN" ] || { fail "no window named '$title' within 30 s"; finish; }
    echo "window $WIN mapped ${STARTUP_MS} ms after exec"
    wait_painted || finish
}
focus_game() { xdotool windowactivate --sync "$WIN" 2>/dev/null || xdotool windowfocus --sync "$WIN"; }

# spin_sounds N: Space, then the sounds until the spin's N have ended and
# all has been quiet a while.
spin_sounds() {
    focus_game
    press space
    wait_sounds "$1" 30000 || fail "the spin's $1 sounds did not end within 30 s"
    wait_quiet 400 60000 || fail "it kept sounding for a minute after the spin"
    mapfile -t heard < <(named_sounds)
    printf 'heard: %s\n' "${heard[@]}"
}

field() { awk -F: -v k="$1" '$1 ~ "^ *" k "$" { gsub(/^ +| +$/, "", $2); print $2 }' <<<"$info"; }
# open_at_dpi DPI SCALE: the game at that density opens at SCALE, centred on
# the screen, and a click at START's scaled centre is a click on START.
open_at_dpi() {
    local dpi=$1 scale=$2 w h
    desktop='HKCU\Control Panel\Desktop' fonts='HKCC\Software\Fonts'  # global: undo_dpi runs at exit too
    px() { awk -v d="$1" -v s="$scale" 'BEGIN { printf "%d", int(d * s + 1e-6) }'; }  # s rounded to 10 digits
    wine_reg() { WINEPREFIX="$session/prefix" WINEDEBUG=-all wine reg "$@" >/dev/null 2>&1; }
    wine_reg add "$desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f
    wine_reg add "$fonts" /v LogPixels /t REG_DWORD /d "$dpi" /f
    undo_dpi() {
        wine_reg delete "$desktop" /v LogPixels /f || true
        wine_reg add "$fonts" /v LogPixels /t REG_DWORD /d 96 /f || true
    }
    at_exit undo_dpi
    start_game
    w=$(px 867) h=$(px 681)
    info=$(xwininfo -id "$WIN")
    check "size at $dpi dpi on ${SCREEN_W}x$SCREEN_H" "$(field Width)x$(field Height)" "${w}x$h"
    check "position at $dpi dpi" "$(field 'Absolute upper-left X'),$(field 'Absolute upper-left Y')" \
        "$(((SCREEN_W - w) / 2)),$(((SCREEN_H - h) / 2))"
    [ -z "$shots_out" ] || { mkdir -p "$shots_out"; screenshot "$shots_out/wine-$dpi-dpi-${SCREEN_W}x$SCREEN_H.png"; }
    focus_game
    xdotool mousemove --window "$WIN" "$(px 511)" "$(px 591)" click 1
    wait_sounds 1 5000 || fail "no sound within 5 s of a click on START's scaled centre"
    check "first sound after a click on START at $dpi dpi" "$(named_sounds | head -n 1 | cut -d' ' -f2)" coins
    press Escape
    wait_exit 6000
    check "status after Esc at $dpi dpi" "$EXIT_STATUS" 0
    undo_dpi
}

if [ -n "$dpi" ]; then
    open_at_dpi "$dpi" "$dpi_scale"
    finish
fi

# --- The window, a spin, Esc.
start_game
info=$(xwininfo -id "$WIN")
want_x=$(((SCREEN_W - 867) / 2)); [ "$want_x" -lt 0 ] && want_x=0
want_y=$(((SCREEN_H - 681) / 2)); [ "$want_y" -lt 0 ] && want_y=0
check "size" "$(field Width)x$(field Height)" 867x681
check "position on ${SCREEN_W}x${SCREEN_H}" "$(field 'Absolute upper-left X'),$(field 'Absolute upper-left Y')" "$want_x,$want_y"
check "title" "$(xdotool getwindowname "$WIN")" "$title"
screenshot "$E2E_TMP/start.png"
[ -z "$shots_out" ] || { mkdir -p "$shots_out"; cp "$E2E_TMP/start.png" "$shots_out/wine-start.png"; }

spin_sounds 4  # the coins and the three stops
read -r coins_at first < <(printf '%s\n' "${heard[0]:-}")
check "first sound" "${first:-nothing}" coins
for i in 1 2 3; do
    read -r at name < <(printf '%s\n' "${heard[i]:-}")
    want=$((1500 + 500 * i))
    if [ "${name:-}" != in ]; then fail "sound $((i + 1)) is '${name:-nothing}', want in.wav for reel $i"; continue; fi
    err=$((at - coins_at - want))
    if [ "${err#-}" -le "$TOLERANCE_MS" ]; then pass "reel $i stops $((at - coins_at)) ms after the coins (want $want)"
    else fail "reel $i stops $((at - coins_at)) ms after the coins, want $want ± $TOLERANCE_MS"; fi
done
for line in "${heard[@]:4}"; do
    read -r at name <<<"$line"
    [ "$name" == win ] || fail "after the stops came '$name' at $at ms"
done
press Escape
wait_exit 3000
check "status after Esc" "$EXIT_STATUS" 0
# Every face was found, the reels' one beside the program in its
# non-ASCII folder among them.
if grep -q "no font found" "$E2E_TMP/game.err"; then fail "a face is missing: $(grep "no font found" "$E2E_TMP/game.err")"
else pass "every face found"; fi

# --- Without in.wav, and with a coins.wav of the working folder's own (the
# short win.wav under that name): the spin goes on, and Esc still works.
rm "$folder/in.wav"
cp "$folder/win.wav" "$E2E_TMP/elsewhere/coins.wav"
start_game
# The game plays the system's alert in place of each stop's sound.
spin_sounds 4
read -r _ first < <(printf '%s\n' "${heard[0]:-}")
check "the working folder's coins.wav first" "${first:-nothing}" win
for line in "${heard[@]:1}"; do
    read -r _ name <<<"$line"
    [ "$name" != in ] || fail "in.wav was heard, though there is none"
done
press Escape
wait_exit 3000
check "status after Esc with a sound missing" "$EXIT_STATUS" 0

# --- At 192 dpi (Windows' scale 2) on this screen: the largest quarter step
# that fits it.
if [ "$SCREEN_W" = 1280 ] && [ "$SCREEN_H" = 1024 ]; then
    rm "$E2E_TMP/elsewhere/coins.wav"
    open_at_dpi 192 1.25
fi

# --- On a display of 256 colours the game cannot paint: what it writes on
# stderr, a window program's player never sees, so it is shown in a Windows
# message box titled as the game's window too. Closed with Enter, the game
# ends with status 1.
XVFB_OPTIONS+=(-screen 0 1280x1024x8)  # the later screen 0 is the one made
start_x 1280 1024
launch SDL_AUDIODRIVER=dummy
if [ -n "$WIN" ]; then
    pass "error box titled '$title' on an 8-bit display"
    wait_painted
    screenshot "$E2E_TMP/error-box.png"
    [ -z "$shots_out" ] || cp "$E2E_TMP/error-box.png" "$shots_out/wine-error-box-8-bit.png"
    focus_game
    press Return
    wait_exit 5000
    check "status once the box is closed" "$EXIT_STATUS" 1
else
    fail "no error box titled '$title' on an 8-bit display within 30 s"
fi
check "what it says on stderr" "$(tr -d '\r' <"$E2E_TMP/game.err" |
    grep -c '^brimvale: the display has too few colours: the game needs 15-bit colour or more$')" 1
finish
