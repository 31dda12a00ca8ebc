# Writes the embedded bitmap table of resource scripts for the X11 build:
#   cmake "-DRC=a.rc|b.rc" -DOUT=table.cpp -P embed-bitmaps.cmake
# Every line "ID BITMAP "file"" or "ID RCDATA "file"" of the scripts (and of
# the scripts they include by a quoted name) becomes one entry, the file's
# bytes as they are; files are relative to the script that names them.
cmake_minimum_required(VERSION 3.20)

set(entries "")
set(cases "")
set(count 0)

function(read_script script)
    get_filename_component(dir ${script} DIRECTORY)
    file(STRINGS ${script} lines)
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*#include[ \t]+\"([^\"]+)\"")
            read_script(${dir}/${CMAKE_MATCH_1})
        elseif(line MATCHES "^[ \t]*([0-9]+)[ \t]+(BITMAP|RCDATA)[ \t]+\"([^\"]+)\"")
            set(id ${CMAKE_MATCH_1})
            set(file ${dir}/${CMAKE_MATCH_3})
            file(READ ${file} hex HEX)
            string(LENGTH "${hex}" digits)
            math(EXPR bytes "${digits} / 2")
            string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
            string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
                   "\\1\n    " hex "${hex}")
            set(entries "${entries}const unsigned char bitmap${id}[${bytes}] = {\n    ${hex}\n};\n\n")
            set(cases "${cases}    case ${id}: data = bitmap${id}; size = sizeof bitmap${id}; return true;\n")
        endif()
    endforeach()
    # Hand what the nested calls added back up.
    set(entries "${entries}" PARENT_SCOPE)
    set(cases "${cases}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" scripts "${RC}")
foreach(script IN LISTS scripts)
    read_script(${script})
endforeach()

file(WRITE ${OUT}.tmp
"// Written by cmake/embed-bitmaps.cmake from ${RC}; do not edit.
#include \"toolkit/x11/EmbeddedBitmaps.h\"

namespace {

${entries}}  // namespace

bool findEmbeddedBitmap(int32_t id, const unsigned char*& data, size_t& size)
{
    switch (id) {
${cases}    default: return false;
    }
}
")
# Only a changed table is compiled again.
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
