// The X11 platform's small services: the clock, the UI thread, the pointer
// and the keys as the server has them now, and the pending paint.
#include "toolkit/Platform.h"

#include "toolkit/Frame.h"
#include "toolkit/x11/Connection.h"
#include "toolkit/x11/Events.h"
#include "toolkit/x11/Native.h"

#include <cstdlib>
#include <ctime>

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

uint32_t tickCount()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                        static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void sleepFor(uint32_t milliseconds)
{
    timespec wait;
    wait.tv_sec = milliseconds / 1000u;
    wait.tv_nsec = static_cast<long>(milliseconds % 1000u) * 1000000L;
    while (nanosleep(&wait, &wait) != 0) {
    }
}

uint32_t doubleClickTime()
{
    // X11 keeps no such setting of its own; this is the usual desktop value,
    // the same the Windows build reads from a fresh system.
    return 500;
}

bool refusesWindowlessEditor() { return true; }

uint32_t currentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

// Nothing to set up: each frame opens its own display connection.
bool enterUiThread() { return false; }

void leaveUiThread() {}

bool dispatchPendingPaint(NativeWindow* window)
{
    if (!window || !window->connection)
        return false;
    // A control's loop passes here: from now on it follows the live pointer.
    window->connection->moment.valid = false;
    return x11::dispatchEvents(window, x11::PaintsOnly);
}

ButtonState buttonState(NativeWindow* window)
{
    if (!window || !window->connection || !window->connection->usable())
        return 0;
    // A window that is going away holds no press: a drag loop running in it
    // ends, though the user still holds the button.
    if (window->destroyed || (window->frame && !window->frame->isWindowOpen()))
        return 0;
    Connection* c = window->connection;
    uint16_t mask = c->moment.mask;
    if (!c->moment.valid) {
        // The root always exists, even when our window has gone with its parent.
        xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(
            c->xcb(), xcb_query_pointer(c->xcb(), c->screen()->root), nullptr);
        if (!reply)
            return 0;
        mask = reply->mask;
        std::free(reply);
    }
    ButtonState state = 0;
    if (mask & XCB_KEY_BUT_MASK_BUTTON_1)
        state |= MouseLeft;
    if (mask & XCB_KEY_BUT_MASK_BUTTON_2)
        state |= MouseMiddle;
    if (mask & XCB_KEY_BUT_MASK_BUTTON_3)
        state |= MouseRight;
    if (mask & XCB_KEY_BUT_MASK_SHIFT)
        state |= KeyShift;
    if (mask & XCB_KEY_BUT_MASK_CONTROL)
        state |= KeyControl;
    if (mask & c->altMask())
        state |= KeyAlt;
    return state;
}

Point pointerPosition(NativeWindow* window)
{
    if (!window || !window->connection || !window->connection->usable())
        return Point(0, 0);
    Connection* c = window->connection;
    if (c->moment.valid)
        return Point(c->moment.rootX, c->moment.rootY);
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(c->xcb(), xcb_query_pointer(c->xcb(), c->screen()->root), nullptr);
    if (!reply)
        return Point(0, 0);
    const Point p(reply->root_x, reply->root_y);
    std::free(reply);
    return p;
}

bool windowOrigin(NativeWindow* window, Point& out)
{
    if (!window || !window->connection || window->destroyed || !window->connection->usable())
        return false;
    Connection* c = window->connection;
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        c->xcb(), xcb_translate_coordinates(c->xcb(), window->id, c->screen()->root, 0, 0),
        nullptr);
    if (!reply)
        return false;
    out = Point(reply->dst_x, reply->dst_y);
    std::free(reply);
    return true;
}

}  // namespace platform
