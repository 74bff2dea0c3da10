#!/usr/bin/env bash
# Puts into the zip's folder every licence its contents need:
#   licences.sh SOURCE-ROOT LIBRARY-PREFIX STAGE
set -euo pipefail
root=$1 prefix=$2 stage=$3
out=$stage/licences
mkdir -p "$out"
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }  # readable in Notepad

if [ -f "$root/LICENSE" ]; then
    crlf "$root/LICENSE" "$stage/LICENSE.txt"
else
    echo "licences: WARNING: no LICENSE at the top of the source tree: the zip lacks the game's own licence" >&2
fi
# Linked into brimvale.exe.
for lib in SDL2 SDL2_ttf SDL2_image freetype; do
    mkdir -p "$out/$lib"
    for f in "$prefix/share/licences/$lib"/*; do
        base=$(basename "$f")
        crlf "$f" "$out/$lib/${base%.*}.txt"
    done
done
# The C and C++ run-time of mingw-w64 and GCC, linked in statically.
mkdir -p "$out/mingw-w64" "$out/gcc"
crlf /usr/share/doc/mingw-w64-x86-64-dev/copyright "$out/mingw-w64/copyright.txt"
crlf /usr/share/doc/gcc-mingw-w64-base/copyright "$out/gcc/copyright.txt"
crlf /usr/share/common-licenses/GPL-3 "$out/gcc/GPL-3.txt"
# The reel font, shipped beside the program as it stands.
mkdir -p "$out/unifont"
zcat -f /usr/share/doc/fonts-unifont/copyright >"$out/unifont/copyright"
crlf "$out/unifont/copyright" "$out/unifont/copyright.txt"
rm "$out/unifont/copyright"
crlf /usr/share/common-licenses/GPL-2 "$out/unifont/GPL-2.txt"
