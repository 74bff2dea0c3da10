#!/usr/bin/env bash
# Puts into the zip's folder every licence its contents need:
#   licences.sh windows|web SOURCE-ROOT LIBRARY-PREFIX STAGE
# The Windows zip's texts have CRLF line ends and a .txt name, so that
# Notepad reads them; the page's stand as they are.
set -euo pipefail
target=$1 root=$2 prefix=$3 stage=$4
out=$stage/licences
mkdir -p "$out"

put() {  # put FILE DEST (DEST without .txt; Windows adds it)
    if [ "$target" = windows ]; then
        sed 's/\r$//; s/$/\r/' "$1" >"$2.txt"
    else
        cp "$1" "$2"
    fi
}

if [ -f "$root/LICENSE" ]; then
    put "$root/LICENSE" "$stage/LICENSE"
    [ "$target" = windows ] || mv "$stage/LICENSE" "$stage/LICENSE.txt"
else
    echo "licences: no LICENSE at the top of the source tree: the zip would lack the game's own licence" >&2
    exit 1
fi
# Built into the program.
for lib in SDL2 SDL2_ttf SDL2_image freetype; do
    mkdir -p "$out/$lib"
    for f in "$prefix/share/licences/$lib"/*; do
        base=$(basename "$f")
        if [ "$target" = windows ]; then put "$f" "$out/$lib/${base%.*}"; else put "$f" "$out/$lib/$base"; fi
    done
done

# The reel face, beside the program on both: Debian's copyright file holds
# the whole of the OFL.
ofl_in() {  # ofl_in FILE: fails unless FILE holds the OFL
    grep -qi "open font license\|^License: OFL" "$1" || { echo "licences: no OFL text in $1" >&2; exit 1; }
}
ofl_in /usr/share/doc/fonts-dotgothic16/copyright
mkdir -p "$out/DotGothic16"
put /usr/share/doc/fonts-dotgothic16/copyright "$out/DotGothic16/copyright"

case $target in
windows)
    # The C and C++ run-time of mingw-w64 and GCC, linked in statically.
    mkdir -p "$out/mingw-w64" "$out/gcc"
    put /usr/share/doc/mingw-w64-x86-64-dev/copyright "$out/mingw-w64/copyright"
    put /usr/share/doc/gcc-mingw-w64-base/copyright "$out/gcc/copyright"
    put /usr/share/common-licenses/GPL-3 "$out/gcc/GPL-3"
    # The OFL alone, as the font's authors give it.
    ofl=$(mktemp)
    trap 'rm -f "$ofl"' EXIT
    {
        echo "Copyright 2020 The DotGothic16 Project Authors (https://github.com/fontworks-fonts/DotGothic16/)"
        echo
        echo "SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007"
        echo
        awk '/^License: OFL-1.1/ {on = 1; next} on && /^[^ ]/ {exit} on {sub(/^ /, ""); if ($0 == ".") $0 = ""; print}' \
            /usr/share/doc/fonts-dotgothic16/copyright
    } >"$ofl"
    grep -q "Permission is hereby granted" "$ofl" || { echo "licences: no OFL text in fonts-dotgothic16's copyright" >&2; exit 1; }
    put "$ofl" "$out/DotGothic16/OFL" ;;
web)
    # Emscripten's C and C++ run-time (musl, libc++, libc++abi) and its
    # JavaScript glue, built into brimvale.js and .wasm.
    mkdir -p "$out/emscripten" "$out/BrimvaleSans"
    put /usr/share/doc/emscripten/copyright "$out/emscripten/copyright"
    ofl_in /usr/share/doc/fonts-liberation2/copyright
    put /usr/share/doc/fonts-liberation2/copyright "$out/BrimvaleSans/copyright"
    {
        echo "What this folder holds, and under which licence:"
        echo
        echo "  index.html, brimvale.js, brimvale.wasm, *.wav, *.png   Brimvale, MIT (LICENSE.txt);"
        echo "      brimvale.js and .wasm hold SDL2, SDL2_ttf, SDL2_image (with stb_image), FreeType"
        echo "      and Emscripten's run-time, each under the licence in licences/"
        echo "  DotGothic16-Regular.ttf        SIL Open Font License 1.1 (licences/DotGothic16); its Latin"
        echo "      characters only, cut from Debian's fonts-dotgothic16 with fontTools' pyftsubset"
        echo "  BrimvaleSans-*.ttf             SIL Open Font License 1.1 (licences/BrimvaleSans): Liberation"
        echo "      Sans from Debian's fonts-liberation2, cut to its Latin characters with fontTools and so"
        echo "      renamed, as the licence asks of a modified version (its reserved names are Liberation"
        echo "      and Arimo)"
    } >"$out/README.txt" ;;
esac
