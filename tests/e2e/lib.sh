# Shared by the end-to-end tests: the game started on a private X server
# (x.sh) with its sound going to a file, and ways to read that sound and the
# screen. Sourced by each test; the test's first argument is the built program.

# shellcheck shell=bash
# shellcheck disable=SC2034  # the results of these functions are read by the tests
GAME=${1:?usage: $0 path/to/brimvale}
# shellcheck source-path=SCRIPTDIR source=x.sh
source "$(dirname "${BASH_SOURCE[0]}")/x.sh" e2e
# shellcheck source-path=SCRIPTDIR source=audio.sh
source "$E2E_DIR/audio.sh"

# start_game: runs the game in an empty folder, so it takes its sounds from
# beside the program, with SDL's disk driver writing what it plays to
# $AUDIO. Sets GAME_PID, WIN and STARTUP_MS (exec to window mapped).
AUDIO="$E2E_TMP/out.raw"
start_game() {
    mkdir -p "$E2E_TMP/cwd"
    rm -f "$AUDIO" # each game's sounds on their own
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

# read_keys_from_sdl REFUSE_SO: the games started after this run with the
# preload that refuses the X connections the game opens itself, so that it
# reads its keys from SDL's events. The preload comes before a sanitized
# build's runtime, which must be told to allow it.
read_keys_from_sdl() {
    printf '#!/bin/sh\nLD_PRELOAD=%q ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 exec %q "$@"\n' \
        "$1" "$GAME" >"$E2E_TMP/game"
    chmod +x "$E2E_TMP/game"
    GAME=$E2E_TMP/game
}

# keys_read_from_sdl: passes when the last game started refused its own
# connection, as read_keys_from_sdl makes it.
keys_read_from_sdl() {
    check "the game's own connection refused" "$(grep -c '^refuse_display: ' "$E2E_TMP/game.err" || true)" 1
}

# Keys go through XTEST to the focused window, as a keyboard's would.
focus_game() { xdotool windowfocus --sync "$WIN"; }
press() { xdotool key --delay 30 "$@"; }

# screenshot FILE: the whole screen as a PNG.
screenshot() { import -window root "$1"; }

# wait_painted: waits until the window $WIN shows more than the one flat
# colour it has before its first paint; fails, and returns 1, if it does
# not within 15 s.
wait_painted() {
    local t0 colours
    t0=$(now_ms)
    while :; do
        colours=$(import -window "$WIN" -format '%k' info: 2>/dev/null) || colours=0
        [ "$colours" -gt 1 ] && return 0
        [ $(($(now_ms) - t0)) -lt 15000 ] || break
        sleep 0.05
    done
    fail "window $WIN was not painted within 15 s"
    return 1
}

# count_colour FILE X0 Y0 X1 Y1 R G B: how many pixels in the rectangle
# (corners included) have exactly that colour.
count_colour() {
    local w=$(($4 - $2 + 1)) h=$(($5 - $3 + 1))
    convert "$1" -crop "${w}x${h}+$2+$3" +repage -depth 8 txt:- |
        awk -v want="($6,$7,$8)" 'NR > 1 { split($0, p, " "); if (p[2] == want) n++ } END { print n + 0 }'
}

# window_geometry: the window $WIN as WxH+X+Y on the screen.
window_geometry() {
    xwininfo -id "$WIN" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2} /Width/ {w=$2}
        /Height/ {h=$2} END { gsub(/ /, "", x); gsub(/ /, "", y); gsub(/ /, "", w); gsub(/ /, "", h); printf "%sx%s+%s+%s", w, h, x, y }'
}

# wait_geometry WxH+X+Y WHAT: waits up to 10 s for the window to be there,
# then checks it is.
wait_geometry() {
    local t0
    t0=$(now_ms)
    while [ "$(window_geometry)" != "$1" ] && [ $(($(now_ms) - t0)) -lt 10000 ]; do sleep 0.05; done
    check "$2" "$(window_geometry)" "$1"
}
