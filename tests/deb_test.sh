#!/usr/bin/env bash
# The Debian package on this machine: installs it with apt, checks that the
# desktop finds its menu entry and icon, starts the game from another folder
# and sees it open the sounds the package installed, then removes it again.
# Changes the system while it runs, so it is run by hand, as root, on a
# machine where brimvale is not installed. Usage: deb_test.sh path/to/brimvale_*.deb
set -euo pipefail

DEB=$(realpath "${1:?usage: $0 path/to/brimvale_VERSION_ARCH.deb}")
APP_ID=io.github.brimvale.Brimvale
TMP=$(mktemp -d "${TMPDIR:-/tmp}/brimvale-deb.XXXXXX")
XVFB_PID=
GAME_PID=
FAILURES=0

if dpkg-query -W -f='${Status}' brimvale 2>/dev/null | grep -q "install ok installed"; then
    echo "brimvale is installed already; this test would remove it" >&2
    exit 2
fi

cleanup() {
    set +e
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q brimvale >"$TMP/remove.log" 2>&1 ||
        cat "$TMP/remove.log" >&2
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

DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$DEB" >"$TMP/install.log"
check "installed" "$(dpkg-query -W -f='${Status}' brimvale)" "install ok installed"
check "on the PATH" "$(command -v brimvale)" /usr/bin/brimvale

# Menu data: the entry where desktops look, valid, with its icon themed.
desktop=/usr/share/applications/$APP_ID.desktop
desktop-file-validate "$desktop" && pass "desktop-file-validate" || fail "desktop-file-validate"
appstreamcli validate --no-net "/usr/share/metainfo/$APP_ID.metainfo.xml" && pass "appstreamcli validate" ||
    fail "appstreamcli validate"
check "menu category" "$(sed -n 's/^Categories=//p' "$desktop" | tr ';' '\n' | grep -cx Game)" 1
for size in 32x32 48x48 64x64 128x128 256x256; do
    [ -s "/usr/share/icons/hicolor/$size/apps/brimvale.png" ] && pass "icon $size" || fail "icon $size missing"
done
man -w brimvale >/dev/null 2>&1 && pass "man brimvale" || fail "man page not found"

fifo=$TMP/displayfd
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" 2>"$TMP/xvfb.err" &
XVFB_PID=$!
read -r -t 10 display <"$fifo" || { cat "$TMP/xvfb.err" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

mkdir "$TMP/elsewhere"
(cd "$TMP/elsewhere" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$TMP/out.raw" \
    strace -f -qq -e trace=openat -o "$TMP/openat.log" brimvale 2>"$TMP/game.err") &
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
    check "WM_CLASS" "$(xprop -id "$WIN" -notype WM_CLASS)" \
        "WM_CLASS = \"brimvale\", \"$(sed -n 's/^StartupWMClass=//p' "$desktop")\""
    xdotool windowfocus --sync "$WIN"
    xdotool key space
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

check "opened /usr/share/brimvale/coins.wav" \
    "$(grep -F '"/usr/share/brimvale/coins.wav"' "$TMP/openat.log" | grep -v ENOENT | grep -c ' = [0-9]' || true)" 1
check "alert sound opened" "$(grep -c 'bell' "$TMP/openat.log" || true)" 0

if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES check(s) failed" >&2
    sed 's/^/game stderr: /' "$TMP/game.err" >&2
    exit 1
fi
