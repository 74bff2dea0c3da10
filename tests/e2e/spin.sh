#!/usr/bin/env bash
# Two spins of the built game, played with the keyboard and heard through
# SDL's disk audio driver: the screen at the start, the sounds' order and
# times, START coming back, and Esc in the middle of a spin.
# Usage: spin.sh path/to/brimvale
source "$(dirname "$0")/lib.sh"

# How far a sound may be from its time: the output goes in 1024-frame
# (23 ms) blocks and a loaded machine adds more.
TOLERANCE_MS=60

start_x 1280 1024
start_game
focus_game
eval "$(xdotool getwindowgeometry --shell "$WIN")"
left=$X top=$Y # the window's place on the screen
shots="$E2E_TMP/shots"
mkdir -p "$shots"

reel_lefts=(60 268 476) # the reel windows' left edges, in the window

# reel_shape FILE REEL: the width of the top and of the bottom row of pure
# red in the reel's window, or "none" when it holds no red.
reel_shape() {
    local x=$((left + reel_lefts[$2])) y=$((top + 232))
    convert "$1" -crop "197x281+$x+$y" +repage -depth 8 txt:- |
        awk 'NR > 1 && $2 == "(255,0,0)" {
                 split($1, c, /[,:]/); x = c[1]; y = c[2]
                 if (!(y in lo) || x < lo[y]) lo[y] = x
                 if (x > hi[y]) hi[y] = x
                 if (first == "" || y < first) first = y
                 if (y > last) last = y }
             END { if (first == "") print "none"; else print hi[first] - lo[first] + 1, hi[last] - lo[last] + 1 }'
}

# red_mask FILE REEL: where in the reel window the pure red pixels are.
red_mask() {
    local x=$((left + reel_lefts[$2])) y=$((top + 232))
    convert "$1" -crop "197x281+$x+$y" +repage -depth 8 txt:- | awk 'NR > 1 && $2 == "(255,0,0)" { print $1 }'
}

# How much of a reel window is black glass (JPEG noise aside).
dark_pixels() {
    local x=$((left + reel_lefts[$2])) y=$((top + 232))
    convert "$1" -crop "197x281+$x+$y" +repage -depth 8 txt:- |
        awk 'NR > 1 { split(substr($2, 2, length($2) - 2), p, ",")
                      if (p[1] <= 15 && p[2] <= 15 && p[3] <= 15) n++ }
             END { print n + 0 }'
}

# screenshot_now: the screen as it is, in $E2E_TMP/now.png; prints the name.
screenshot_now() {
    screenshot "$E2E_TMP/now.png"
    echo "$E2E_TMP/now.png"
}

# area FILE X Y W H: a fingerprint of that part of the window.
area() { convert "$1" -crop "${4}x${5}+$((left + $2))+$((top + $3))" +repage -depth 8 rgb:- | md5sum; }
start_button() { area "$1" 472 552 79 79; }
balance() { area "$1" 336 640 105 28; }

# --- The window as it opens: three red sevens and a lime balance.
screenshot "$shots/start.png"
for reel in 0 1 2; do
    read -r top_w bottom_w < <(reel_shape "$shots/start.png" "$reel")
    # A seven: a wide bar on top of a narrow stem.
    if [ "$top_w" != none ] && [ "$top_w" -ge 120 ] && [ "$bottom_w" -le 70 ]; then
        pass "reel $((reel + 1)) shows a red 7 (top ${top_w}px, foot ${bottom_w}px)"
    else
        fail "reel $((reel + 1)) does not show a red 7 (top ${top_w:-?}px, foot ${bottom_w:-?}px)"
    fi
    dark=$(dark_pixels "$shots/start.png" "$reel")
    if [ "$dark" -ge $((197 * 281 / 2)) ]; then
        pass "reel $((reel + 1)) is black around the digit ($dark pixels)"
    else
        fail "reel $((reel + 1)) has only $dark black pixels of $((197 * 281))"
    fi
done
sevens=$(for reel in 0 1 2; do red_mask "$shots/start.png" "$reel" | md5sum; done | sort -u | wc -l)
check "the three sevens are alike" "$sevens" 1
lime=$(count_colour "$shots/start.png" $((left + 336)) $((top + 640)) $((left + 440)) $((top + 667)) 0 255 0)
if [ "$lime" -gt 20 ]; then pass "balance drawn in lime ($lime pixels)"; else fail "balance has $lime lime pixels"; fi
button_ready=$(start_button "$shots/start.png")

# --- Only the left button clicks START. The right and the middle button
# on it do nothing; then the left one held down shows START pressed, which
# the game paints only once it has handled the two clicks before it.
xdotool mousemove --window "$WIN" $((472 + 40)) $((552 + 40)) click 3 click 2 mousedown 1
t0=$(now_ms)
until [ "$(start_button "$(screenshot_now)")" != "$button_ready" ]; do
    [ $(($(now_ms) - t0)) -lt 5000 ] || break
done
if [ "$(start_button "$E2E_TMP/now.png")" != "$button_ready" ]; then
    pass "START looks pressed under the left button"
else
    fail "START does not look pressed under the left button"
fi
check "sounds after the right and the middle button" "$(sounds | wc -l)" 0

# --- The first spin, as the left button comes up.
xdotool mouseup 1
pressed=$(now_ms)
# The reels spin once the coins have dropped, until the first stop at 2 s.
wait_sounds 1 5000 || fail "no sound within 5 s of the click"
# The window is painted once the coins' handler has returned: a moment
# after their sound has ended, later on a loaded machine.
t0=$(now_ms)
while screenshot "$shots/spinning.png" && [ "$(balance "$shots/spinning.png")" == "$(balance "$shots/start.png")" ] &&
    [ $(($(now_ms) - t0)) -lt 1500 ]; do :; done
if [ "$(start_button "$shots/spinning.png")" != "$button_ready" ]; then
    pass "START looks disabled while the reels spin"
else
    fail "START looks the same while the reels spin"
fi
if [ "$(balance "$shots/spinning.png")" != "$(balance "$shots/start.png")" ]; then
    pass "the balance changed with the stake"
else
    fail "the balance looks the same after the stake"
fi

# The three stops come by 3.5 s; a win then pays with a sound a step, and
# START comes back when the sounds have ended.
wait_sounds 4 10000 || fail "fewer than four sounds within 10 s of the click"
wait_quiet 400 60000 || fail "the game kept sounding for a minute after the spin"
spin_done=$(now_ms)
audio_file_ms=$(audio_ms)
mapfile -t heard < <(named_sounds)
printf 'heard: %s\n' "${heard[@]:0:4}"

# The disk driver writes in step with the clock, so the file's length must
# match the time since the first sound opened the device at 44100 Hz,
# 16-bit stereo. A different format would also show in the sounds' lengths.
wall_ms=$((spin_done - pressed))
if [ "$audio_file_ms" -ge $((wall_ms * 90 / 100)) ] && [ "$audio_file_ms" -le $((wall_ms * 105 / 100 + 100)) ]; then
    pass "sound file holds ${audio_file_ms} ms of 44100 Hz stereo 16-bit after ${wall_ms} ms"
else
    fail "sound file holds ${audio_file_ms} ms as 44100 Hz stereo 16-bit, but ${wall_ms} ms have passed"
fi

read -r coins_at first < <(printf '%s\n' "${heard[0]:-}")
check "first sound" "${first:-nothing}" coins
stops=""
for i in 1 2 3; do
    read -r at name < <(printf '%s\n' "${heard[i]:-}")
    want=$((1500 + 500 * i))
    if [ "${name:-}" != in ]; then
        fail "sound $((i + 1)) is '${name:-nothing}', want in.wav for reel $i's stop"
        continue
    fi
    got=$((at - coins_at))
    err=$((got - want))
    stops+=" reel$i=${got}ms(${err#-}ms off)"
    if [ "${err#-}" -le "$TOLERANCE_MS" ]; then
        pass "reel $i stops ${got} ms after the coins (want ${want})"
    else
        fail "reel $i stops ${got} ms after the coins, want ${want} ± ${TOLERANCE_MS}"
    fi
done
echo "measured stops:$stops"
wins=0
for line in "${heard[@]:4}"; do
    read -r at name <<<"$line"
    if [ "$name" == win ]; then wins=$((wins + 1)); else fail "after the stops came '$name' at ${at} ms"; fi
done
echo "payout sounds: $wins"
# One sound a step: as many as some rule's multiplier, or none.
owed=" 0 1 2 3 5 10 15 20 25 50 100 200 "
if [[ "$owed" == *" $wins "* ]]; then
    pass "$wins payout sounds, a number the pay table can owe"
else
    fail "$wins payout sounds, which no rule of the pay table pays"
fi

screenshot "$shots/after.png"
if [ "$(start_button "$shots/after.png")" == "$button_ready" ]; then
    pass "START looks enabled and focused again"
else
    fail "START does not look as it did before the spin"
fi

# --- The second spin, and Esc while it runs. A game fallen quiet lets its
# sound device go after a second; the next sound opens it again, and the
# disk driver then writes its file anew. So the second spin is pressed once
# the device is closed, and is heard from the file's start: were it pressed
# while the device might still be open, a slow machine could close it in
# between, and the sounds counted before would be gone from the file.
t0=$(now_ms)
while [ -e "/proc/$GAME_PID/fd" ] && find "/proc/$GAME_PID/fd" -lname "$AUDIO" 2>/dev/null | grep -q .; do
    [ $(($(now_ms) - t0)) -lt 10000 ] || break
    sleep 0.05
done
if find "/proc/$GAME_PID/fd" -lname "$AUDIO" 2>/dev/null | grep -q .; then
    fail "the sound device was still open 10 s after the spin"
else
    pass "the sound device closed once the game fell quiet"
fi
press space
wait_sounds 1 5000 || fail "no sound within 5 s of pressing Space again"
read -r _ second < <(named_sounds | head -n 1)
check "sound after pressing Space again" "${second:-nothing}" coins

press Escape
wait_exit 1000
check "status after Esc during a spin" "$EXIT_STATUS" 0
echo "Esc to exit during a spin: ${EXIT_MS} ms"
finish
