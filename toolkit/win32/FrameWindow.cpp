// The native side of Frame: the window class every frame of the library
// shares, each frame's child window, its window procedure and the cursors.
#include "toolkit/Frame.h"

#include "toolkit/Canvas.h"
#include "toolkit/Scale.h"
#include "toolkit/win32/Handles.h"

#include <cstdint>
#include <cstdio>

namespace {

LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Frames that have created a window. All editors of the library open and
// close on the host's one UI thread, so a plain count will do.
int classUses = 0;

void useWindowClass()
{
    if (classUses++ > 0)
        return;
    char name[32];
    win32::frameClassName(win32::moduleHandle(), name, sizeof name);
    WNDCLASSA wc = {};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = frameWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = win32::moduleHandle();
    wc.hIcon = nullptr;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

void dropWindowClass()
{
    if (classUses <= 0 || --classUses > 0)
        return;
    char name[32];
    win32::frameClassName(win32::moduleHandle(), name, sizeof name);
    UnregisterClassA(name, win32::moduleHandle());
}

Frame* frameOf(HWND window)
{
    return reinterpret_cast<Frame*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

}  // namespace

void win32::frameClassName(HINSTANCE module, char* name, size_t capacity)
{
    // The class name is part of what hosts and tools see: eight hex digits of
    // the module handle, even where a handle is wider than 32 bits.
    const uint32_t handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module));
    std::snprintf(name, capacity, "Plugin%08x", static_cast<unsigned>(handle));
}

HWND win32::windowOf(const Frame* frame) { return frame ? handleOf(frame->window()) : nullptr; }

bool Frame::createNativeWindow(void* parent)
{
    if (!parent)
        return false;
    useWindowClass();
    char name[32];
    win32::frameClassName(win32::moduleHandle(), name, sizeof name);
    const Rect device = scale::toDevice(bounds, scale_);
    HWND made = CreateWindowExA(0, name, "Window", WS_CHILD | WS_VISIBLE, 0, 0, device.width(),
                                device.height(), static_cast<HWND>(parent), nullptr,
                                win32::moduleHandle(), nullptr);
    if (!made) {
        // A frame without a window counts no use, so the class still goes
        // when the last frame that has one closes.
        dropWindowClass();
        return false;
    }
    window_ = win32::toNative(made);
    SetWindowLongPtrA(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    enableDropTarget(true);
    return true;
}

void Frame::applyScaleToWindow()
{
    HWND window = win32::handleOf(window_);
    if (!IsWindow(window))
        return;
    const Rect device = scale::toDevice(bounds, scale_);
    SetWindowPos(window, nullptr, 0, 0, device.width(), device.height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // What the window had is drawn again too, at the new scale.
    InvalidateRect(window, nullptr, FALSE);
}

void Frame::releaseNativeWindow()
{
    // The host may have destroyed our window with its own; then the handle is
    // stale and may even name someone else's window by now.
    HWND window = win32::handleOf(window_);
    if (IsWindow(window) && frameOf(window) == this) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    dropWindowClass();
}

// The system calls the window procedure from the host's message loop.
void Frame::dispatchNativeEvents() {}

void Frame::showCursor(CursorType type)
{
    if (!cursorSaved) {
        savedCursor = win32::toNative(GetCursor());
        cursorSaved = true;
    }
    LPCSTR id = nullptr;
    switch (type) {
    case CursorDefault:
        SetCursor(win32::handleOf(savedCursor));
        return;
    case CursorWait: id = reinterpret_cast<LPCSTR>(IDC_WAIT); break;
    case CursorResizeHorizontal: id = reinterpret_cast<LPCSTR>(IDC_SIZEWE); break;
    case CursorResizeVertical: id = reinterpret_cast<LPCSTR>(IDC_SIZENS); break;
    case CursorMove: id = reinterpret_cast<LPCSTR>(IDC_SIZEALL); break;
    case CursorResizeNESW: id = reinterpret_cast<LPCSTR>(IDC_SIZENESW); break;
    case CursorResizeNWSE: id = reinterpret_cast<LPCSTR>(IDC_SIZENWSE); break;
    default: return;
    }
    SetCursor(LoadCursorA(nullptr, id));
}

namespace {

LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null during CreateWindowExA and once the frame's destructor has let go.
    Frame* frame = frameOf(window);
    if (!frame)
        return DefWindowProcA(window, message, wParam, lParam);

    switch (message) {
    case WM_PAINT: {
        if (!GetUpdateRect(window, nullptr, FALSE))
            break;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (dc) {
            Canvas canvas(frame, win32::toNative(dc), win32::toNative(window));
            const Rect area(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right,
                            ps.rcPaint.bottom);
            frame->paintArea(&canvas, scale::coveringLogical(area, frame->scale()));
        }
        EndPaint(window, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        // Unsigned halves: a position is never negative here. The widget asks
        // readButtonState which button it was.
        const Point where = scale::toLogical(Point(static_cast<int32_t>(lParam & 0xFFFF),
                                                   static_cast<int32_t>((lParam >> 16) & 0xFFFF)),
                                             frame->scale());
        HDC dc = GetDC(window);
        {
            Canvas canvas(frame, win32::toNative(dc), win32::toNative(window));
            frame->onButtonDown(&canvas, where);
        }
        if (dc)
            ReleaseDC(window, dc);
        return 0;
    }
    case WM_CTLCOLOREDIT: {
        // Only the focus child's own box is coloured; any other edit control
        // keeps the system's colours.
        Widget* focus = frame->getFocusChild();
        EditBox* box = focus ? focus->editBox() : nullptr;
        if (!box)
            break;
        HBRUSH brush = win32::colorEditBox(box, reinterpret_cast<HDC>(wParam));
        if (!brush)
            break;
        return reinterpret_cast<LRESULT>(brush);
    }
    case WM_DESTROY:
        // The host closed its window before closing the editor.
        frame->nativeWindowDestroyed();
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace
