#!/usr/bin/env bash
# The same sources give the same zip wherever they are built: a copy of the
# tree in another folder, built by its own tools/TARGET with the libraries
# built afresh in another cache folder, packs the given zip byte for byte.
#   reproducible.sh windows|web SOURCE_DIR ZIP
# SOURCE_DATE_EPOCH, when set, dates the copy's zip as it dated ZIP.
set -euo pipefail
usage="usage: $0 windows|web SOURCE_DIR ZIP"
target=${1:?$usage}
src=$(realpath "${2:?$usage}")
zip=$(realpath "${3:?$usage}")
case $target in windows | web) ;; *) echo "$usage" >&2; exit 2 ;; esac
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$src" log -1 --format=%ct)}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/brimvale-elsewhere.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# The files git knows (changed ones as they are now), without its history.
mkdir "$tmp/tree"
git -C "$src" ls-files -z --cached --others --exclude-standard |
    (cd "$src" && tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$tmp/tree"

echo "reproducible: building the $target zip again in $tmp, the libraries too"
SOURCE_DATE_EPOCH=$epoch XDG_CACHE_HOME=$tmp/cache "$tmp/tree/tools/$target" >"$tmp/build.log" 2>&1 ||
    { tail -30 "$tmp/build.log" >&2; echo "FAIL: the second build failed" >&2; exit 1; }
again=$tmp/tree/build/$target/$(basename "$zip")
if cmp -s "$zip" "$again"; then
    echo "ok: the $target zip built in another folder, with libraries built in another cache, is the same ($(stat -c %s "$zip") bytes)"
else
    echo "FAIL: the $target zip differs when built elsewhere; its files:" >&2
    diff <(unzip -v "$zip" | awk 'length($7) == 8 && $7 ~ /^[0-9a-f]+$/ {print $7, $8}') \
        <(unzip -v "$again" | awk 'length($7) == 8 && $7 ~ /^[0-9a-f]+$/ {print $7, $8}') >&2 || true
    exit 1
fi
