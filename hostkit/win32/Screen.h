// Screen, Windows form: the calling thread's message queue, a top-level
// window for an editor, and pixels read back through GDI.
#pragma once

#include "hostkit/Picture.h"

#include <cstdint>
#include <functional>

#include <windows.h>

namespace hostkit {

// The window system belongs to the thread that makes the windows: call
// everything on the host's UI thread. Holds nothing; every operation is
// also a class function.
class Screen {
public:
    bool ok() const { return true; }

    // Registers a class of plain top-level windows (the arrow cursor, the
    // given background, no behaviour of their own) once; false when it cannot.
    static bool registerWindowClass(const char* name, HBRUSH background);

    // A visible top-level window with a caption, kept in front, whose client
    // area is width x height at (x, y) of the screen, in the foreground and
    // painted: the parent an editor opens in. Null when it cannot be made.
    static HWND makeWindow(int x, int y, int width, int height);
    // Destroys it and dispatches what that sent.
    static void destroyWindow(HWND window);

    // Dispatches every message queued for this thread, without waiting;
    // `seen`, when given, learns of each after its dispatch.
    static void pump(const std::function<void(const MSG&)>& seen = {});
    // Pumps until `done` answers true or `limitMs` has passed; answers
    // done(). The limit only keeps a broken program from hanging.
    static bool pumpUntil(const std::function<bool()>& done, uint32_t limitMs = 5000);

    // The top-left width x height pixels of the window's client area, or the
    // whole client area, as the screen shows them.
    static Picture grab(HWND window, int width, int height);
    static Picture grab(HWND window);
    // The screen position of a point of the window's client area.
    static POINT toScreen(HWND window, int x, int y);
    // The windows inside `parent` at any depth: an editor's, while it is open.
    static int childWindowCount(HWND parent);
};

}  // namespace hostkit
