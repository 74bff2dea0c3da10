# shellcheck shell=bash
# Shared by the tests of an installed game: it is started from an empty
# folder under strace, to see which files it opens, and plays one START.
# Sourced with the scratch folder's name, which goes on to x.sh.

# shellcheck source-path=SCRIPTDIR source=x.sh
source "$(dirname "${BASH_SOURCE[0]}")/x.sh" "${1:?usage: source installed.sh NAME}"
# shellcheck source-path=SCRIPTDIR source=audio.sh
source "$E2E_DIR/audio.sh"

OPENAT=$E2E_TMP/openat.log
AUDIO=$E2E_TMP/out.raw

# start_installed PROGRAM: the game in an empty folder elsewhere, on the
# server start_x made; returns 1 if no window came.
start_installed() {
    mkdir "$E2E_TMP/elsewhere"
    (cd "$E2E_TMP/elsewhere" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO" \
        strace -f -qq -e trace=openat -o "$OPENAT" "$1" 2>"$E2E_TMP/game.err") &
    GAME_PID=$!
    wait_for_window
}

# play_start_and_quit: START, which plays "coins.wav", then Esc once the
# sound is heard, giving the game a few seconds for each.
play_start_and_quit() {
    xdotool windowfocus --sync "$WIN"
    xdotool key space
    wait_onset 5000 || fail "no sound within 5 s of START"
    xdotool key Escape
    wait_exit 5000
    check "status after Esc" "$EXIT_STATUS" 0
}

# stop_installed: the game gone, whether Esc ended it or not.
stop_installed() {
    [ -n "$GAME_PID" ] || return 0
    kill "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=
}

# opened PATH: how many times the game opened PATH itself, by that name.
opened() { grep -F "\"$1\"" "$OPENAT" | grep -v ENOENT | grep -c ' = [0-9]' || true; }

# check_lintian DEB: Debian's checker finds in the package only what follows
# from the project having no address yet: the Maintainer field and the
# changelog's sign-off name the developers without one.
check_lintian() {
    local version
    version=$(dpkg-deb -f "$1" Version)
    lintian "$1" >"$E2E_TMP/lintian.log" 2>"$E2E_TMP/lintian.err" || true
    check "lintian's findings" "$(sort "$E2E_TMP/lintian.log")" "$(printf '%s\n' \
        "E: brimvale: bogus-mail-host-in-debian-changelog The Brimvale developers <> (for version $version) [usr/share/doc/brimvale/changelog.gz:1]" \
        "E: brimvale: malformed-contact Maintainer The" | sort)"
}
