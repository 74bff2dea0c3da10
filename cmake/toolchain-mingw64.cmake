# Cross-build for 64-bit Windows with Debian's mingw-w64 (the -posix
# compilers, whose libstdc++ has std::thread). Libraries are looked for only
# under BRIMVALE_WINDOWS_PREFIX, where tools/windows builds them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-gcc-ranlib-posix CACHE FILEPATH "")

# Test programs run under Wine; the caller gives its WINEPREFIX and display.
find_program(BRIMVALE_WINE wine)
if(BRIMVALE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${BRIMVALE_WINE})
endif()

# Passed on to try_compile projects, which read the toolchain file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRIMVALE_WINDOWS_PREFIX)
if(NOT BRIMVALE_WINDOWS_PREFIX AND DEFINED ENV{BRIMVALE_WINDOWS_PREFIX})
    set(BRIMVALE_WINDOWS_PREFIX "$ENV{BRIMVALE_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${BRIMVALE_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the Windows libraries only, never the build machine's.
if(BRIMVALE_WINDOWS_PREFIX)
    set(ENV{PKG_CONFIG_LIBDIR} "${BRIMVALE_WINDOWS_PREFIX}/lib/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
