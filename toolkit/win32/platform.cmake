# What the Win32 toolkit links: windows and input (user32), drawing (gdi32,
# msimg32 for AlphaBlend), drag and drop and shortcuts (ole32, oleaut32,
# shell32, uuid for the interface ids), zlib for the artwork of the larger
# scales. All system DLLs but uuid and zlib, which are static libraries: the
# cross compiler's lib folder holds both libz.a and the import library of a
# zlib DLL no user has, so the static one is named by its file.
find_library(GYRE_STATIC_ZLIB NAMES libz.a REQUIRED)
target_link_libraries(gyre_gui PUBLIC ole32 oleaut32 uuid shell32 msimg32 gdi32 user32
                      ${GYRE_STATIC_ZLIB})
