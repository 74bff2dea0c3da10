# The Windows build, cross-built with cmake/toolchain-mingw64.cmake against
# the libraries tools/windows builds.

include("${PROJECT_SOURCE_DIR}/cmake/static_sdl_libraries.cmake")
# One .exe with nothing beside it: libstdc++, libgcc and winpthreads inside.
# The same bytes from the same source: no link time in the header, and
# stripped by the linker (strip would write the time in again).
add_link_options(-static -Wl,--no-insert-timestamp $<$<CONFIG:Release>:-s>)
# Nor the folders it is built in (in __FILE__, in the libraries' headers).
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
                    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>"
                    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${BRIMVALE_WINDOWS_PREFIX}=windows-deps>")
# Windows 7 (6.1), the oldest system the manifest names, in the header.
add_link_options(-Wl,--major-os-version,6,--minor-os-version,1,--major-subsystem-version,6,--minor-subsystem-version,1)

# The icon, in every size Windows asks for at 100 % to 200 %: 16 and 24 px
# from the 48 px picture (a third and a half of it, pixel for pixel), 20
# and 40 px smoothed from the 256 px one, the 16-colour 32 px picture as it
# stands, and the 48, 64 and 256 px pictures.
set(BRIMVALE_WINDOWS_RESOURCES "${CMAKE_BINARY_DIR}/windows-resources")
find_program(BRIMVALE_CONVERT convert REQUIRED)
add_custom_command(
    OUTPUT "${BRIMVALE_WINDOWS_RESOURCES}/brimvale.ico"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${BRIMVALE_WINDOWS_RESOURCES}"
    COMMAND ${BRIMVALE_CONVERT} -define png:exclude-chunks=date,time
            "(" "${PROJECT_SOURCE_DIR}/assets/icons/brimvale-48.png" -filter box -resize 16x16 ")"
            "(" "${PROJECT_SOURCE_DIR}/assets/icons/brimvale-256.png" -resize 20x20 ")"
            "(" "${PROJECT_SOURCE_DIR}/assets/icons/brimvale-48.png" -filter box -resize 24x24 ")"
            "${PROJECT_SOURCE_DIR}/assets/icon-32.png"
            "(" "${PROJECT_SOURCE_DIR}/assets/icons/brimvale-256.png" -resize 40x40 ")"
            "${PROJECT_SOURCE_DIR}/assets/icons/brimvale-48.png"
            "${PROJECT_SOURCE_DIR}/assets/icons/brimvale-64.png"
            "${PROJECT_SOURCE_DIR}/assets/icons/brimvale-256.png"
            "${BRIMVALE_WINDOWS_RESOURCES}/brimvale.ico"
    DEPENDS "${PROJECT_SOURCE_DIR}/assets/icon-32.png" "${PROJECT_SOURCE_DIR}/assets/icons/brimvale-48.png"
            "${PROJECT_SOURCE_DIR}/assets/icons/brimvale-64.png" "${PROJECT_SOURCE_DIR}/assets/icons/brimvale-256.png"
    VERBATIM)
add_custom_target(brimvale_icon DEPENDS "${BRIMVALE_WINDOWS_RESOURCES}/brimvale.ico")

# brimvale_windows_resources(target exe-name): the icon, the version
# information and the manifest, linked into a program.
function(brimvale_windows_resources target exe_name)
    set(BRIMVALE_EXE_NAME "${exe_name}")
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}-resources")
    configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/brimvale_version.h.in" "${dir}/brimvale_version.h" @ONLY)
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/packaging/windows/brimvale.rc")
    set_property(SOURCE "${PROJECT_SOURCE_DIR}/packaging/windows/brimvale.rc" TARGET_DIRECTORY ${target}
                 APPEND PROPERTY OBJECT_DEPENDS "${BRIMVALE_WINDOWS_RESOURCES}/brimvale.ico"
                 "${PROJECT_SOURCE_DIR}/packaging/windows/brimvale.manifest" "${dir}/brimvale_version.h")
    target_include_directories(${target} PRIVATE
        "$<$<COMPILE_LANGUAGE:RC>:${dir};${BRIMVALE_WINDOWS_RESOURCES};${PROJECT_SOURCE_DIR}/packaging/windows>")
    add_dependencies(${target} brimvale_icon)
    # A window program: no console opens with it.
    target_link_options(${target} PRIVATE -mwindows)
endfunction()
