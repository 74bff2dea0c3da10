#!/usr/bin/env bash
# The README's package commands on a fresh machine: every program they and
# CPack's Debian generator call must come from a package that
# tools/install-deps installs, or from one that those bring, or from an
# essential one. Reads the local package lists only.
# Usage: package_tools_test.sh SOURCE_DIR
set -euo pipefail
SOURCE_DIR=${1:?usage: $0 source-dir}
# cmake and cpack run the build and the generator; CPackDeb calls file,
# readelf, dpkg-shlibdeps and dpkg.
TOOLS=(cmake cpack c++ make file readelf dpkg-shlibdeps dpkg)

mapfile -t listed < <("$SOURCE_DIR/tools/install-deps" --list)
[ ${#listed[@]} -gt 0 ] || { echo "FAIL: no packages read from tools/install-deps" >&2; exit 1; }
# What the listed packages bring with them, by their dependencies.
brought=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances "${listed[@]}" 2>/dev/null | sed -n 's/^\([a-z0-9][^ :<]*\).*/\1/p' | sort -u)

failures=0
for tool in "${TOOLS[@]}"; do
    path=$(command -v "$tool") || { echo "FAIL: $tool is not installed here" >&2; failures=$((failures + 1)); continue; }
    owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null) || owner=
    package=${owner%%:*}
    if [ -z "$package" ]; then
        echo "FAIL: $tool ($path) belongs to no package" >&2
        failures=$((failures + 1))
    elif printf '%s\n' "${listed[@]}" | grep -qx "$package"; then
        echo "ok: $tool from $package, listed"
    elif grep -qx "$package" <<<"$brought"; then
        echo "ok: $tool from $package, which a listed package brings"
    elif [ "$(dpkg-query -W -f='${Essential}' "$package")" == yes ]; then
        echo "ok: $tool from $package, essential"
    else
        echo "FAIL: $tool comes from $package, which tools/install-deps neither lists nor brings" >&2
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
