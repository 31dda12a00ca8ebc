# Fails unless the shared object BINARY exports exactly the symbol EXPORT:
#   cmake -DNM=nm -DBINARY=Gyre.so -DEXPORT=main -P CheckExports.cmake
# A host that loads other plug-ins (or Gyre.lv2) beside it must never have
# its symbols bound to ours, nor ours to theirs.
execute_process(COMMAND ${NM} -D --defined-only ${BINARY} OUTPUT_VARIABLE listing
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot list the symbols of ${BINARY}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] [^\n]+" symbols "${listing}")
set(exported "")
foreach(line IN LISTS symbols)
    string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" name "${line}")
    list(APPEND exported ${name})
endforeach()
if(NOT exported STREQUAL "${EXPORT}")
    message(FATAL_ERROR "${BINARY} exports '${exported}', not just ${EXPORT}")
endif()
message(STATUS "${BINARY} exports ${EXPORT} alone")
