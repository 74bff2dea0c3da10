#!/usr/bin/env bash
# The built game with a libjpeg it cannot use, found first on
# LD_LIBRARY_PATH: an empty file (as a damaged or missing one), a library
# of that name without libjpeg's functions, and one of another interface.
# Each gives one line on stderr naming the library and its fault, and the
# game plays on without its face.
# Usage: broken_jpeg.sh path/to/brimvale empty|no-functions|other-version [fake library]

# shellcheck disable=SC2015  # pass never fails, so "A && pass || fail" is an if
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
CASE=${2:?usage: $0 path/to/brimvale case [library]}

mkdir -p "$E2E_TMP/lib"
case "$CASE" in
empty) : >"$E2E_TMP/lib/libjpeg.so.62"; want='cannot open libjpeg\.so\.62: .*file too short' ;;
no-functions) cp "${3:?the fake library}" "$E2E_TMP/lib/libjpeg.so.62"; want="libjpeg\.so\.62 is no libjpeg of this interface: it has no jpeg_std_error" ;;
other-version) cp "${3:?the fake library}" "$E2E_TMP/lib/libjpeg.so.62"; want='libjpeg\.so\.62: Wrong JPEG library version: library is 80, caller expects 62' ;;
*) echo "unknown case $CASE" >&2; exit 2 ;;
esac
export LD_LIBRARY_PATH=$E2E_TMP/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}

start_x 1024 768
start_game
focus_game
press space
wait_sounds 4 15000 && pass "a spin plays without the face" || fail "the spin's four sounds did not end within 15 s"
press Escape
wait_exit 10000
check "exit status after Esc" "$EXIT_STATUS" 0
sed -i '/^CRITICAL: /d' "$E2E_TMP/game.err" # the disk driver says where it writes
check "lines on stderr" "$(wc -l <"$E2E_TMP/game.err")" 1
grep -qE "^brimvale: .*$want.*; the machine's face is not drawn\$" "$E2E_TMP/game.err" &&
    pass "$(cat "$E2E_TMP/game.err")" || fail "stderr does not name the library and its fault"
finish
