#!/usr/bin/env bash
# Displays that do not suit the game, or seem not to. "8-bit": a server of
# 256 colours, which the game cannot paint; it says so in one line and exits
# with status 1. "30-bit": deep colour, for which SDL names no pixel format;
# the game runs, its reds and greens exact. "second-screen": a display of two
# screens, named by DISPLAY=:N.1; the window opens centred on that one.
# "resize": with no window manager another client resizes the window; the
# game puts it back to its size, painted in full.
# Usage: hostile_display.sh path/to/brimvale 8-bit|30-bit|second-screen|resize
source "$(dirname "$0")/lib.sh"
CASE=${2:?8-bit, 30-bit, second-screen or resize}

case "$CASE" in
8-bit)
    XVFB_OPTIONS+=(-screen 0 1280x1024x8) # the later screen 0 is the one made
    start_x 1280 1024
    mkdir -p "$E2E_TMP/cwd"
    (cd "$E2E_TMP/cwd" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$E2E_DIR/lsan.supp" \
        "$GAME" 2>"$E2E_TMP/game.err") &
    GAME_PID=$!
    wait_exit 10000
    check "status on an 8-bit display" "$EXIT_STATUS" 1
    # A sanitizer's report may follow; the game's own words are one line.
    check "lines the game wrote on stderr" "$(grep -c '^brimvale: ' "$E2E_TMP/game.err")" 1
    check "what it says" "$(grep -c '^brimvale: the display has too few colours: the game needs 15-bit colour or more$' \
        "$E2E_TMP/game.err")" 1
    sed 's/^/stderr: /' "$E2E_TMP/game.err"
    ;;
30-bit)
    XVFB_OPTIONS+=(-screen 0 1280x1024x30)
    start_x 1280 1024
    # SDL paints this display through an OpenGL driver, which keeps some
    # memory and is unloaded before a sanitized build's leak check, so that
    # it cannot be named to be let off: that check is left to the other cases.
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
    start_game
    # The first frame: the reels' three sevens in pure red, the balance's 0
    # in pure green, where the window lies centred.
    t0=$(now_ms)
    red=0
    while [ "$red" -lt 30000 ] && [ $(($(now_ms) - t0)) -lt 5000 ]; do
        screenshot "$E2E_TMP/shot.png"
        red=$(count_colour "$E2E_TMP/shot.png" $((206 + 60)) $((171 + 192)) $((206 + 672)) $((171 + 512)) 255 0 0)
    done
    if [ "$red" -ge 30000 ]; then pass "the reels in pure red ($red pixels)"; else fail "the reels hold $red pure red pixels"; fi
    lime=$(count_colour "$E2E_TMP/shot.png" $((206 + 336)) $((171 + 640)) $((206 + 440)) $((171 + 667)) 0 255 0)
    if [ "$lime" -gt 20 ]; then pass "the balance in pure green ($lime pixels)"; else fail "the balance has $lime pure green pixels"; fi
    focus_game
    press Escape
    wait_exit 2000
    check "status after Esc" "$EXIT_STATUS" 0
    ;;
second-screen)
    XVFB_OPTIONS+=(-screen 0 1280x1024x24 -screen 1 1000x700x24)
    start_x 1280 1024
    export DISPLAY=$DISPLAY.1
    start_game
    check "the window's root" "$(xwininfo -id "$WIN" -tree | awk '/Root window id:/ { print $4 }')" \
        "$(xwininfo -root | awk '/Window id:/ { print $4 }')"
    # Centred on 1000 x 700: (1000 - 867) / 2 and (700 - 681) / 2.
    check "the window's place" "$(xwininfo -id "$WIN" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x "," y }')" 66,9
    focus_game
    press Escape
    wait_exit 2000
    check "status after Esc" "$EXIT_STATUS" 0
    ;;
resize)
    start_x 1280 1024
    start_game
    geometry() { xwininfo -id "$WIN" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
    shot() { import -window root -crop 867x681+206+171 +repage "$1"; }
    # The picture to hold the others to is the first frame, not the window
    # as it is mapped, before it (a loaded machine leaves time between).
    wait_painted || finish
    shot "$E2E_TMP/before.png"
    for size in "1200 900" "400 300"; do
        # shellcheck disable=SC2086 # two numbers
        xdotool windowsize "$WIN" $size
        t0=$(now_ms)
        while [ "$(geometry)" != 867x681 ] && [ $(($(now_ms) - t0)) -lt 3000 ]; do sleep 0.02; done
        check "size after another client made it ${size/ /x}" "$(geometry)" 867x681
        echo "put back in $(($(now_ms) - t0)) ms"
        # Painted again in full: the same picture as before, once it comes.
        t0=$(now_ms)
        while :; do
            shot "$E2E_TMP/after.png"
            differ=$(compare -metric AE "$E2E_TMP/before.png" "$E2E_TMP/after.png" null: 2>&1) || true
            if [ "$differ" == 0 ] || [ $(($(now_ms) - t0)) -ge 3000 ]; then break; fi
            sleep 0.02
        done
        check "pixels that differ from before, after ${size/ /x}" "$differ" 0
    done
    focus_game
    press Escape
    wait_exit 2000
    check "status after Esc" "$EXIT_STATUS" 0
    ;;
*) fail "unknown case $CASE" ;;
esac
finish
