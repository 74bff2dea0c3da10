# Shared by the end-to-end tests: the game started on a private X server
# (x.sh) with its sound going to a file, and ways to read that sound and the
# screen. Sourced by each test; the test's first argument is the built program.

# shellcheck shell=bash
# shellcheck disable=SC2034  # the results of these functions are read by the tests
GAME=${1:?usage: $0 path/to/brimvale}
# shellcheck source-path=SCRIPTDIR source=x.sh
source "$(dirname "${BASH_SOURCE[0]}")/x.sh" e2e

# start_game: runs the game in an empty folder, so it takes its sounds from
# beside the program, with SDL's disk driver writing what it plays to
# $AUDIO. Sets GAME_PID, WIN and STARTUP_MS (exec to window mapped).
AUDIO="$E2E_TMP/out.raw"
start_game() {
    mkdir -p "$E2E_TMP/cwd"
    local t0
    t0=$(now_ms)
    # A build with LeakSanitizer would fail on leaks of the system libraries.
    (cd "$E2E_TMP/cwd" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO" \
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$E2E_DIR/lsan.supp" \
        "$GAME" 2>"$E2E_TMP/game.err") &
    GAME_PID=$!
    wait_for_window || finish
    STARTUP_MS=$(($(now_ms) - t0))
    echo "window $WIN mapped ${STARTUP_MS} ms after exec"
}

# Keys go through XTEST to the focused window, as a keyboard's would.
focus_game() { xdotool windowfocus --sync "$WIN"; }
press() { xdotool key --delay 30 "$@"; }

# wait_exit TIMEOUT_MS: waits for the game to end. Sets EXIT_STATUS to its
# status, or to "running" if it is still there after the time, and EXIT_MS
# to the time waited.
wait_exit() {
    local t0 state
    t0=$(now_ms)
    while :; do
        # A child that has ended stays a zombie until it is waited for.
        state=$(sed 's/.*) //; s/ .*//' "/proc/$GAME_PID/stat" 2>/dev/null) || state=
        [ -z "$state" ] || [ "$state" == Z ] && break
        [ $(($(now_ms) - t0)) -ge "$1" ] && break
        sleep 0.01
    done
    EXIT_MS=$(($(now_ms) - t0))
    if [ -z "$state" ] || [ "$state" == Z ]; then
        EXIT_STATUS=0
        wait "$GAME_PID" || EXIT_STATUS=$?
        GAME_PID=
    else
        EXIT_STATUS=running
    fi
}

# The game opens its device at 44100 Hz, 16-bit signed native (x86: little
# endian), stereo; the disk driver writes those frames as they are played.
AUDIO_RATE=44100
AUDIO_FRAME_BYTES=4

audio_ms() { echo $(($(stat -c %s "$AUDIO" 2>/dev/null || echo 0) * 1000 / (AUDIO_RATE * AUDIO_FRAME_BYTES))); }

# sounds: one line per sound in $AUDIO as it is now, "onset_ms length_ms",
# both in the file's own time. The mixer writes exact zeros while nothing
# plays and the game's sounds have no silence inside them, so a run of 5 ms
# of zeros parts one sound from the next.
sounds() {
    local bytes
    bytes=$(stat -c %s "$AUDIO")
    head -c $((bytes / AUDIO_FRAME_BYTES * AUDIO_FRAME_BYTES)) "$AUDIO" | od -An -v -td2 -w4 |
        awk -v rate="$AUDIO_RATE" '
            { f = NR - 1
              if ($1 != 0 || $2 != 0) {
                  if (!on || f - last > rate / 200) {
                      if (on) printf "%d %d\n", start * 1000 / rate, (last + 1 - start) * 1000 / rate
                      start = f; on = 1
                  }
                  last = f
              } }
            END { if (on) printf "%d %d\n", start * 1000 / rate, (last + 1 - start) * 1000 / rate }'
}

# sound_name LENGTH_MS: which of the game's sounds lasts that long.
sound_name() {
    if [ "$1" -ge 890 ] && [ "$1" -le 950 ]; then echo coins
    elif [ "$1" -ge 200 ] && [ "$1" -le 245 ]; then echo in
    elif [ "$1" -ge 70 ] && [ "$1" -le 100 ]; then echo win
    else echo "other(${1}ms)"; fi
}

# named_sounds: "onset_ms name" for each sound so far.
named_sounds() {
    sounds | while read -r at len; do echo "$at $(sound_name "$len")"; done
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

# screenshot FILE: the whole screen as a PNG.
screenshot() { import -window root "$1"; }

# count_colour FILE X0 Y0 X1 Y1 R G B: how many pixels in the rectangle
# (corners included) have exactly that colour.
count_colour() {
    local w=$(($4 - $2 + 1)) h=$(($5 - $3 + 1))
    convert "$1" -crop "${w}x${h}+$2+$3" +repage -depth 8 txt:- |
        awk -v want="($6,$7,$8)" 'NR > 1 { split($0, p, " "); if (p[2] == want) n++ } END { print n + 0 }'
}
