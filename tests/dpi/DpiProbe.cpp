// gyre-dpi-probe: loads Gyre.dll as a host does and prints the size its
// editor asks for before the first open and once open, in this process's
// DPI, and how often it asked the host for another size:
//   gyre-dpi-probe [--unaware] DLL
// --unaware declares the thread unaware of DPI before any window is made, as
// an old host is.
#include "host/Opcodes.h"
#include "hostkit/Effect.h"
#include "hostkit/Plugin.h"
#include "hostkit/win32/Screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>

namespace {

typedef HANDLE(WINAPI* SetThreadContextFn)(HANDLE);

void becomeUnaware()
{
    // DPI_AWARENESS_CONTEXT_UNAWARE; the call is newer than the headers the
    // cross compiler may have, and than some systems.
    auto set = reinterpret_cast<SetThreadContextFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
    if (set)
        set(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)));
}

}  // namespace

int main(int argc, char** argv)
{
    bool unaware = false;
    std::string dll;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--unaware") == 0)
            unaware = true;
        else
            dll = argv[i];
    }
    if (unaware)
        becomeUnaware();
    hostkit::Plugin library(dll);
    if (!library.ok()) {
        std::fprintf(stderr, "gyre-dpi-probe: %s\n", library.error().c_str());
        return 1;
    }
    hostkit::Effect plugin(library);
    int32_t width = 0, height = 0;
    if (!plugin.ok() || !plugin.editorSize(width, height))
        return 1;
    std::printf("before %d %d\n", width, height);

    HWND host = hostkit::Screen::makeWindow(40, 40, width, height);
    library.resizeEditor = [&](int32_t w, int32_t h) {
        RECT r{0, 0, w, h};
        AdjustWindowRect(&r, GetWindowLong(host, GWL_STYLE), FALSE);
        SetWindowPos(host, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        return true;
    };
    if (!host || plugin.openEditor(host) != 1)
        return 1;
    hostkit::Screen::pumpUntil([] { return false; }, 200);
    plugin.idle();
    plugin.editorSize(width, height);
    std::printf("open %d %d\n", width, height);
    std::printf("asked %d\n", library.count(reqSizeWindow));
    plugin.closeEditor();
    hostkit::Screen::destroyWindow(host);
    return 0;
}
