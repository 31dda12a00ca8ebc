# What the X11 toolkit links: xcb for the window, input and drag and drop
# (with XKB for the keyboard's layout), cairo on the xcb surface for drawing,
# fontconfig and FreeType for the faces and their metrics, zlib for the
# artwork of the larger scales.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GYRE_X11_LIBS REQUIRED IMPORTED_TARGET
                  xcb xcb-xkb xkbcommon xkbcommon-x11 cairo cairo-xcb fontconfig freetype2 zlib)
target_link_libraries(gyre_gui PUBLIC PkgConfig::GYRE_X11_LIBS)

# Programs on X11 carry their bitmaps themselves: gyre_bitmap_table(OUT RC...)
# writes the table of the bitmaps and data files the resource scripts list
# into OUT, at build time, for the program to compile (EmbeddedBitmaps.h).
function(gyre_bitmap_table out)
    set(files "")
    foreach(rc IN LISTS ARGN)
        get_filename_component(dir ${rc} DIRECTORY)
        file(GLOB bitmaps ${dir}/*.bmp ${dir}/scaled/*.bmp.z)
        list(APPEND files ${bitmaps})
    endforeach()
    # A list cannot pass through a build tool's command line intact.
    string(REPLACE ";" "|" scripts "${ARGN}")
    add_custom_command(OUTPUT ${out}
                       COMMAND ${CMAKE_COMMAND} "-DRC=${scripts}" -DOUT=${out}
                               -P ${CMAKE_SOURCE_DIR}/cmake/embed-bitmaps.cmake
                       DEPENDS ${ARGN} ${files} ${CMAKE_SOURCE_DIR}/cmake/embed-bitmaps.cmake
                       COMMENT "Embedding the bitmaps of ${ARGN}" VERBATIM)
endfunction()
