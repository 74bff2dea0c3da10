# brimvale_public_headers(target folder): the headers of the calling folder
# become what the targets linking `target` may include, as "folder/name.h",
# and they reach no other file of the tree. Each is a stub in the build tree
# that includes the header itself, so that errors and editors land on the
# real file.
function(brimvale_public_headers target folder)
    set(root "${PROJECT_BINARY_DIR}/include/${target}")
    file(GLOB headers RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    set(stubs)
    foreach(header IN LISTS headers)
        file(CONFIGURE OUTPUT "${root}/${folder}/${header}"
             CONTENT "#pragma once\n#include \"${CMAKE_CURRENT_SOURCE_DIR}/${header}\"\n")
        list(APPEND stubs "${folder}/${header}")
    endforeach()
    # A header deleted or moved leaves no stub behind.
    file(GLOB_RECURSE present RELATIVE "${root}" "${root}/*")
    foreach(stub IN LISTS present)
        if(NOT stub IN_LIST stubs)
            file(REMOVE "${root}/${stub}")
        endif()
    endforeach()
    target_include_directories(${target} INTERFACE "${root}")
endfunction()
