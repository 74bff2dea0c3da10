# shellcheck shell=bash
# shellcheck disable=SC2154  # target, root and jobs are the caller's
# What tools/windows and tools/web share (sourced; the caller has
# `set -euo pipefail` and sets `target` (windows or web), `root` and `jobs`):
# their options, the libraries built once from Debian 12's sources into a
# cache, the version, and a zip that the same sources pack byte for byte.

die() { echo "$target: $*" >&2; exit 1; }

# shellcheck source=tools/lib/debian-sources.sh
. "$root/tools/lib/debian-sources.sh"

# cross_options ALLOWED... -- ARGS...: each ARG must be one of ALLOWED;
# `--name` sets option_name=1 (all start at 0). The callers read them
# through `option NAME`.
cross_options() {
    local allowed=() a
    while [ "$1" != -- ]; do allowed+=("$1"); shift; done
    shift
    for a in "${allowed[@]}"; do declare -g "option_${a#--}=0"; done
    for a in "$@"; do
        [[ " ${allowed[*]} " == *" $a "* ]] || { echo "usage: $0 [${allowed[*]}]" >&2; exit 2; }
        declare -g "option_${a#--}=1"
    done
}

option() { local v=option_$1; [ "${!v}" = 1 ]; }  # option NAME: was --NAME given?

# cross_libraries TOOLS [FILE...]: sets `prefix` to the libraries built by
# packaging/build-deps.sh for $target, building them first where the cache
# has none. The key names the sources' versions and hashes TOOLS (the
# compilers' versions) and every file the build reads: the recipe, the
# sources' fetching and the FILEs (a toolchain, say).
#   ${XDG_CACHE_HOME:-~/.cache}/brimvale/$target-deps/KEY
cross_libraries() {
    local tools=$1 recipe=$root/packaging/build-deps.sh
    shift
    local sources=() binary name version hash key cache work started
    for binary in libsdl2-dev libfreetype-dev libsdl2-ttf-dev libsdl2-image-dev googletest; do
        read -r name version < <(source_of "$binary")
        sources+=("$name=$version")
    done
    hash=$( { cat "$recipe" "$root/tools/lib/debian-sources.sh" "$@"; echo "$tools"; } | sha256sum | cut -c1-12)
    key=$(sources_key "$hash" "${sources[@]}")
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/brimvale/$target-deps
    prefix=$cache/$key

    mkdir -p "$cache"
    exec 9>"$cache/$key.lock"
    flock 9  # one build of a key at a time; the others then find it made
    if [ -f "$prefix/.complete" ]; then
        echo "$target: libraries from $prefix"
    else
        echo "$target: building the libraries into $prefix"
        started=$SECONDS
        work=$cache/$key.fetch.$$
        rm -rf "$work"
        trap 'rm -rf "$work"' EXIT
        fetch_sources "$work" "${sources[@]}"
        # Built in place, as its pkg-config files name it; the stamp marks it whole.
        trap 'rm -rf "$work" "$prefix"' EXIT
        "$recipe" "$target" "$work/src" "$prefix" "$jobs" "$@"
        printf '%s\n' "${sources[@]}" "$tools" >"$prefix/.complete"
        rm -rf "$work"
        trap - EXIT
        echo "$target: libraries built in $((SECONDS - started)) s"
    fi
    exec 9>&-
}

# The version, as the configured build in BUILD has it from CMakeLists.txt.
cross_version() {  # cross_version BUILD
    [ -s "$1/brimvale-version" ] || die "no version in $1 (not configured?)"
    cat "$1/brimvale-version"
}

# cross_zip FOLDER ZIP: packs FOLDER (its name the zip's top folder) with
# every file dated by SOURCE_DATE_EPOCH, or else the last commit, in a fixed
# order, so that the same sources give the same zip.
cross_zip() {
    local folder=$1 zip=$2 epoch
    epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)}
    rm -f "$zip"
    (cd "$(dirname "$folder")" && TZ=UTC find "$(basename "$folder")" -exec touch -h -d @"$epoch" {} + &&
        find "$(basename "$folder")" -type f | LC_ALL=C sort | zip -q -X -9 "$zip" -@)
    echo "$target: $zip ($(stat -c %s "$zip") bytes)"
}

# cross_reproducible ZIP: builds the zip again from a copy of the tree in
# another folder, with the libraries built afresh in another cache, and
# compares the two.
cross_reproducible() {
    local epoch
    epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)}
    SOURCE_DATE_EPOCH=$epoch BRIMVALE_JOBS=$jobs bash "$root/tests/reproducible.sh" "$target" "$root" "$1"
}
