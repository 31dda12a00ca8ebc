// Platform: the handles the toolkit passes around without looking inside, and
// the small services of the window system that are neither drawing nor a
// window of our own: time, the UI thread, the pointer and the pending paint.
// Each build defines all of it in the folder of its one platform.
#pragma once

#include "toolkit/Geometry.h"

#include <cstdint>

// Opaque to everything outside the platform's folder. A platform either
// defines the struct or uses the pointer's value as its own handle (Win32
// does the latter: the pointers are HWND, HDC, HBITMAP and HCURSOR values).
struct NativeWindow;        // a frame's own window
struct NativeSurface;       // what a Canvas draws on: a window's or a memory surface
struct NativeImage;         // a loaded Bitmap's pixels, and its keying mask
struct NativeCursor;        // the cursor a frame puts back
struct NativeCanvasState;   // a canvas's own drawing objects (pens, brush, font)

namespace platform {

// -- Time ------------------------------------------------------------------

// Milliseconds since some fixed moment; wraps after about 49.7 days.
uint32_t tickCount();
void sleepFor(uint32_t milliseconds);
// The user's double-click interval in milliseconds, as the system reports it.
uint32_t doubleClickTime();

// -- Windows -----------------------------------------------------------------

// Whether an editor whose frame got no window tells the host so, answering
// its open request with 0. Win32 opens such an editor windowless and answers
// 1, as it always has; on X11 no display or a parent that names nothing is a
// refusal the host should hear of.
bool refusesWindowlessEditor();

// -- The UI thread -----------------------------------------------------------

// An identifier of the calling thread, equal only for the same thread.
uint32_t currentThreadId();
// What a UI thread needs before it opens a window or takes a drop (OLE on
// Win32). Answers true when it must be undone with leaveUiThread; calls nest.
bool enterUiThread();
void leaveUiThread();
// Dispatches at most one pending paint of the calling thread's windows, so a
// control's drag loop keeps the window current. `window` names the frame
// whose display to look at where the platform needs one; may be null.
// Answers whether one was dispatched.
bool dispatchPendingPaint(NativeWindow* window);

// -- Pointer and keys, as they are at the moment of the call -----------------

// Mouse buttons and Shift, Ctrl and Alt that are down now: MouseLeft ... KeyAlt.
// `window` names the display where the platform needs one; may be null.
ButtonState buttonState(NativeWindow* window);
// The pointer in screen coordinates.
Point pointerPosition(NativeWindow* window);
// The screen position of the window's top-left corner; false, leaving `out`
// as it was, when the window has none (null, or destroyed).
bool windowOrigin(NativeWindow* window, Point& out);

}  // namespace platform
