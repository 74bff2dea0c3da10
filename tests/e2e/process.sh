#!/usr/bin/env bash
# The game as one process among others: started with a standard descriptor
# closed, and asked to end by a signal while a long sound plays.
# Usage: process.sh path/to/brimvale stdin|stdout|stderr|TERM|INT|HUP

# shellcheck disable=SC2015  # pass never fails, so "A && pass || fail" is an if
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
CASE=${2:?usage: $0 path/to/brimvale case}

start_x 1024 768
mkdir -p "$E2E_TMP/cwd"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$E2E_DIR/lsan.supp"

case "$CASE" in
stdin | stdout | stderr)
    # fontconfig warns on stderr of a folder it cannot use, and the game names
    # the fonts it misses: whatever took descriptor 2 would be written into.
    mkdir -p "$E2E_TMP/fonts"
    printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir></fontconfig>\n' "$E2E_TMP/fonts" >"$E2E_TMP/fonts.conf"
    fd=$(case "$CASE" in stdin) echo 0 ;; stdout) echo 1 ;; stderr) echo 2 ;; esac)
    (cd "$E2E_TMP/cwd" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy FONTCONFIG_FILE="$E2E_TMP/fonts.conf" \
        bash -c "exec \"\$0\" $fd>&-" "$GAME" 2>>"$E2E_TMP/game.err") &
    GAME_PID=$!
    wait_for_window || finish
    check "descriptor $fd of the game" "$(readlink "/proc/$GAME_PID/fd/$fd")" /dev/null
    focus_game
    press Escape
    wait_exit 10000
    check "exit status after Esc" "$EXIT_STATUS" 0
    ;;
TERM | INT | HUP)
    # A coins' sound of 12 s, held to its end by the disk driver's pace.
    sox -n -r 44100 -c 2 -b 16 "$E2E_TMP/cwd/coins.wav" synth 12 sine 440 vol 0.3
    # A shell starts its background jobs with SIGINT ignored; a desktop does not.
    (cd "$E2E_TMP/cwd" && exec env --default-signal=INT SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE="$AUDIO" "$GAME" 2>"$E2E_TMP/game.err") &
    GAME_PID=$!
    wait_for_window || finish
    focus_game
    press space
    wait_onset 5000 || fail "the coins' sound did not begin"
    sleep 0.5
    kill -s "$CASE" "$GAME_PID"
    wait_exit 11000
    check "exit status after SIG$CASE during the sound" "$EXIT_STATUS" 0
    # Within 100 ms as a rule; a loaded machine may add to it, the sound's
    # 11 s left may not.
    [ "$EXIT_STATUS" != running ] && [ "$EXIT_MS" -lt 2000 ] && pass "ended ${EXIT_MS} ms after SIG$CASE" ||
        fail "ended ${EXIT_MS} ms after SIG$CASE, as if it waited for the sound"
    ;;
*)
    echo "unknown case $CASE" >&2
    exit 2
    ;;
esac
finish
