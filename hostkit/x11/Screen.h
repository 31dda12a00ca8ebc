// Screen, X11 form: the host's own display connection. A top-level window
// for an editor to live in and its pixels read back; real pointer and key
// input through XTest on a connection of its own; the source of a drag and
// drop (XDND) and the selections; and the loops a host's UI thread runs
// while a user thread types and drags.
#pragma once

#include "hostkit/Picture.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XCBKeySymbols;

namespace hostkit {

// UI side: a top-level window to parent the editor, and pixels read back.
// User side (any thread, its own connection): pointer and keys through XTest.
// The editor reads its own connection in its idle: there the host's pump is
// its idle, and pump() only handles the host's connection.
class Screen {
public:
    Screen();   // connects to $DISPLAY; ok() says whether it worked
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool ok() const { return connection != nullptr; }
    xcb_connection_t* xcb() const { return connection; }
    xcb_window_t root() const { return rootWindow; }

    // A mapped top-level window at (x, y) of the screen, no window manager
    // needed; destroyed with destroyWindow or with the Screen.
    xcb_window_t makeWindow(int32_t x, int32_t y, int32_t width, int32_t height);
    void destroyWindow(xcb_window_t window);
    // What a host does when the editor asks for a new size.
    void resizeWindow(xcb_window_t window, int32_t width, int32_t height);
    bool windowExists(xcb_window_t window);
    // Takes what the server sent the host's connection (its windows'
    // structure events), without waiting, and drops it.
    void pump();
    // The top-left width x height pixels of the window as the screen shows them.
    Picture grab(xcb_window_t window, int32_t width, int32_t height);
    // The screen position of a window's point.
    bool toScreen(xcb_window_t window, int32_t x, int32_t y, int32_t& sx, int32_t& sy);
    // The window that has the keyboard focus.
    xcb_window_t focus();
    // The mapped windows right under the root, such as an open menu's.
    std::vector<xcb_window_t> topLevels();
    // Every request sent so far has been handled by the server.
    void sync();
    // The atom of a name, made if need be.
    xcb_atom_t atom(const char* name);

    // -- Real input (XTest) -----------------------------------------------
    void moveTo(int32_t screenX, int32_t screenY);
    void buttonDown(int button);   // 1 left, 2 middle, 3 right, 4/5 wheel
    void buttonUp(int button);
    void click(int button = 1);
    void wheel(int notches);       // up for positive
    void keyDown(uint32_t keysym);
    void keyUp(uint32_t keysym);
    void tap(uint32_t keysym);     // down and up
    void type(const std::string& text);   // plain ASCII, shift where needed

private:
    uint8_t keycodeOf(uint32_t keysym, bool& shifted);

    xcb_connection_t* connection = nullptr;
    xcb_window_t rootWindow = 0;
    xcb_visualid_t visual = 0;
    uint8_t depth = 0;
    _XCBKeySymbols* symbols = nullptr;   // owned
    std::vector<xcb_window_t> made;
};

// What an XDND target answered a source.
struct DropOutcome {
    bool statusSeen = false;   // it answered the position
    bool accepted = false;     // saying it would take the drop
    xcb_atom_t action = XCB_ATOM_NONE;   // with this action
    bool finished = false;     // it reported the end of the drop
    bool taken = false;        // saying it took the data
};

// Plays an XDND source on `display`'s connection, from its window `source`
// onto `target`: enter with `types`, one position, the drop once the target
// has answered, and `data` when the target asks for it. `ui` lets the
// target's side handle its events meanwhile (an editor's idle). The target
// reads the pointer for the drop's position and keys: put it there first.
DropOutcome dragAndDrop(Screen& display, xcb_window_t target, xcb_window_t source,
                        const std::vector<std::string>& types, const std::string& data,
                        const std::function<void()>& ui);

// Answers a request for a selection that `display`'s connection owns with
// `data` in whatever type was asked for; false when `event` is no such
// request.
bool serveSelection(Screen& display, const xcb_generic_event_t* event, const std::string& data);

// The text of `selection` (such as "CLIPBOARD") as UTF-8, asked for from
// `requestor`, a window of `display`'s, while `ui` runs; empty when the owner
// gave nothing.
std::string selectionText(Screen& display, xcb_window_t requestor, const char* selection,
                          const std::function<void()>& ui);

// Runs `ui` on the calling thread (the host's UI thread: idle the editor
// there) until `user` has finished on a thread of its own; answers false
// when it had not finished within `limitMs`, which only keeps a broken test
// from hanging.
bool runAsUser(const std::function<void()>& user, const std::function<void()>& ui,
               uint32_t limitMs = 30000);

// On a user thread: waits until `done` answers true or `limitMs` has passed;
// answers done(). A press held until the editor has seen it is the usual use:
// controls read the buttons as they are when they handle the press.
bool waitUntil(const std::function<bool()>& done, uint32_t limitMs = 5000);

// Calls `ui` until `done` answers true or `limitMs` has passed; answers done().
bool idleUntil(const std::function<bool()>& done, const std::function<void()>& ui,
               uint32_t limitMs = 5000);

}  // namespace hostkit
