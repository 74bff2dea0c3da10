#!/usr/bin/env bash
# The built game where fontconfig's only font folder is empty: one line on
# stderr names the font that is missing, the reels still show red digits
# from the built-in face, before and after a spin, and the balance its
# "balance" caption (in fonts-wine's Tahoma, which the game knows apart
# from fontconfig's folders, or without it in the built-in face).
# Usage: no_fonts.sh path/to/brimvale

# shellcheck disable=SC2015  # pass never fails, so "A && pass || fail" is an if
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

mkdir -p "$E2E_TMP/fonts"
cat >"$E2E_TMP/fonts.conf" <<EOF
<?xml version="1.0"?>
<fontconfig><dir>$E2E_TMP/fonts</dir></fontconfig>
EOF
export FONTCONFIG_FILE=$E2E_TMP/fonts.conf

start_x 1024 768
start_game
focus_game
eval "$(xdotool getwindowgeometry --shell "$WIN")"

# reels_red FILE: the pure red pixels in each reel window.
reels_red() {
    local left
    for left in 60 268 476; do
        count_colour "$1" $((X + left)) $((Y + 192)) $((X + left + 196)) $((Y + 512)) 255 0 0
    done | tr '\n' ' '
}

# check_digits FILE WHEN [BLANK_OK]: a built-in digit is drawn in blocks of
# 33 x 33 px, the fewest (a "1") 10 of them: 10890 pixels. After a win a
# window may be blank, the multiplier being shorter than three digits.
check_digits() {
    local counts n digits=0
    counts=$(reels_red "$1")
    for n in $counts; do
        if [ "$n" -ge 10000 ]; then digits=$((digits + 1))
        elif [ "$n" -ne 0 ] || [ -z "${3:-}" ]; then fail "$2: red pixels per reel window: $counts"; return; fi
    done
    [ "$digits" -gt 0 ] && pass "$2: red digits in the reel windows ($counts pixels)" || fail "$2: no digit shows"
}

screenshot "$E2E_TMP/start.png"
check_digits "$E2E_TMP/start.png" "at start"
# "balance", right-aligned at x 489: the built-in face's 7 letters have 11
# to 20 pure green blocks of 1 px each, Tahoma's strokes more.
caption=$(count_colour "$E2E_TMP/start.png" $((X + 445)) $((Y + 653)) $((X + 488)) $((Y + 668)) 0 255 0)
[ "$caption" -ge 80 ] && pass "the caption shows ($caption green pixels)" || fail "the caption shows $caption green pixels, want 80 or more"

press space
# The spin has ended once its four sounds have, and a win's payout once all
# is quiet.
wait_sounds 4 15000 || fail "the spin's four sounds did not end within 15 s"
wait_quiet 400 60000 || fail "it kept sounding for a minute after the spin"
screenshot "$E2E_TMP/spun.png"
check_digits "$E2E_TMP/spun.png" "after a spin" blank-ok

press Escape
wait_exit 10000
check "exit status after Esc" "$EXIT_STATUS" 0

# The reels' font is named; a missing balance font too, where fonts-wine's
# Tahoma is not installed either. Nothing else is said, but for the two
# lines SDL's disk audio driver prints.
grep -qF 'brimvale: no font found for "Terminal" (looked for DotGothic16, Unifont, any fixed-pitch monospace face); only its digits, the minus sign and the letters of "WIN" and "balance" are drawn, in a built-in face' "$E2E_TMP/game.err" &&
    pass "stderr: $(head -n 1 "$E2E_TMP/game.err")" || fail "stderr does not name the reels' missing font"
others=$(grep -v '^brimvale: no font found for "' "$E2E_TMP/game.err" | grep -vc '^CRITICAL: ' || true)
check "other lines on stderr" "$others" 0
finish
