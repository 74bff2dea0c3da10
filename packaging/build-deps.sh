#!/usr/bin/env bash
# Builds the game's libraries for another system, static, from unpacked
# Debian sources, into one prefix:
#   build-deps.sh windows SOURCES PREFIX JOBS TOOLCHAIN
#   build-deps.sh web SOURCES PREFIX JOBS
# SOURCES holds the trees dpkg-source unpacked (libsdl2-2.26.5+dfsg, ...).
# Every feature the game does not use is off, so nothing else is needed.
# What differs between the systems is in the blocks under each target's name.
set -euo pipefail

target=$1 src=$2 prefix=$3 jobs=${4:-6} toolchain=${5:-}
work=$prefix.work
rm -rf "$work" "$prefix"
mkdir -p "$work"
# Libraries write their source files' names into the program (in messages
# and asserts): the folders this build happens to run in are mapped to fixed
# names, so the same sources give the same bytes wherever they are built.
# The last map that matches wins: the sources' folder, whose name begins
# with the prefix's, comes last.
prefix_maps="-ffile-prefix-map=$prefix=$target-deps -ffile-prefix-map=$work=$target-deps-build -ffile-prefix-map=$src=."

case $target in
windows)
    [ -n "$toolchain" ] || { echo "build-deps: windows needs the toolchain file" >&2; exit 1; }
    configure=(cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBRIMVALE_WINDOWS_PREFIX="$prefix"
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF) ;;
web)
    configure=(emcmake cmake -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix") ;;
*) echo "usage: $0 windows|web SOURCES PREFIX JOBS [TOOLCHAIN]" >&2; exit 2 ;;
esac

tree() {  # the one unpacked tree of a source package
    local dirs=("$src"/"$1"-[0-9]*/)
    if [ ${#dirs[@]} -ne 1 ] || [ ! -d "${dirs[0]}" ]; then echo "build-deps: no single $1 tree in $src" >&2; exit 1; fi
    echo "${dirs[0]%/}"
}

# The licence texts, kept with the libraries for the zip.
keep_licence() {  # keep_licence NAME FILE...
    mkdir -p "$prefix/share/licences/$1"
    local name=$1
    shift
    cp "$@" "$prefix/share/licences/$name/"
}

build() {  # build NAME SOURCE-DIR CMAKE-OPTIONS...
    local name=$1 dir=$2
    shift 2
    echo "== $name"
    "${configure[@]}" -S "$dir" -B "$work/$name" -G "Unix Makefiles" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_C_FLAGS="$prefix_maps" -DCMAKE_CXX_FLAGS="$prefix_maps" "$@" >"$work/$name.log" 2>&1 ||
        { tail -30 "$work/$name.log" >&2; exit 1; }
    cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log" >&2; exit 1; }
    cmake --install "$work/$name" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log" >&2; exit 1; }
}

keep_licence SDL2 "$(tree libsdl2)/LICENSE.txt" "$(tree libsdl2)/debian/copyright"
keep_licence freetype "$(tree freetype)/docs/FTL.TXT" "$(tree freetype)/LICENSE.TXT" "$(tree freetype)/debian/copyright"
keep_licence SDL2_ttf "$(tree libsdl2-ttf)/LICENSE.txt" "$(tree libsdl2-ttf)/debian/copyright"
keep_licence SDL2_image "$(tree libsdl2-image)/LICENSE.txt" "$(tree libsdl2-image)/debian/copyright"
# stb_image's own terms are the last comment of its header.
sed -n '/^This software is available under 2 licenses/,/^\*\//p' "$(tree libsdl2-image)/stb_image.h" \
    >"$prefix/share/licences/SDL2_image/stb_image-LICENSE.txt"
[ -s "$prefix/share/licences/SDL2_image/stb_image-LICENSE.txt" ] || { echo "build-deps: no stb_image licence" >&2; exit 1; }

sdl=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF)
image=()
gtest=()
case $target in
windows)
    image=(-DSDL2IMAGE_BACKEND_WIC=OFF)
    gtest=(-Dgtest_force_shared_crt=ON) ;;
web)
    # No threads: the game runs on the browser's one thread, and waits by
    # yielding to it. No joysticks, game controllers (and their table of
    # mappings), haptics or sensors, which the game does not read; no renderer
    # nor OpenGL ES, since it paints the window's own surface.
    sdl+=(-DSDL_PTHREADS=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF
        -DSDL_RENDER=OFF -DSDL_OPENGLES=OFF)
    gtest=(-Dgtest_disable_pthreads=ON) ;;
esac

build sdl2 "$(tree libsdl2)" "${sdl[@]}"

build freetype "$(tree freetype)" -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE

build sdl2_ttf "$(tree libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF

# JPEG and PNG through the stb decoder inside SDL_image: no libjpeg, no libpng.
image_off=()
for f in AVIF GIF JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do image_off+=("-DSDL2IMAGE_$f=OFF"); done
build sdl2_image "$(tree libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_PNG_SAVE=OFF \
    "${image[@]}" "${image_off[@]}"

build googletest "$(tree googletest)" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON "${gtest[@]}"

rm -rf "$work"
