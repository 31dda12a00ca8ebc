# Fails when a binary imports a DLL that a user's machine may not have.
# cmake -DOBJDUMP=... -DBINARY=... -P CheckImports.cmake
# Everything beyond the system's own DLLs must be linked in statically.
cmake_minimum_required(VERSION 3.20)
set(allowed kernel32 user32 gdi32 msimg32 ole32 oleaut32 shell32 msvcrt advapi32
            comctl32 winmm)

execute_process(COMMAND ${OBJDUMP} -p ${BINARY}
                OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${BINARY}")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${dump}")
if(NOT names)
    message(FATAL_ERROR "no import table found in ${BINARY}")
endif()
set(foreign "")
foreach(line IN LISTS names)
    string(REGEX REPLACE "DLL Name: *" "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" lower)
    string(REGEX REPLACE "\\.dll$" "" stem "${lower}")
    if(NOT stem IN_LIST allowed)
        list(APPEND foreign "${dll}")
    endif()
    message(STATUS "imports ${dll}")
endforeach()
if(foreign)
    message(FATAL_ERROR "${BINARY} imports non-system DLLs: ${foreign}")
endif()
