#!/usr/bin/env bash
# The install: a staged install (DESTDIR) holds every file in its place and
# passes the desktop's validators, and packed as Debian's package it passes
# lintian; then a build for a scratch prefix,
# installed there and started from another folder, plays the sounds it
# installed and names its window as its desktop entry expects.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR

# shellcheck disable=SC2015  # pass never fails, so "A && pass || fail" is an if
# shellcheck source-path=SCRIPTDIR source=e2e/installed.sh
source "$(dirname "$0")/e2e/installed.sh" install

SRC=$(realpath "${1:?usage: $0 SOURCE_DIR BUILD_DIR}")
BUILD=$(realpath "${2:?usage: $0 SOURCE_DIR BUILD_DIR}")
APP_ID=io.github.brimvale.Brimvale

# --- Staged install of the tested build --------------------------------------
STAGE=$E2E_TMP/stage
DESTDIR=$STAGE cmake --install "$BUILD" --prefix /usr >"$E2E_TMP/install.log"
expected=(
    usr/games/brimvale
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
    usr/share/man/man6/brimvale.6.gz
    usr/share/doc/brimvale/copyright
    usr/share/doc/brimvale/changelog.gz
)
check "files installed" "$(cd "$STAGE" && find . -type f | sed 's|^\./||' | sort)" \
    "$(printf '%s\n' "${expected[@]}" | sort)"
[ -x "$STAGE/usr/games/brimvale" ] && pass "program is executable" || fail "program is not executable"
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

# The licence, as each place that tells it gives it.
check "licence file" "$(sed -n 's/^License: //p' "$STAGE/usr/share/doc/brimvale/copyright" | sort -u)" Expat
check "project_license" "$(sed -n 's|.*<project_license>\(.*\)</project_license>.*|\1|p' \
    "$STAGE/usr/share/metainfo/$APP_ID.metainfo.xml")" MIT
zgrep -q 'MIT licence' "$STAGE/usr/share/man/man6/brimvale.6.gz" && pass "man page names the licence" ||
    fail "man page does not name the licence"
# The last paragraph's text, unfolded, against LICENSE past its copyright line.
licence_text() { awk '/^License: /{ n = NR } { l[NR] = $0 } END { for (i = n + 1; i <= NR; i++) print l[i] }' "$1" |
    sed 's/^ //; s/^\.$//'; }
cmp -s <(sed -n '5,$p' "$SRC/LICENSE") <(licence_text "$STAGE/usr/share/doc/brimvale/copyright") &&
    pass "copyright holds LICENSE's text" || fail "copyright does not hold LICENSE's text"
# No placeholder addresses: there is no home page or maintainer address yet.
placeholders=$(grep -rlE 'example\.(org|com|net)|https?://[^ "<]*github\.io' "$STAGE" || true)
check "files with placeholder addresses" "$placeholders" ""

page=$STAGE/usr/share/man/man6/brimvale.6.gz
check "man page warnings" "$(zcat "$page" | groff -man -ww -z 2>&1)" ""
zgrep -q '@' "$page" && fail "man page has an unfilled @VARIABLE@" || pass "man page filled in"
# Compressed as Debian's own (gzip -9n): no file name and no time in the
# header, so the same page gives the same bytes.
for gz in usr/share/man/man6/brimvale.6.gz usr/share/doc/brimvale/changelog.gz; do
    check "$gz: gzip header" "$(od -An -tx1 -N10 "$STAGE/$gz" | tr -d ' ')" 1f8b0800000000000203
done

# The same install as CPack packs it for Debian, under /usr, as lintian sees it.
(cd "$BUILD" && cpack -G DEB -D CPACK_PACKAGING_INSTALL_PREFIX=/usr -B "$E2E_TMP/deb") >"$E2E_TMP/cpack.log" 2>&1 ||
    { cat "$E2E_TMP/cpack.log" >&2; fail "cpack"; }
check_lintian "$(ls "$E2E_TMP"/deb/brimvale_*.deb)"

# --- A build for a scratch prefix, installed and run -------------------------
# The data folder is baked into the program, so it takes a build of its own.
PREFIX=$E2E_TMP/prefix
cmake -S "$SRC" -B "$E2E_TMP/build" -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBRIMVALE_TESTS=OFF >"$E2E_TMP/configure.log"
cmake --build "$E2E_TMP/build" -j "$(nproc)" >"$E2E_TMP/build.log"
cmake --install "$E2E_TMP/build" >>"$E2E_TMP/install.log"

start_x 1024 768
# An empty folder elsewhere, and nothing beside the program but itself.
if start_installed "$PREFIX/games/brimvale"; then
    check "WM_CLASS matches StartupWMClass" "$(xprop -id "$WIN" -notype WM_CLASS)" \
        "WM_CLASS = \"$(field StartupWMClass)\", \"$(field StartupWMClass)\""
    play_start_and_quit
fi
stop_installed

# Not found in the working folder nor beside the program, found installed.
check "opened $PREFIX/share/brimvale/coins.wav" "$(opened "$PREFIX/share/brimvale/coins.wav")" 1
check "opened coins.wav elsewhere" "$(grep 'coins\.wav' "$OPENAT" | grep -v ENOENT | grep -vc "$PREFIX/share/brimvale/" || true)" 0
check "alert sound opened" "$(grep -c 'bell' "$OPENAT" || true)" 0
finish
