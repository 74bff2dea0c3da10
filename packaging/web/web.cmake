# The web build, with Debian's Emscripten (emcmake) against the libraries
# tools/web builds into BRIMVALE_WEB_PREFIX.
if(NOT BRIMVALE_WEB_PREFIX AND DEFINED ENV{BRIMVALE_WEB_PREFIX})
    set(BRIMVALE_WEB_PREFIX "$ENV{BRIMVALE_WEB_PREFIX}")
endif()
# Before the sysroot, whose own SDL2 would fetch a port.
list(PREPEND CMAKE_FIND_ROOT_PATH "${BRIMVALE_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${BRIMVALE_WEB_PREFIX}")

# A new prefix (new versions or recipe) is looked in afresh: whatever was
# found in another prefix beside it (the packages' folders, and FreeType's
# library and headers, which SDL_ttf's package finds) is found again.
get_filename_component(prefixes "${BRIMVALE_WEB_PREFIX}" DIRECTORY)
get_cmake_property(cached CACHE_VARIABLES)
foreach(entry IN LISTS cached)
    string(FIND "${${entry}}" "${prefixes}/" in_prefixes)
    string(FIND "${${entry}}" "${BRIMVALE_WEB_PREFIX}/" in_prefix)
    if(in_prefixes EQUAL 0 AND NOT in_prefix EQUAL 0 AND NOT entry STREQUAL "BRIMVALE_WEB_PREFIX")
        unset(${entry} CACHE)
    endif()
endforeach()
include("${PROJECT_SOURCE_DIR}/cmake/static_sdl_libraries.cmake")

# The faces that travel with the page, cut from Debian's fonts-dotgothic16
# and fonts-liberation2 to the Latin characters the page can show: 4.4 MB
# and 0.8 MB whole, 0.16 MB cut. Both are under the OFL. DotGothic16 reserves
# no name, so its cut keeps it; Liberation Sans reserves "Liberation" (and
# its source "Arimo"), so its cut travels as Brimvale Sans, as the OFL allows.
find_path(BRIMVALE_SANS_FACES LiberationSans-Regular.ttf PATHS /usr/share/fonts/truetype/liberation2 NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# Debian's own Python, which has fontTools (the fonttools package).
find_program(BRIMVALE_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(BRIMVALE_WEB_FACE_DIR "${CMAKE_BINARY_DIR}/faces")
set(BRIMVALE_WEB_FACES "")
set(cut_face "${PROJECT_SOURCE_DIR}/packaging/web/cut_face.py")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${cut_face}")
# brimvale_cut_face(source name [cut_face.py options]): the face cut as
# BRIMVALE_WEB_FACE_DIR/name, and listed in BRIMVALE_WEB_FACES.
function(brimvale_cut_face source name)
    set(output "${BRIMVALE_WEB_FACE_DIR}/${name}")
    if(NOT EXISTS "${output}" OR "${source}" IS_NEWER_THAN "${output}" OR "${cut_face}" IS_NEWER_THAN "${output}")
        file(MAKE_DIRECTORY "${BRIMVALE_WEB_FACE_DIR}")
        execute_process(COMMAND "${BRIMVALE_FONT_PYTHON}" "${cut_face}" "${source}" "${output}" ${ARGN}
                                --reserved=Liberation --reserved=Arimo
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    set(BRIMVALE_WEB_FACES ${BRIMVALE_WEB_FACES} "${output}" PARENT_SCOPE)
endfunction()
brimvale_cut_face("${BRIMVALE_REEL_FACE}" DotGothic16-Regular.ttf)
foreach(weight Regular Bold)
    brimvale_cut_face("${BRIMVALE_SANS_FACES}/LiberationSans-${weight}.ttf" BrimvaleSans-${weight}.ttf
                      "--rename=Liberation Sans=Brimvale Sans")
endforeach()

# The handlers throw and catch as on the desktop; waits yield to the browser.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH
                 "-sASYNCIFY_IMPORTS=['brimvale_wait','brimvale_error','brimvale_decode_picture']"
                 # SDL's audio resumes on the first gesture, and calls back (a file: the
                 # names begin with "$", which no shell or make would pass on).
                 "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/packaging/web/library-functions.json"
                 # The test programs under Node: Asyncify readies every function
                 # that might be on the way to a wait but the font, decoding and
                 # blitting code, which never is. (The page's programs take the
                 # list brimvale_web_page gives them instead.)
                 "-sASYNCIFY_REMOVE=@${PROJECT_SOURCE_DIR}/packaging/web/asyncify-remove.json")

# Linked for size (55 kB less than at -O3): the browser compiles each
# function as it is first called, on the page's own thread, and a smaller
# program is fetched and started sooner.
add_link_options(-Os)
# The whole program optimised at its link, with the libraries built as
# bitcode (build-deps.sh); and Emscripten's small allocator, since the game
# allocates little and on one thread (1.63 to 1.60 MB with both).
add_compile_options(-flto)
add_link_options(-flto -sMALLOC=emmalloc)

# The game's design as the page lays itself out by it (design.css), and as
# start_picture.py paints START.
include("${PROJECT_SOURCE_DIR}/packaging/web/page_design.cmake")
set(BRIMVALE_PAGE_DESIGN_CSS "${CMAKE_BINARY_DIR}/page-design/design.css")
brimvale_page_design("${BRIMVALE_PAGE_DESIGN_CSS}")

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
    # The folder is zipped as it stands: a face an earlier build put there
    # and this one does not goes.
    file(GLOB faces_there "${page}/*.ttf")
    foreach(face IN LISTS faces_there)
        get_filename_component(name "${face}" NAME)
        if(NOT "${BRIMVALE_WEB_FACE_DIR}/${name}" IN_LIST BRIMVALE_WEB_FACES)
            file(REMOVE "${face}")
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES OUTPUT_NAME brimvale SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${page}")
    target_link_options(${target} PRIVATE -sENVIRONMENT=web -sMODULARIZE -sEXPORT_NAME=Brimvale
                        -sFORCE_FILESYSTEM "--pre-js=${shell}/pre.js")
    # Asyncify instruments only the functions that can be on the way to a
    # wait: those that call one directly, found in the linked program, and
    # those reached through a virtual call or std::function, which the page's
    # tests record (asyncify-only.json) and check on every wait they see.
    set_target_properties(${target} PROPERTIES CXX_LINKER_LAUNCHER
        "${BRIMVALE_FONT_PYTHON};${shell}/waits.py;${shell}/asyncify-only.json;${CMAKE_BINARY_DIR}/functions;--")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${shell}/pre.js" "${shell}/asyncify-only.json"
                 "${shell}/waits.py" "${shell}/library-functions.json")
    # Every file of the page, listed here alone: the page's service worker
    # keeps them for offline play (page_files.cmake writes the list).
    set(sounds ${BRIMVALE_SOUNDS})
    set(copied "${shell}/index.html" "${BRIMVALE_PAGE_DESIGN_CSS}" "${shell}/page.css" "${shell}/page.js" "${shell}/sw.js"
               "${shell}/manifest.webmanifest" "${PROJECT_SOURCE_DIR}/assets/face.jpg"
               "${PROJECT_SOURCE_DIR}/assets/icon-32.png" ${sounds} ${BRIMVALE_WEB_FACES})
    foreach(size 64 192 512 maskable-512 touch-180)
        list(APPEND copied "${PROJECT_SOURCE_DIR}/assets/icons/brimvale-${size}.png")
    endforeach()
    # The game's own files, which the page fetches and puts in its folder;
    # the face's picture among them, which the program reads there
    # (brimvale_embed's BESIDE_THE_PAGE).
    set(game ${sounds} ${BRIMVALE_WEB_FACES} "${PROJECT_SOURCE_DIR}/assets/face.jpg")
    list(TRANSFORM game REPLACE ".*/" "")
    set(files ${copied})
    list(TRANSFORM files REPLACE ".*/" "")
    list(REMOVE_ITEM files sw.js)  # the browser keeps the worker itself
    list(APPEND files start.png brimvale.js brimvale.wasm)
    list(JOIN files "," listed)
    list(JOIN game "," game)
    set(made ${copied})
    list(TRANSFORM made REPLACE ".*/" "${page}/")
    list(APPEND made "${page}/start.png" "${page}/page-files.js")
    # Made again when a file of the page or the program changes.
    add_custom_command(OUTPUT ${made}
        COMMAND ${CMAKE_COMMAND} -E copy ${copied} "${page}/"
        # START as it stands in the game's first frame, under the canvas with
        # the face until then: the button's size, its face's colour and its
        # focus, as the design has them (page_design.cmake).
        COMMAND "${BRIMVALE_FONT_PYTHON}" "${shell}/start_picture.py" "${PROJECT_SOURCE_DIR}/assets/start.bmp"
                "${page}/start.png" ${BRIMVALE_START_WIDTH} ${BRIMVALE_START_HEIGHT} ${BRIMVALE_BUTTON_FACE}
                ${BRIMVALE_FOCUS_INSET}
        COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DVERSION=${PROJECT_VERSION} -DFILES=${listed}
                -DFETCHED=brimvale.wasm,${game} -P "${shell}/page_files.cmake"
        DEPENDS ${target} "$<TARGET_FILE:${target}>" ${copied} "${PROJECT_SOURCE_DIR}/assets/start.bmp"
                "${shell}/start_picture.py" "${shell}/page_files.cmake"
        VERBATIM)
    add_custom_target(${target}_page ALL DEPENDS ${made})
endfunction()
