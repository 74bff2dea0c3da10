#!/usr/bin/env bash
# The Debian package on this machine: lintian's verdict on it; then installs
# it with apt, checks that the desktop finds its menu entry and icon, starts
# the game from another folder and sees it open the sounds the package
# installed, then removes it again.
# Changes the system while it runs, so it is run by hand, as root, on a
# machine where brimvale is not installed. Usage: deb_test.sh path/to/brimvale_*.deb

# shellcheck disable=SC2015  # pass never fails, so "A && pass || fail" is an if
# shellcheck source-path=SCRIPTDIR source=e2e/installed.sh
source "$(dirname "$0")/e2e/installed.sh" deb

DEB=$(realpath "${1:?usage: $0 path/to/brimvale_VERSION_ARCH.deb}")
APP_ID=io.github.brimvale.Brimvale

if dpkg-query -W -f='${Status}' brimvale 2>/dev/null | grep -q "install ok installed"; then
    echo "brimvale is installed already; this test would remove it" >&2
    exit 2
fi

remove_package() {
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=600 brimvale \
        >"$E2E_TMP/remove.log" 2>&1 || cat "$E2E_TMP/remove.log" >&2
}
at_exit remove_package

check_lintian "$DEB"

DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "$DEB" \
    >"$E2E_TMP/install.log"
check "installed" "$(dpkg-query -W -f='${Status}' brimvale)" "install ok installed"
# A game's program is in /usr/games, on the PATH a user logs in with.
user_path=$(sed -n 's/^ENV_PATH[[:space:]]*PATH=//p' /etc/login.defs)
check "on a user's PATH ($user_path)" "$(PATH=$user_path command -v brimvale)" /usr/games/brimvale
check "licence" "$(sed -n 's/^License: //p' /usr/share/doc/brimvale/copyright | sort -u)" Expat

# Menu data: the entry where desktops look, valid, with its icon themed.
desktop=/usr/share/applications/$APP_ID.desktop
desktop-file-validate "$desktop" && pass "desktop-file-validate" || fail "desktop-file-validate"
appstreamcli validate --no-net "/usr/share/metainfo/$APP_ID.metainfo.xml" && pass "appstreamcli validate" ||
    fail "appstreamcli validate"
check "menu category" "$(sed -n 's/^Categories=//p' "$desktop" | tr ';' '\n' | grep -cx Game)" 1
for size in 32x32 48x48 64x64 128x128 256x256; do
    [ -s "/usr/share/icons/hicolor/$size/apps/brimvale.png" ] && pass "icon $size" || fail "icon $size missing"
done
# The page itself: man -w needs man-db, which a minimal system lacks.
page=/usr/share/man/man6/brimvale.6.gz
check "man page in the package" "$(dpkg -L brimvale | grep -cx "$page")" 1
check "man page installed" "$(zcat "$page" 2>/dev/null | head -n 1 | cut -d' ' -f1-3)" ".TH BRIMVALE 6"

start_x 1024 768
if start_installed /usr/games/brimvale; then
    check "WM_CLASS" "$(xprop -id "$WIN" -notype WM_CLASS)" \
        "WM_CLASS = \"brimvale\", \"$(sed -n 's/^StartupWMClass=//p' "$desktop")\""
    play_start_and_quit
fi
stop_installed

check "opened /usr/share/brimvale/coins.wav" "$(opened /usr/share/brimvale/coins.wav)" 1
check "alert sound opened" "$(grep -c 'bell' "$OPENAT" || true)" 0
finish
