# shellcheck shell=bash
# Reading what the game played from the file SDL's disk audio driver writes,
# $AUDIO, set by the test. Sourced after x.sh.

# shellcheck disable=SC2034  # the results of these functions are read by the tests
# The game opens its device at 44100 Hz, 16-bit signed native (x86: little
# endian), stereo; the disk driver writes those frames as they are played.
AUDIO_RATE=44100
AUDIO_FRAME_BYTES=4

audio_ms() { echo $(($(stat -c %s "$AUDIO" 2>/dev/null || echo 0) * 1000 / (AUDIO_RATE * AUDIO_FRAME_BYTES))); }

# The game's own sounds, whose samples tell which of them was played.
SOUNDS_DIR=$E2E_DIR/../../assets
# A sound is told by its first 512 frames (11.6 ms, less than any of them
# lasts) from its first frame that is not silent, allowing a few frames'
# slip of that first frame, as the conversion to the device's format may
# round a quiet first sample to silence.
PRINT_FRAMES=512
PRINT_SLIP=4

# sound_prints: the name of the file that holds what each sound of the game
# starts with, made once: a line per sound, its name, then its first
# PRINT_FRAMES frames, left and right in turn, as the device plays them.
sound_prints() {
    local prints="$E2E_TMP/prints" name
    if [ ! -s "$prints" ]; then
        for name in coins in win; do
            sox -D "$SOUNDS_DIR/$name.wav" -t raw -e signed-integer -b 16 -c 2 -r "$AUDIO_RATE" - |
                od -An -v -td2 -w4 |
                awk -v name="$name" -v n="$PRINT_FRAMES" '
                    !on && ($1 != 0 || $2 != 0) { on = 1 }
                    on && k < n { line = line " " $1 " " $2; k++ }
                    END { print name line }'
        done >"$prints.part"
        mv "$prints.part" "$prints"
    fi
    echo "$prints"
}

# sounds [ended] [named]: one line per sound in $AUDIO as it is now,
# "onset_ms length_ms", both in the file's own time; with "ended", only the
# sounds that have ended; with "named", each line ends in the sound's name:
# the game's sound whose first samples it holds (coins, in, win), else
# "other(LENGTHms)". The mixer writes exact zeros while nothing plays and the
# game's sounds have no silence inside them, so a run of 5 ms of zeros
# parts one sound from the next, and ends the last one.
sounds() {
    local bytes prints=
    bytes=$(stat -c %s "$AUDIO" 2>/dev/null) || return 0
    [ "${2:-}" != named ] || prints=$(sound_prints)
    head -c $((bytes / AUDIO_FRAME_BYTES * AUDIO_FRAME_BYTES)) "$AUDIO" | od -An -v -td2 -w4 |
        awk -v rate="$AUDIO_RATE" -v ended="${1:-}" -v prints="$prints" -v slip="$PRINT_SLIP" '
            BEGIN {
                gap = rate / 200
                while (prints != "" && (getline line < prints) > 0) {
                    n = split(line, p, " ")
                    refs++; who[refs] = p[1]; size[refs] = n - 1
                    for (i = 2; i <= n; i++) ref[refs, i - 2] = p[i]
                    if (n - 1 > want) want = n - 1
                }
                want += 2 * slip
            }
            # The sound whose start, at some slip, the start of this one
            # matches best by normalised correlation; one of 0.9 or more.
            function name(   j, s, i, o, x, y, xy, xx, yy, c, best, found) {
                best = 0; found = ""
                for (j = 1; j <= refs; j++)
                    for (s = -slip; s <= slip; s++) {
                        xy = xx = yy = 0
                        for (i = 0; i < size[j]; i++) {
                            o = i + 2 * s
                            x = (o >= 0 && o < k) ? buf[o] : 0
                            y = ref[j, i]
                            xy += x * y; xx += x * x; yy += y * y
                        }
                        c = xx > 0 && yy > 0 ? xy / sqrt(xx * yy) : 0
                        if (c > best) { best = c; found = who[j] }
                    }
                return best >= 0.9 ? found : sprintf("other(%dms)", (last + 1 - start) * 1000 / rate)
            }
            function emit() {
                if (prints == "") printf "%d %d\n", start * 1000 / rate, (last + 1 - start) * 1000 / rate
                else printf "%d %d %s\n", start * 1000 / rate, (last + 1 - start) * 1000 / rate, name()
            }
            { f = NR - 1
              if ($1 != 0 || $2 != 0) {
                  if (!on || f - last > gap) {
                      if (on) emit()
                      start = f; on = 1; k = 0
                      split("", buf)
                  }
                  last = f
              }
              if (on && k < want) { buf[k++] = $1; buf[k++] = $2 } }
            END { if (on && (ended != "ended" || NR - 1 - last > gap)) emit() }'
}

# named_sounds [ended]: "onset_ms name" for each sound so far.
named_sounds() {
    sounds "${1:-}" named | while read -r at _ name; do echo "$at $name"; done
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
