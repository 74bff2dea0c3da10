#!/usr/bin/env bash
# Puts into the page's folder every licence its contents need:
#   licences.sh SOURCE-ROOT LIBRARY-PREFIX STAGE
set -euo pipefail
root=$1 prefix=$2 stage=$3
out=$stage/licences
mkdir -p "$out"

cp "$root/LICENSE" "$stage/LICENSE.txt"
# Built into brimvale.wasm.
for lib in SDL2 SDL2_ttf SDL2_image freetype; do
    mkdir -p "$out/$lib"
    cp "$prefix/share/licences/$lib"/* "$out/$lib/"
done
# Emscripten's C and C++ run-time (musl, libc++, libc++abi) and its
# JavaScript glue, built into brimvale.js and .wasm.
mkdir -p "$out/emscripten"
cp /usr/share/doc/emscripten/copyright "$out/emscripten/copyright"
# The faces beside the page, as Debian ships them: its copyright files hold
# the whole of the OFL.
mkdir -p "$out/DotGothic16" "$out/BrimvaleSans"
cp /usr/share/doc/fonts-dotgothic16/copyright "$out/DotGothic16/copyright"
cp /usr/share/doc/fonts-liberation2/copyright "$out/BrimvaleSans/copyright"
for f in "$out/DotGothic16/copyright" "$out/BrimvaleSans/copyright"; do
    grep -qi "open font license\|^License: OFL" "$f" || { echo "licences: no OFL text in $f" >&2; exit 1; }
done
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
} >"$stage/licences/README.txt"
