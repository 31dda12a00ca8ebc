# What the Win32 toolkit links: windows and input (user32), drawing (gdi32,
# msimg32 for AlphaBlend), drag and drop and shortcuts (ole32, oleaut32,
# shell32, uuid for the interface ids). All system DLLs but uuid, which is
# a static library.
target_link_libraries(gyre_gui PUBLIC ole32 oleaut32 uuid shell32 msimg32 gdi32 user32)
