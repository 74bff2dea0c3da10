#!/usr/bin/env bash
# Keys held down under the X server's own auto-repeat, read on the game's own
# X connection ("own") or from SDL's events when that connection is refused
# ("sdl"): a held Space presses START once, when it is let go; a held Enter
# starts a spin each time START comes back; Esc and the window manager's
# close end the game in either.
# Usage: held_keys.sh path/to/brimvale own|sdl path/to/refuse_display.so path/to/e2e_wm_delete
source "$(dirname "$0")/lib.sh"
PATH_CASE=${2:?own or sdl}
REFUSE=${3:?path to the refusing preload}
WM_DELETE=${4:?path to e2e_wm_delete}
[ "$PATH_CASE" == sdl ] && read_keys_from_sdl "$REFUSE"
start_x 1280 1024 # Xvfb's own repeat: 660 ms, then 25 a second

# --- Space held for 3 s: nothing while it is down, one spin as it comes up.
start_game
[ "$PATH_CASE" == own ] || keys_read_from_sdl
focus_game
xdotool keydown space
sleep 3
check "sounds while Space is held" "$(sounds | wc -l)" 0
xdotool keyup space
wait_sounds 4 10000 || fail "no spin within 10 s of letting Space go"
wait_quiet 600 30000 || fail "the game kept sounding"
check "spins after Space held and let go" "$(named_sounds | grep -c coins)" 1
press Escape
wait_exit 2000
check "status after Esc" "$EXIT_STATUS" 0

# --- Enter held for 8 s: a spin, and the next as soon as the last has ended.
start_game
focus_game
xdotool keydown Return
sleep 8
xdotool keyup Return
wait_quiet 600 30000 || fail "the game kept sounding"
mapfile -t heard < <(sounds "" named)
spins=0 pings=0 end=
for line in "${heard[@]}"; do
    read -r at len name <<<"$line"
    [ "$name" != win ] || pings=$((pings + 1))
    if [ "$name" == coins ]; then
        spins=$((spins + 1))
        # START is back with the last sound of a spin; the next repeat, 40 ms
        # later, starts the next one.
        if [ -n "$end" ]; then
            gap=$((at - end))
            if [ "$gap" -ge 0 ] && [ "$gap" -le 250 ]; then
                pass "spin $spins starts ${gap} ms after the last one ended"
            else
                fail "spin $spins starts ${gap} ms after the last one ended"
            fi
        fi
    fi
    end=$((at + len))
done
# A spin lasts 3 s and its payout 110 ms a step: 8 s hold two at least,
# unless the first pays 40 steps or more (777, 999, 333), which outlast it.
if [ "$spins" -ge 2 ]; then
    pass "$spins spins while Enter was held"
elif [ "$spins" -eq 1 ] && [ "$pings" -ge 40 ]; then
    pass "1 spin while Enter was held, its payout of $pings steps longer than the hold"
else
    fail "$spins spin(s) while Enter was held"
fi
"$WM_DELETE" "$WIN"
wait_exit 2000
check "status after the window manager's close" "$EXIT_STATUS" 0
finish
