# shellcheck shell=bash
# Reading what the game played from the file SDL's disk audio driver writes,
# $AUDIO, set by the test. Sourced after x.sh.

# shellcheck disable=SC2034  # the results of these functions are read by the tests
# The game opens its device at 44100 Hz, 16-bit signed native (x86: little
# endian), stereo; the disk driver writes those frames as they are played.
AUDIO_RATE=44100
AUDIO_FRAME_BYTES=4

audio_ms() { echo $(($(stat -c %s "$AUDIO" 2>/dev/null || echo 0) * 1000 / (AUDIO_RATE * AUDIO_FRAME_BYTES))); }

# sounds [ended]: one line per sound in $AUDIO as it is now, "onset_ms
# length_ms", both in the file's own time; with "ended", only the sounds
# that have ended. The mixer writes exact zeros while nothing plays and the
# game's sounds have no silence inside them, so a run of 5 ms of zeros
# parts one sound from the next, and ends the last one.
sounds() {
    local bytes
    bytes=$(stat -c %s "$AUDIO" 2>/dev/null) || return 0
    head -c $((bytes / AUDIO_FRAME_BYTES * AUDIO_FRAME_BYTES)) "$AUDIO" | od -An -v -td2 -w4 |
        awk -v rate="$AUDIO_RATE" -v ended="${1:-}" '
            { f = NR - 1
              if ($1 != 0 || $2 != 0) {
                  if (!on || f - last > rate / 200) {
                      if (on) printf "%d %d\n", start * 1000 / rate, (last + 1 - start) * 1000 / rate
                      start = f; on = 1
                  }
                  last = f
              } }
            END { if (on && (ended != "ended" || NR - 1 - last > rate / 200))
                      printf "%d %d\n", start * 1000 / rate, (last + 1 - start) * 1000 / rate }'
}

# sound_name LENGTH_MS: which of the game's sounds lasts that long.
sound_name() {
    if [ "$1" -ge 890 ] && [ "$1" -le 950 ]; then echo coins
    elif [ "$1" -ge 200 ] && [ "$1" -le 245 ]; then echo in
    elif [ "$1" -ge 70 ] && [ "$1" -le 100 ]; then echo win
    else echo "other(${1}ms)"; fi
}

# named_sounds [ended]: "onset_ms name" for each sound so far.
named_sounds() {
    sounds "${1:-}" | while read -r at len; do echo "$at $(sound_name "$len")"; done
}

# wait_sounds N TIMEOUT_MS: waits until N sounds have ended; returns 1 if
# fewer have within the time.
wait_sounds() {
    local t0
    t0=$(now_ms)
    while [ "$(sounds ended | wc -l)" -lt "$1" ]; do
        [ $(($(now_ms) - t0)) -lt "$2" ] || return 1
        sleep 0.02
    done
}

# wait_onset TIMEOUT_MS: waits until the first sound has begun; returns 1
# if none has within the time.
wait_onset() {
    local t0
    t0=$(now_ms)
    # Any byte other than zero is a sound.
    until [ "$(tr -d '\0' <"$AUDIO" 2>/dev/null | head -c 1 | wc -c)" -gt 0 ]; do
        [ $(($(now_ms) - t0)) -lt "$1" ] || return 1
        sleep 0.02
    done
}

# wait_quiet QUIET_MS TIMEOUT_MS: waits until the last QUIET_MS of $AUDIO
# are silent (the payout of a win may take a while).
wait_quiet() {
    local t0 frames=$(($1 * AUDIO_RATE / 1000))
    local bytes=$((frames * AUDIO_FRAME_BYTES))
    t0=$(now_ms)
    while [ $(($(now_ms) - t0)) -lt "$2" ]; do
        sleep 0.2
        [ "$(stat -c %s "$AUDIO")" -ge "$bytes" ] || continue
        tail -c "$bytes" "$AUDIO" | od -An -v -td2 | awk '{ for (i = 1; i <= NF; i++) if ($i != 0) exit 1 }' && return 0
    done
    return 1
}
