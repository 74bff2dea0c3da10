# Builds each probe of tests/CMakeLists.txt, a file of one #include built
# with the game's flags. The REACHABLE header must compile; every other must
# fail because that very header is not found, not for some other reason.
#   cmake -DBUILD=dir -DREACHABLE=header -DPROBES=target=header,... -P game_fence.cmake
string(REPLACE "," ";" probes "${PROBES}")
set(wrong)
foreach(probe IN LISTS probes)
    string(REPLACE "=" ";" pair "${probe}")
    list(GET pair 0 target)
    list(GET pair 1 header)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD}" --target "${target}"
                    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    string(REPLACE "." "\\." pattern "${header}")
    if(header STREQUAL REACHABLE)
        if(failed)
            list(APPEND wrong "${header} does not compile for the game:\n${out}")
        endif()
    elseif(NOT failed)
        list(APPEND wrong "the game can include ${header}")
    elseif(NOT out MATCHES "${pattern}: No such file")
        list(APPEND wrong "${header} fails for the game, but not as a header it cannot find:\n${out}")
    endif()
endforeach()
if(wrong)
    list(JOIN wrong "\n" message)
    message(FATAL_ERROR "${message}")
endif()
list(LENGTH probes count)
message(STATUS "${count} probes: the game sees ${REACHABLE}, and none of the others")
