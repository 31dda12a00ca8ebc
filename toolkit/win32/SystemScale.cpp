// The system's scale on Windows: the DPI of the editor's window. The calls
// that answer it came with Windows 10 version 1607, after the oldest system
// the DLL loads on, so they are looked up when needed; without them every
// window is at 96.
#include "toolkit/SystemScale.h"

#include "toolkit/ScaleChoice.h"
#include "toolkit/win32/Handles.h"

#include <windows.h>

namespace {

typedef UINT(WINAPI* DpiForWindowFn)(HWND);
typedef UINT(WINAPI* DpiForSystemFn)(void);

// Through void*: the entry's real type is the one its name promises.
template <typename Fn>
Fn user32Entry(const char* name)
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                  : nullptr;
}

// Wine gives a process one DPI for its whole life, so a test cannot make the
// system change it under an open editor. This stands in for GetDpiForWindow
// while a test sets it; the product never does, and null is the system.
win32::DpiReader dpiStandIn = nullptr;

}  // namespace

void win32::readDpiWith(DpiReader reader) { dpiStandIn = reader; }

namespace platform {

int32_t systemScale(NativeWindow* window)
{
    UINT dpi = 0;
    HWND hwnd = reinterpret_cast<HWND>(window);
    if (hwnd && IsWindow(hwnd)) {
        if (dpiStandIn)
            dpi = dpiStandIn(hwnd);
        else if (auto forWindow = user32Entry<DpiForWindowFn>("GetDpiForWindow"))
            dpi = forWindow(hwnd);
    } else if (auto forSystem = user32Entry<DpiForSystemFn>("GetDpiForSystem")) {
        // Before the window: what the calling thread's windows get. A thread
        // that is not DPI-aware hears 96, as its windows will.
        dpi = forSystem();
    }
    if (dpi == 0)
        dpi = 96;
    return scalechoice::snap(dpi / 96.0);
}

// A DPI change reaches a child window in a message only where the host is
// aware of each monitor's DPI; reading the DPI again at idle covers every
// host.
bool systemScaleMayHaveChanged(NativeWindow* window) { return window != nullptr; }

}  // namespace platform
