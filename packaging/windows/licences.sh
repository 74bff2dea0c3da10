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
# The reel font, shipped beside the program as it stands, with its licence:
# Debian's copyright file, which holds the whole of the OFL.
mkdir -p "$out/DotGothic16"
crlf /usr/share/doc/fonts-dotgothic16/copyright "$out/DotGothic16/copyright.txt"
# The OFL alone, as the font's authors give it.
awk '/^License: OFL-1.1/ {on = 1; next} on && /^[^ ]/ {exit} on {sub(/^ /, ""); if ($0 == ".") $0 = ""; print}' \
    /usr/share/doc/fonts-dotgothic16/copyright >"$out/DotGothic16/OFL"
grep -q "SIL OPEN FONT LICENSE\|Open Font License" "$out/DotGothic16/OFL" || { echo "licences: no OFL text in fonts-dotgothic16's copyright" >&2; exit 1; }
{ echo "Copyright 2020 The DotGothic16 Project Authors (https://github.com/fontworks-fonts/DotGothic16/)"; echo; echo "SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007"; echo; cat "$out/DotGothic16/OFL"; } >"$out/DotGothic16/OFL.tmp"
crlf "$out/DotGothic16/OFL.tmp" "$out/DotGothic16/OFL.txt"
rm "$out/DotGothic16/OFL" "$out/DotGothic16/OFL.tmp"
