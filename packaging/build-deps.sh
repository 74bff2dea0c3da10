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

flags=$prefix_maps
case $target in
windows)
    [ -n "$toolchain" ] || { echo "build-deps: windows needs the toolchain file" >&2; exit 1; }
    cmake_for=(cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBRIMVALE_WINDOWS_PREFIX="$prefix"
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF) ;;
web)
    cmake_for=(emcmake cmake -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix")
    # The libraries the program links travel as LLVM bitcode, so that the
    # program's link optimises them with the game's code and drops what
    # neither calls (GoogleTest's, for the tests, need not).
    flags+=" -flto" ;;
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

configure() {  # configure NAME SOURCE-DIR [--no-lto] CMAKE-OPTIONS...
    local name=$1 dir=$2 own=$flags
    shift 2
    if [ "${1:-}" = --no-lto ]; then own=$prefix_maps; shift; fi
    echo "== $name"
    "${cmake_for[@]}" -S "$dir" -B "$work/$name" -G "Unix Makefiles" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_C_FLAGS="$own" -DCMAKE_CXX_FLAGS="$own" "$@" >"$work/$name.log" 2>&1 ||
        { tail -30 "$work/$name.log" >&2; exit 1; }
}

compile_install() {  # compile_install NAME: builds what configure set up, into the prefix
    cmake --build "$work/$1" -j "$jobs" >>"$work/$1.log" 2>&1 || { tail -30 "$work/$1.log" >&2; exit 1; }
    cmake --install "$work/$1" >>"$work/$1.log" 2>&1 || { tail -30 "$work/$1.log" >&2; exit 1; }
}

build() {  # build NAME SOURCE-DIR [--no-lto] CMAKE-OPTIONS...
    configure "$@"
    compile_install "$1"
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

configure freetype "$(tree freetype)" -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
if [ "$target" = web ]; then
    # Only the modules the page's faces need: TrueType outlines with their own
    # hinting (every face travels with its instructions, so the auto-hinter is
    # never asked for), the SFNT tables and the anti-aliased renderer. FreeType
    # reads the list from its configuration's ftmodule.h, and its build looks in
    # its own include folder before the sources'; the other modules' code is
    # then never referred to, and is left out of the program. (Windows draws
    # the system's own faces, collections and embedded bitmaps among them.)
    mkdir -p "$work/freetype/include/freetype/config"
    cat >"$work/freetype/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
    # Nor what only other kinds of face use: compressed (WOFF, PCF's gzip and
    # LZW) and Mac resource-fork faces, glyphs fed from outside, variations,
    # embedded bitmaps, colour and SVG glyphs, BDF properties, PostScript glyph
    # names. The faces are plain static TrueType with none of those tables, and
    # draw as before (the text suites under Node hold their pixels).
    options=$work/freetype/include/freetype/config/ftoption.h
    for option in FT_CONFIG_OPTION_USE_LZW FT_CONFIG_OPTION_USE_ZLIB FT_CONFIG_OPTION_MAC_FONTS \
        FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK FT_CONFIG_OPTION_INCREMENTAL FT_CONFIG_OPTION_SVG \
        FT_CONFIG_OPTION_POSTSCRIPT_NAMES FT_CONFIG_OPTION_ADOBE_GLYPH_LIST TT_CONFIG_OPTION_EMBEDDED_BITMAPS \
        TT_CONFIG_OPTION_COLOR_LAYERS TT_CONFIG_OPTION_POSTSCRIPT_NAMES TT_CONFIG_OPTION_GX_VAR_SUPPORT \
        TT_CONFIG_OPTION_BDF; do
        grep -q "^#define $option\$" "$options" || { echo "build-deps: no $option in FreeType's options" >&2; exit 1; }
        sed -i "s/^#define $option\$/#undef $option/" "$options"
    done
fi
compile_install freetype

build sdl2_ttf "$(tree libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF

# JPEG and PNG through the stb decoder inside SDL_image: no libjpeg, no libpng.
image_off=()
for f in AVIF GIF JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do image_off+=("-DSDL2IMAGE_$f=OFF"); done
build sdl2_image "$(tree libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_PNG_SAVE=OFF \
    "${image[@]}" "${image_off[@]}"

build googletest "$(tree googletest)" --no-lto -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON "${gtest[@]}"

rm -rf "$work"
