#!/usr/bin/env bash
# The game as one process among others: started with a standard descriptor
# closed, with its stderr a pipe no one reads, sent SIGPIPE, and asked to
# end by a signal while a long sound plays or while it is stuck starting.
# Usage: process.sh path/to/brimvale stdin|stdout|stderr|pipe|TERM|INT|HUP|start-TERM|start-INT|start-HUP

# shellcheck disable=SC2015  # pass never fails, so "A && pass || fail" is an if
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
CASE=${2:?usage: $0 path/to/brimvale case}

start_x 1024 768
mkdir -p "$E2E_TMP/cwd"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$E2E_DIR/lsan.supp"

# fontconfig warns on stderr of a folder it cannot use, and the game names
# the fonts it misses: whatever took descriptor 2 would be written into.
mkdir -p "$E2E_TMP/fonts"
printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir></fontconfig>\n' "$E2E_TMP/fonts" >"$E2E_TMP/fonts.conf"

# caught SIG: whether the game has its handler for the signal in place.
# Only once the process is the game: before that it is the subshell, then
# env, and what their status shows says nothing of the game's handler.
caught() {
    local mask
    [ "$(readlink "/proc/$GAME_PID/exe" 2>/dev/null)" == "$(readlink -f "$GAME")" ] || return 1
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$GAME_PID/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (((0x$mask >> ($(kill -l "$1") - 1)) & 1))
}

case "$CASE" in
pipe)
    # Its stderr a pipe whose reader has already gone, so the line naming
    # the missing fonts meets EPIPE; then a SIGPIPE of its own.
    (cd "$E2E_TMP/cwd" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy FONTCONFIG_FILE="$E2E_TMP/fonts.conf" \
        "$GAME" 2> >(true)) &
    GAME_PID=$!
    wait_for_window || finish
    pass "the window opened with its stderr a broken pipe"
    kill -s PIPE "$GAME_PID"
    focus_game
    press Escape
    wait_exit 10000
    check "exit status after SIGPIPE and Esc" "$EXIT_STATUS" 0
    ;;
start-TERM | start-INT | start-HUP)
    # Start-up stuck in fontconfig, where no signal wakes it: a FIFO where
    # it looks for fonts, which it opens and waits on for ever, or settings
    # of one long comment, which its parser takes seconds over.
    home=$E2E_TMP/home
    mkdir -p "$home/.config/fontconfig"
    case "$CASE" in
    start-TERM) mkdir -p "$home/.fonts" && mkfifo "$home/.fonts/x.ttf" ;;
    start-INT) mkfifo "$home/.fonts" ;;
    start-HUP)
        { printf '<?xml version="1.0"?>\n<fontconfig><!--'; head -c 8000000 /dev/zero | tr '\0' x; printf -- '-->\n</fontconfig>\n'; } \
            >"$home/.config/fontconfig/fonts.conf"
        ;;
    esac
    sig=${CASE#start-}
    (cd "$E2E_TMP/cwd" && exec env --default-signal=INT -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$home" \
        SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$GAME" 2>"$E2E_TMP/game.err") &
    GAME_PID=$!
    t0=$(now_ms)
    until caught "$sig"; do
        [ $(($(now_ms) - t0)) -lt 10000 ] || { fail "no handler for SIG$sig within 10 s"; finish; }
        sleep 0.01
    done
    [ -z "$(xdotool search --onlyvisible --class '^brimvale$' 2>/dev/null)" ] && pass "still starting, no window" ||
        fail "the window opened before SIG$sig: the start was not held up"
    kill -s "$sig" "$GAME_PID"
    wait_exit 10000
    check "exit status after SIG$sig during the start" "$EXIT_STATUS" 0
    [ "$EXIT_STATUS" != running ] && [ "$EXIT_MS" -lt 2000 ] && pass "ended ${EXIT_MS} ms after SIG$sig" ||
        fail "ended ${EXIT_MS} ms after SIG$sig, as if it waited for the start"
    # Deaf to every other signal, it would hold the cleanup up for ever.
    if [ "$EXIT_STATUS" == running ]; then
        kill -s KILL "$GAME_PID"
        wait "$GAME_PID" 2>/dev/null || true
        GAME_PID=
    fi
    ;;
stdin | stdout | stderr)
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
