# The web build, with Debian's Emscripten (emcmake) against the libraries
# tools/web builds into BRIMVALE_WEB_PREFIX.
if(NOT BRIMVALE_WEB_PREFIX AND DEFINED ENV{BRIMVALE_WEB_PREFIX})
    set(BRIMVALE_WEB_PREFIX "$ENV{BRIMVALE_WEB_PREFIX}")
endif()
# Before the sysroot, whose own SDL2 would fetch a port.
list(PREPEND CMAKE_FIND_ROOT_PATH "${BRIMVALE_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${BRIMVALE_WEB_PREFIX}")

# A new prefix (new versions or recipe) is looked in afresh.
foreach(package SDL2 SDL2_ttf SDL2_image GTest)
    if(DEFINED CACHE{${package}_DIR} AND NOT "${${package}_DIR}" MATCHES "^${BRIMVALE_WEB_PREFIX}/")
        unset(${package}_DIR CACHE)
    endif()
endforeach()
include("${PROJECT_SOURCE_DIR}/cmake/static_sdl_libraries.cmake")

# The faces that travel with the page (Debian's fonts-dotgothic16 and
# fonts-liberation2, under the OFL).
find_file(BRIMVALE_REEL_FACE DotGothic16-Regular.ttf PATHS /usr/share/fonts/truetype/dotgothic16 NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(BRIMVALE_SANS_FACES LiberationSans-Regular.ttf PATHS /usr/share/fonts/truetype/liberation2 NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(BRIMVALE_WEB_FACES "${BRIMVALE_SANS_FACES}/LiberationSans-Regular.ttf"
    "${BRIMVALE_SANS_FACES}/LiberationSans-Bold.ttf")
# DotGothic16 holds every Japanese character in 4.4 MB; the page takes its
# Latin ones only (37 kB). Its licence, the OFL with no reserved name, lets a
# subset keep the name; Liberation's reserves its name, so it goes whole.
find_program(BRIMVALE_PYFTSUBSET pyftsubset REQUIRED)

# The handlers throw and catch as on the desktop; waits yield to the browser.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH
                 "-sASYNCIFY_IMPORTS=['brimvale_wait','brimvale_error','brimvale_decode_picture']"
                 # SDL's audio resumes on the first gesture, and calls back (a file: the
                 # names begin with "$", which no shell or make would pass on).
                 "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/packaging/web/library-functions.json"
                 # Asyncify readies every function that might be on the way to a
                 # wait; the font, decoding, and blitting code never is, and runs
                 # faster and smaller as it stands. (The pictures' and painter's
                 # code is: the browser decodes a JPEG while the program sleeps.)
                 "-sASYNCIFY_REMOVE=@${PROJECT_SOURCE_DIR}/packaging/web/asyncify-remove.json")

# Linked for size (55 kB less than at -O3): the browser compiles each
# function as it is first called, on the page's own thread, and a smaller
# program is fetched and started sooner.
add_link_options(-Os)

# The test programs run under Node (whose own fetch cannot load a .wasm).
find_program(BRIMVALE_NODE NAMES node nodejs REQUIRED)

# brimvale_web_page(target [folder]): the program as brimvale.js and .wasm in
# FOLDER (build/web/page by default), started by the page beside it, which
# first fetches the sounds and faces it lists.
function(brimvale_web_page target)
    set(page "${CMAKE_BINARY_DIR}/page")
    if(ARGC GREATER 1)
        set(page "${ARGV1}")
    endif()
    set(shell "${PROJECT_SOURCE_DIR}/packaging/web")
    set_target_properties(${target} PROPERTIES OUTPUT_NAME brimvale SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${page}")
    target_link_options(${target} PRIVATE -sENVIRONMENT=web -sMODULARIZE -sEXPORT_NAME=Brimvale
                        -sFORCE_FILESYSTEM "--pre-js=${shell}/pre.js")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${shell}/pre.js" "${shell}/asyncify-remove.json"
                 "${shell}/library-functions.json")
    add_custom_command(OUTPUT "${page}/DotGothic16-Regular.ttf"
        COMMAND ${BRIMVALE_PYFTSUBSET} "${BRIMVALE_REEL_FACE}" --unicodes=U+0020-007E,U+00A0-00FF
                "--output-file=${page}/DotGothic16-Regular.ttf"
        DEPENDS "${BRIMVALE_REEL_FACE}" VERBATIM)
    target_sources(${target} PRIVATE "${page}/DotGothic16-Regular.ttf")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${shell}/index.html" ${BRIMVALE_WEB_FACES}
                "${PROJECT_SOURCE_DIR}/assets/icon-32.png" "${PROJECT_SOURCE_DIR}/assets/icons/brimvale-64.png"
                "${PROJECT_SOURCE_DIR}/assets/coins.wav" "${PROJECT_SOURCE_DIR}/assets/in.wav"
                "${PROJECT_SOURCE_DIR}/assets/win.wav" "${page}/"
        VERBATIM)
endfunction()
