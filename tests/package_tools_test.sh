#!/usr/bin/env bash
# What tools/install-deps installs is enough on a fresh machine:
# - every program the Debian package's commands (docs/packaging.md) and
#   CPack's Debian generator call comes from a package of its full set;
# - every library the game's build asks pkg-config for comes from a package
#   of its set for playing (tools/play), which builds nothing else;
# each listed, or brought by a listed one, or essential. Reads the local
# package lists only.
# Usage: package_tools_test.sh SOURCE_DIR
set -euo pipefail
SOURCE_DIR=${1:?usage: $0 source-dir}
# cmake and cpack run the build and the generator; CPackDeb calls file,
# readelf, dpkg-shlibdeps and dpkg.
TOOLS=(cmake cpack c++ make file readelf dpkg-shlibdeps dpkg)
# The modules the build looks for: pkg_check_modules(NAME REQUIRED IMPORTED_TARGET MODULE).
mapfile -t MODULES < <(sed -n 's/^ *pkg_check_modules([A-Z0-9_]* REQUIRED IMPORTED_TARGET \([^ )]*\)).*/\1/p' \
    "$SOURCE_DIR/CMakeLists.txt")

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# covered SET WHAT FILE: FILE's package is in the set, brought by it, or essential.
covered() {
    local set=$1 what=$2 file=$3 owner package listed brought
    mapfile -t listed < <("$SOURCE_DIR/tools/install-deps" --list "$set")
    [ ${#listed[@]} -gt 0 ] || { fail "no packages read from tools/install-deps --list $set"; return; }
    # What the listed packages bring with them, by their dependencies.
    brought=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
        --no-replaces --no-enhances "${listed[@]}" 2>/dev/null | sed -n 's/^\([a-z0-9][^ :<]*\).*/\1/p' | sort -u)
    owner=$(dpkg -S "$(realpath "$file")" 2>/dev/null || dpkg -S "$file" 2>/dev/null) || owner=
    package=${owner%%:*}
    if [ -z "$package" ]; then
        fail "$what ($file) belongs to no package"
    elif printf '%s\n' "${listed[@]}" | grep -qx "$package"; then
        echo "ok: $what from $package, listed"
    elif grep -qx "$package" <<<"$brought"; then
        echo "ok: $what from $package, which a listed package brings"
    elif [ "$(dpkg-query -W -f='${Essential}' "$package")" == yes ]; then
        echo "ok: $what from $package, essential"
    else
        fail "$what comes from $package, which tools/install-deps ${set:-(all)} neither lists nor brings"
    fi
}

for tool in "${TOOLS[@]}"; do
    if path=$(command -v "$tool"); then covered "" "$tool" "$path"; else fail "$tool is not installed here"; fi
done
[ ${#MODULES[@]} -gt 0 ] || fail "no pkg-config modules read from CMakeLists.txt"
for module in "${MODULES[@]}"; do
    if pc=$(pkg-config --path "$module" 2>/dev/null); then covered --play "pkg-config's $module" "$pc"
    else fail "pkg-config finds no $module here"; fi
done
exit $((failures > 0))
