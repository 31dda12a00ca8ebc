// The platform services on Win32: the tick count, the UI thread's OLE, the
// pointer and keys read at the moment of the call, and the one pending paint.
#include "toolkit/Platform.h"

#include "toolkit/win32/Handles.h"

#include <ole2.h>

// The linker puts the image's own headers at its base address, which is
// what a module handle is. So the toolkit knows its module, the DLL's or a
// test program's, from the moment it is loaded, with nobody to set it and
// no call that could fail.
extern "C" IMAGE_DOS_HEADER __ImageBase;

HINSTANCE win32::moduleHandle() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

uint32_t platform::tickCount() { return GetTickCount(); }

void platform::sleepFor(uint32_t milliseconds) { Sleep(milliseconds); }

uint32_t platform::doubleClickTime() { return GetDoubleClickTime(); }

bool platform::refusesWindowlessEditor() { return false; }

uint32_t platform::currentThreadId() { return GetCurrentThreadId(); }

// The drop target and the shell's link objects need OLE on this thread.
bool platform::enterUiThread() { return SUCCEEDED(OleInitialize(nullptr)); }

void platform::leaveUiThread() { OleUninitialize(); }

bool platform::dispatchPendingPaint(NativeWindow*)
{
    // Any window of this thread: the host's as much as ours.
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        return false;
    DispatchMessageA(&msg);
    return true;
}

ButtonState platform::buttonState(NativeWindow*)
{
    struct KeyBit {
        int key;
        ButtonState bit;
    };
    static const KeyBit kKeys[] = {
        {VK_LBUTTON, MouseLeft}, {VK_MBUTTON, MouseMiddle}, {VK_RBUTTON, MouseRight},
        {VK_SHIFT, KeyShift},    {VK_CONTROL, KeyControl},  {VK_MENU, KeyAlt},
    };
    // The asynchronous state: a control's drag loop polls it while the
    // button is held, long after the message that started the drag.
    ButtonState state = 0;
    for (const KeyBit& k : kKeys) {
        if (GetAsyncKeyState(k.key) & 0x8000)
            state |= k.bit;
    }
    return state;
}

Point platform::pointerPosition(NativeWindow*)
{
    POINT p = {0, 0};
    GetCursorPos(&p);
    return Point(p.x, p.y);
}

bool platform::windowOrigin(NativeWindow* window, Point& out)
{
    RECT r;
    if (!window || !GetWindowRect(win32::handleOf(window), &r))
        return false;
    out = Point(r.left, r.top);
    return true;
}
