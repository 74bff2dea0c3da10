# The files that lie beside the program, named here once. The sounds go
# beside it on every system (and into the data folder on install); where the
# system has no face of its own for the reels (Windows, the web), DotGothic16
# goes too, from Debian's fonts-dotgothic16. app/ copies them beside the
# program and writes their list for the packaging (beside-the-program.txt).
set(BRIMVALE_SOUNDS "${PROJECT_SOURCE_DIR}/assets/coins.wav" "${PROJECT_SOURCE_DIR}/assets/in.wav"
    "${PROJECT_SOURCE_DIR}/assets/win.wav")
if(WIN32 OR EMSCRIPTEN)
    find_file(BRIMVALE_REEL_FACE DotGothic16-Regular.ttf PATHS /usr/share/fonts/truetype/dotgothic16 NO_DEFAULT_PATH
              NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endif()
# The version, for the scripts that pack the build (tools/windows, tools/web).
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/brimvale-version" CONTENT "${PROJECT_VERSION}\n")
