# The page's reading of the design (packaging/web/page_design.cmake) stops,
# naming what it lacks, where the design no longer says it as it reads it;
# the tree as it is reads whole. Each case is a copy of the design's three
# files with one thing taken out or changed:
#   cmake -DSOURCE=tree -DSCRATCH=folder -P page_design_test.cmake
cmake_minimum_required(VERSION 3.25)
set(script "${SOURCE}/packaging/web/page_design.cmake")
# name | file | what is replaced (a regular expression) | by | what the build says
set(cases
    "the tree as it is|game/avt.cpp|^$||"
    "no face|game/avt.cpp|Image1\\.setBounds|Image1.place|the face's bounds"
    "START placed by a name|game/avt.cpp|BitBtn1\\.setBounds\\([^)]*\\)|BitBtn1.setBounds(kStart)|START's bounds"
    "no button face|ui/types.h|clBtnFace{|clBtnFace = {|the button face's colour"
    "no focus drawn|ui/sdl/painter.cpp|dottedRect\\(target, {b|dottedRect(target, Rect{b|START's focus rectangle"
    "a focus wider than high|ui/sdl/painter.cpp|b\\.w - 8|b.w - 6|not the same inset on every side")
set(wrong "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 changed)
    list(GET fields 2 pattern)
    list(GET fields 3 by)
    list(GET fields 4 says)
    string(MAKE_C_IDENTIFIER "${name}" folder)
    set(tree "${SCRATCH}/${folder}")
    file(REMOVE_RECURSE "${tree}")
    foreach(file game/avt.cpp ui/types.h ui/sdl/painter.cpp)
        file(READ "${SOURCE}/${file}" text)
        if(file STREQUAL changed)
            string(REGEX REPLACE "${pattern}" "${by}" changed_text "${text}")
            if(changed_text STREQUAL text AND NOT pattern STREQUAL "^$")
                list(APPEND wrong "${name}: ${file} has nothing that matches ${pattern}")
            endif()
            set(text "${changed_text}")
        endif()
        file(WRITE "${tree}/${file}" "${text}")
    endforeach()
    execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE=${tree} -DOUT=${tree}/design.css -P "${script}"
                    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    # (CMake wraps its messages' lines.)
    string(REPLACE " " "[ \n]+" said "${says}")
    if(says STREQUAL "" AND (failed OR NOT EXISTS "${tree}/design.css"))
        list(APPEND wrong "${name}: not read:\n${out}")
    elseif(NOT says STREQUAL "" AND NOT failed)
        list(APPEND wrong "${name}: read as if whole")
    elseif(NOT says STREQUAL "" AND NOT out MATCHES "${said}")
        list(APPEND wrong "${name}: stopped without saying \"${says}\":\n${out}")
    endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
if(wrong)
    list(JOIN wrong "\n" message)
    message(FATAL_ERROR "${message}")
endif()
list(LENGTH cases count)
message(STATUS "${count} cases: the page reads the design as it is, and stops where it cannot")
