// Handles: the Win32 values behind the toolkit's opaque handles, for the
// Win32 platform's own files and for Windows tests that reach the system.
// On Win32 a NativeWindow* is the HWND, a NativeSurface* the HDC, a
// NativeImage* the HBITMAP and a NativeCursor* the HCURSOR, cast.
#pragma once

#include "toolkit/Platform.h"

#include <cstddef>

#include <windows.h>

class Bitmap;
class Canvas;
class EditBox;
class Frame;
class PopupMenu;

namespace win32 {

inline HWND handleOf(NativeWindow* window) { return reinterpret_cast<HWND>(window); }
inline HDC handleOf(NativeSurface* surface) { return reinterpret_cast<HDC>(surface); }
inline HBITMAP handleOf(NativeImage* image) { return reinterpret_cast<HBITMAP>(image); }
inline HCURSOR handleOf(NativeCursor* cursor) { return reinterpret_cast<HCURSOR>(cursor); }

inline NativeWindow* toNative(HWND window) { return reinterpret_cast<NativeWindow*>(window); }
inline NativeSurface* toNative(HDC dc) { return reinterpret_cast<NativeSurface*>(dc); }
inline NativeImage* toNative(HBITMAP image) { return reinterpret_cast<NativeImage*>(image); }
inline NativeCursor* toNative(HCURSOR cursor) { return reinterpret_cast<NativeCursor*>(cursor); }

// The frame's own window; null for a frame without one.
HWND windowOf(const Frame* frame);
// The device context a canvas draws on; null for a canvas without one.
HDC deviceContextOf(const Canvas* canvas);
// The loaded image; null when loading failed.
HBITMAP imageOf(const Bitmap* bitmap);
// The menu behind a PopupMenu; null for null.
HMENU menuOf(PopupMenu* menu);
// The EDIT window of an open edit box, and the brush the frame window last
// coloured it with (null before the first WM_CTLCOLOREDIT); null for null.
HWND editWindowOf(EditBox* box);
HBRUSH editBrushOf(EditBox* box);
// Answers the frame window's WM_CTLCOLOREDIT for an open box: its owner's
// text and background colours on `dc`, and a fresh solid brush of the
// background colour, which the box keeps (deleting the one before) until it
// closes. Null when no brush could be made.
HBRUSH colorEditBox(EditBox* box, HDC dc);
// The module the toolkit is linked into: Gyre.dll, or a test program that
// links the toolkit. Its resources hold the bitmaps, and the frames' window
// class and the edit boxes are registered under it.
HINSTANCE moduleHandle();
// For tests only: `reader` answers the DPI of a window in place of
// GetDpiForWindow, since under Wine a process's DPI never changes while it
// runs; null gives the system back. UI thread.
typedef UINT (*DpiReader)(HWND window);
void readDpiWith(DpiReader reader);
// The window class every frame of the library shares: "Plugin%08x" of the
// module handle.
void frameClassName(HINSTANCE module, char* name, size_t capacity);

}  // namespace win32
