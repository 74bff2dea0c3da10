# The page's copy of the game's design, read from the design itself so that
# a change there moves the page with it: the window's size (the face, which
# the form sizes itself to, game/avt.cpp), START's place (BitBtn1), the
# button face's colour (ui/types.h) and START's focus inset
# (ui/sdl/painter.cpp). The build stops where any of them cannot be read.
#
# Included: brimvale_page_design(OUT) sets BRIMVALE_DESIGN_{WIDTH,HEIGHT},
# BRIMVALE_START_{LEFT,TOP,WIDTH,HEIGHT}, BRIMVALE_BUTTON_FACE (R,G,B) and
# BRIMVALE_FOCUS_INSET in the caller's scope, and writes OUT, the CSS custom
# properties page.css lays the page out by and page.js reads.
# As a script, on another tree:
#   cmake -DSOURCE=folder -DOUT=design.css -P page_design.cmake

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.25)
endif()
set(BRIMVALE_PAGE_DESIGN_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# The numbers `pattern` captures in `file` (under `root`), as the list `out`;
# the build stops, saying `what`, if the file does not have it.
function(_brimvale_design_read root file pattern what out)
    set(path "${root}/${file}")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "The page's design: ${file} is not there, so ${what} cannot be read")
    endif()
    file(READ "${path}" text)
    if(NOT text MATCHES "${pattern}")
        message(FATAL_ERROR "The page's design: ${what} is not found in ${file}; the page takes it from there")
    endif()
    set(numbers "")
    foreach(i RANGE 1 9)
        if(DEFINED CMAKE_MATCH_${i} AND NOT CMAKE_MATCH_${i} STREQUAL "")
            list(APPEND numbers "${CMAKE_MATCH_${i}}")
        endif()
    endforeach()
    set(${out} "${numbers}" PARENT_SCOPE)
endfunction()

function(brimvale_page_design_from root out)
    set(n "([0-9]+)")
    set(s "[ \t]*")
    _brimvale_design_read("${root}" game/avt.cpp
        "Image1\\.setBounds\\(${s}{${s}${n}${s},${s}${n}${s},${s}${n}${s},${s}${n}${s}}${s}\\)"
        "the face's bounds (Image1.setBounds), which size the window" face)
    _brimvale_design_read("${root}" game/avt.cpp
        "BitBtn1\\.setBounds\\(${s}{${s}${n}${s},${s}${n}${s},${s}${n}${s},${s}${n}${s}}${s}\\)"
        "START's bounds (BitBtn1.setBounds)" start)
    _brimvale_design_read("${root}" ui/types.h
        "Color clBtnFace${s}{${s}${n}${s},${s}${n}${s},${s}${n}${s}}"
        "the button face's colour (clBtnFace)" colour)
    _brimvale_design_read("${root}" ui/sdl/painter.cpp
        "dottedRect\\(target,${s}{${s}b\\.x${s}\\+${s}${n}${s},${s}b\\.y${s}\\+${s}${n}${s},${s}b\\.w${s}-${s}${n}${s},${s}b\\.h${s}-${s}${n}${s}}"
        "START's focus rectangle (dottedRect in paintButton)" focus)
    list(GET face 0 x)
    list(GET face 1 y)
    list(GET face 2 w)
    list(GET face 3 h)
    math(EXPR width "${x} + ${w}")
    math(EXPR height "${y} + ${h}")
    list(GET focus 0 inset)
    list(GET focus 1 inset_y)
    list(GET focus 2 inset_w)
    list(GET focus 3 inset_h)
    math(EXPR twice "2 * ${inset}")
    if(NOT inset_y EQUAL inset OR NOT inset_w EQUAL twice OR NOT inset_h EQUAL twice)
        message(FATAL_ERROR "The page's design: START's focus rectangle (ui/sdl/painter.cpp) is not the same "
                            "inset on every side, as start_picture.py draws it")
    endif()
    list(JOIN colour "," face_colour)
    list(GET start 0 start_left)
    list(GET start 1 start_top)
    list(GET start 2 start_width)
    list(GET start 3 start_height)
    set(BRIMVALE_DESIGN_WIDTH ${width} PARENT_SCOPE)
    set(BRIMVALE_DESIGN_HEIGHT ${height} PARENT_SCOPE)
    set(BRIMVALE_START_LEFT ${start_left} PARENT_SCOPE)
    set(BRIMVALE_START_TOP ${start_top} PARENT_SCOPE)
    set(BRIMVALE_START_WIDTH ${start_width} PARENT_SCOPE)
    set(BRIMVALE_START_HEIGHT ${start_height} PARENT_SCOPE)
    set(BRIMVALE_FOCUS_INSET ${inset} PARENT_SCOPE)
    set(BRIMVALE_BUTTON_FACE "${face_colour}" PARENT_SCOPE)

    get_filename_component(folder "${out}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(WRITE "${out}.new" "/* The game's design, as the build read it (packaging/web/page_design.cmake):
   the window's size and START's place, in the design's pixels. */
:root { --design-width: ${width}; --design-height: ${height};
        --start-left: ${start_left}; --start-top: ${start_top}; --start-width: ${start_width}; --start-height: ${start_height}; }
")
    file(COPY_FILE "${out}.new" "${out}" ONLY_IF_DIFFERENT)
    file(REMOVE "${out}.new")
endfunction()

# brimvale_page_design(out): the design of this tree, read again whenever
# one of its files changes.
macro(brimvale_page_design out)
    brimvale_page_design_from("${PROJECT_SOURCE_DIR}" "${out}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${PROJECT_SOURCE_DIR}/game/avt.cpp" "${PROJECT_SOURCE_DIR}/ui/types.h"
                 "${PROJECT_SOURCE_DIR}/ui/sdl/painter.cpp" "${BRIMVALE_PAGE_DESIGN_SCRIPT}")
endmacro()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    brimvale_page_design_from("${SOURCE}" "${OUT}")
endif()
