#!/usr/bin/env bash
# The install: a staged install (DESTDIR) holds every file in its place and
# passes the desktop's validators; then a build for a scratch prefix,
# installed there and started from another folder, plays the sounds it
# installed and names its window as its desktop entry expects.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

SRC=$(realpath "${1:?usage: $0 SOURCE_DIR BUILD_DIR}")
BUILD=$(realpath "${2:?usage: $0 SOURCE_DIR BUILD_DIR}")
APP_ID=io.github.brimvale.Brimvale
TMP=$(mktemp -d "${TMPDIR:-/tmp}/brimvale-install.XXXXXX")
XVFB_PID=
GAME_PID=
FAILURES=0

cleanup() {
    set +e
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$TMP"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    FAILURES=$((FAILURES + 1))
}
pass() { echo "ok: $*"; }
check() {
    if [ "$2" == "$3" ]; then pass "$1: $2"; else fail "$1: got '$2', want '$3'"; fi
}

# --- Staged install of the tested build --------------------------------------
STAGE=$TMP/stage
DESTDIR=$STAGE cmake --install "$BUILD" --prefix /usr >"$TMP/install.log"
expected=(
    usr/bin/brimvale
    usr/share/brimvale/coins.wav
    usr/share/brimvale/in.wav
    usr/share/brimvale/win.wav
    "usr/share/applications/$APP_ID.desktop"
    "usr/share/metainfo/$APP_ID.metainfo.xml"
    usr/share/icons/hicolor/32x32/apps/brimvale.png
    usr/share/icons/hicolor/48x48/apps/brimvale.png
    usr/share/icons/hicolor/64x64/apps/brimvale.png
    usr/share/icons/hicolor/128x128/apps/brimvale.png
    usr/share/icons/hicolor/256x256/apps/brimvale.png
    usr/share/icons/hicolor/scalable/apps/brimvale.svg
    usr/share/man/man6/brimvale.6
)
check "files installed" "$(cd "$STAGE" && find . -type f | sed 's|^\./||' | sort)" \
    "$(printf '%s\n' "${expected[@]}" | sort)"
[ -x "$STAGE/usr/bin/brimvale" ] && pass "program is executable" || fail "program is not executable"
for sound in coins in win; do
    cmp -s "$SRC/assets/$sound.wav" "$STAGE/usr/share/brimvale/$sound.wav" && pass "$sound.wav as shipped" ||
        fail "$sound.wav differs from assets/"
done
for size in 32 48 64 128 256; do
    check "icon ${size}" "$(identify -format '%m %wx%h' "$STAGE/usr/share/icons/hicolor/${size}x${size}/apps/brimvale.png")" \
        "PNG ${size}x${size}"
done

desktop=$STAGE/usr/share/applications/$APP_ID.desktop
desktop-file-validate "$desktop" && pass "desktop-file-validate" || fail "desktop-file-validate"
appstreamcli validate --no-net "$STAGE/usr/share/metainfo/$APP_ID.metainfo.xml" && pass "appstreamcli validate" ||
    fail "appstreamcli validate"
field() { sed -n "s/^$1=//p" "$desktop"; }
check "Exec" "$(field Exec)" brimvale
check "Icon" "$(field Icon)" brimvale
check "StartupWMClass" "$(field StartupWMClass)" brimvale
check "launchable" "$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' \
    "$STAGE/usr/share/metainfo/$APP_ID.metainfo.xml")" "$APP_ID.desktop"

page=$STAGE/usr/share/man/man6/brimvale.6
check "man page warnings" "$(groff -man -ww -z "$page" 2>&1)" ""
grep -q '@' "$page" && fail "man page has an unfilled @VARIABLE@" || pass "man page filled in"

# --- A build for a scratch prefix, installed and run -------------------------
# The data folder is baked into the program, so it takes a build of its own.
PREFIX=$TMP/prefix
cmake -S "$SRC" -B "$TMP/build" -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBRIMVALE_TESTS=OFF >"$TMP/configure.log"
cmake --build "$TMP/build" --target brimvale -j "$(nproc)" >"$TMP/build.log"
cmake --install "$TMP/build" >>"$TMP/install.log"

fifo=$TMP/displayfd
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" 2>"$TMP/xvfb.err" &
XVFB_PID=$!
read -r -t 10 display <"$fifo" || { cat "$TMP/xvfb.err" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

# An empty folder elsewhere, and nothing beside the program but itself.
mkdir "$TMP/elsewhere"
(cd "$TMP/elsewhere" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$TMP/out.raw" \
    strace -f -qq -e trace=openat -o "$TMP/openat.log" "$PREFIX/bin/brimvale" 2>"$TMP/game.err") &
GAME_PID=$!
WIN=
for _ in $(seq 1500); do
    WIN=$(xdotool search --onlyvisible --class '^brimvale$' 2>/dev/null | head -n 1) || true
    [ -n "$WIN" ] && break
    sleep 0.01
done
if [ -z "$WIN" ]; then
    fail "no brimvale window within 15 s"
else
    check "WM_CLASS matches StartupWMClass" "$(xprop -id "$WIN" -notype WM_CLASS)" \
        "WM_CLASS = \"$(field StartupWMClass)\", \"$(field StartupWMClass)\""
    xdotool windowfocus --sync "$WIN"
    xdotool key space  # START: "coins.wav"
    for _ in $(seq 100); do
        grep -q 'coins\.wav' "$TMP/openat.log" && break
        sleep 0.05
    done
    sleep 0.3
    xdotool key Escape
    for _ in $(seq 100); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
fi
kill "$GAME_PID" 2>/dev/null || true
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=

# Not found in the working folder nor beside the program, found installed.
opened() { grep -F "\"$1\"" "$TMP/openat.log" | grep -v ENOENT | grep -c ' = [0-9]' || true; }
check "opened $PREFIX/share/brimvale/coins.wav" "$(opened "$PREFIX/share/brimvale/coins.wav")" 1
check "opened coins.wav elsewhere" "$(grep 'coins\.wav' "$TMP/openat.log" | grep -v ENOENT | grep -vc "$PREFIX/share/brimvale/" || true)" 0
check "alert sound opened" "$(grep -c 'bell' "$TMP/openat.log" || true)" 0

if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES check(s) failed" >&2
    sed 's/^/game stderr: /' "$TMP/game.err" >&2
    exit 1
fi
