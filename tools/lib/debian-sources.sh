# shellcheck shell=bash
# Fetching Debian 12's sources of the libraries a cross-build links, for
# tools/windows and tools/web (sourced; the caller has `set -euo pipefail`
# and a die() that prints and exits).

# The source package and version behind a binary package: the installed
# one, else the one apt would install.
source_of() {
    local line
    if dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q "install ok installed"; then
        line=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$1")
    else
        line=$(apt-cache show --no-all-versions "$1" 2>/dev/null |
            awk '/^Package:/{p=$2} /^Version:/{v=$2} /^Source:/{p=$2; if ($3 ~ /^\(/) {s=$3; gsub(/[()]/,"",s)}}
                 END {print p, (s ? s : v)}')
    fi
    [[ $line =~ ^[a-z0-9.+-]+\ [0-9][A-Za-z0-9.+:~-]*$ ]] || die "no version of $1"
    echo "$line"
}

# The cache key of a set of sources ("name=version" each) and a hash.
sources_key() {  # sources_key HASH SOURCE...
    local hash=$1 key
    shift
    key=$(printf '%s\n' "$@" | sed 's/^lib//; s/=/-/' | tr '\n' '_')$hash
    key=${key//+/.}
    echo "${key//:/.}"
}

# Downloads and unpacks the sources into WORK/src, each tree as dpkg-source
# makes it (checked against the signed index, patched as Debian builds it).
fetch_sources() {  # fetch_sources WORK SOURCE...
    local work=$1 mirror security keyring=/usr/share/keyrings/debian-archive-keyring.gpg dsc
    shift
    mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
    # apt on a private list of Debian 12's source indexes, on the mirrors this
    # machine's apt already uses; the system's own lists stay as they are.
    # shellcheck disable=SC2016  # apt's own $(FIELD), not the shell's
    mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' 2>/dev/null |
        grep -v -- -security | grep -m1 -E '/debian/?$' || true)
    # shellcheck disable=SC2016
    security=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' 2>/dev/null |
        grep -m1 -E 'debian-security/?$' || true)
    mirror=${mirror:-http://deb.debian.org/debian/}
    security=${security:-http://deb.debian.org/debian-security/}
    {
        echo "deb-src [signed-by=$keyring] ${mirror%/} bookworm main"
        echo "deb-src [signed-by=$keyring] ${mirror%/} bookworm-updates main"
        echo "deb-src [signed-by=$keyring] ${security%/} bookworm-security main"
    } >"$work/sources.list"
    local apt_private=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache")
    apt-get "${apt_private[@]}" -q update >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; die "apt-get update failed"; }
    (cd "$work/src" && apt-get "${apt_private[@]}" -q source --download-only "$@") >"$work/source.log" 2>&1 ||
        { cat "$work/source.log" >&2; die "apt-get source failed"; }
    for dsc in "$work"/src/*.dsc; do
        (cd "$work/src" && dpkg-source -x "$dsc") >>"$work/source.log" 2>&1 || { cat "$work/source.log" >&2; die "dpkg-source failed"; }
    done
}
