# shellcheck shell=bash
# Shared by the tests of an installed game: it is started from an empty
# folder under strace, to see which files it opens, and plays one START.
# Sourced with the scratch folder's name, which goes on to x.sh.

# shellcheck source-path=SCRIPTDIR source=x.sh
source "$(dirname "${BASH_SOURCE[0]}")/x.sh" "${1:?usage: source installed.sh NAME}"

OPENAT=$E2E_TMP/openat.log

# start_installed PROGRAM: the game in an empty folder elsewhere, on the
# server start_x made; returns 1 if no window came.
start_installed() {
    mkdir "$E2E_TMP/elsewhere"
    (cd "$E2E_TMP/elsewhere" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/out.raw" \
        strace -f -qq -e trace=openat -o "$OPENAT" "$1" 2>"$E2E_TMP/game.err") &
    GAME_PID=$!
    wait_for_window
}

# play_start_and_quit: START, which plays "coins.wav", then Esc, giving the
# game a few seconds for each.
play_start_and_quit() {
    xdotool windowfocus --sync "$WIN"
    xdotool key space
    for _ in $(seq 100); do
        grep -q 'coins\.wav' "$OPENAT" && break
        sleep 0.05
    done
    sleep 0.3
    xdotool key Escape
    for _ in $(seq 100); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
}

# stop_installed: the game gone, whether Esc ended it or not.
stop_installed() {
    kill "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=
}

# opened PATH: how many times the game opened PATH itself, by that name.
opened() { grep -F "\"$1\"" "$OPENAT" | grep -v ENOENT | grep -c ' = [0-9]' || true; }
