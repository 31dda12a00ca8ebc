// X11Host: a small host of Gyre.so on X11, for the Linux snapshot, the Linux
// GUI tests and whatever else must drive the editor as a user would. Loads
// the shared object through its exported main, records the plug-in's
// requests, makes a top-level window for the editor to live in, sends
// real pointer and key input through XTest on a connection of its own, and
// plays the source of a drag and drop (XDND).
#pragma once

#include "host/EffectRecord.h"

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct _XCBKeySymbols;

namespace x11host {

// One request the plug-in sent to the host.
struct Request {
    int32_t code;
    int32_t index;
    intptr_t value;
    float opt;
};

// The plug-in, loaded with dlopen and started through main. One at a time
// answers the host callback: the one made last.
class Plugin {
public:
    // Loads `path` and calls main; ok() tells whether that worked and
    // error() why not.
    explicit Plugin(const std::string& path);
    ~Plugin();   // closes the effect (opClose) and unloads the library
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    bool ok() const { return record != nullptr; }
    const std::string& error() const { return problem; }
    EffectRecord* effect() const { return record; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    float parameter(int32_t index);
    void setParameter(int32_t index, float value);

    // The editor's size from opEditorRect; false without an editor.
    bool editorSize(int32_t& width, int32_t& height);
    intptr_t openEditor(xcb_window_t parent);
    void closeEditor();
    void idle();   // opEditorIdle

    // Requests so far; any thread.
    std::vector<Request> requests() const;
    int count(int32_t code) const;
    void clearRequests();
    // Called for each request (on the thread that made it) before it is
    // recorded, e.g. to count host idles.
    std::function<void(const Request&)> onRequest;

private:
    static intptr_t callback(EffectRecord* record, int32_t code, int32_t index, intptr_t value,
                             void* ptr, float opt);

    void* library = nullptr;
    EffectRecord* record = nullptr;
    std::string problem;
    mutable std::mutex lock;
    std::vector<Request> recorded;
};

// Pixels as 0x00RRGGBB, rows top down.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Writes a PNG; false when it cannot.
    bool writePng(const std::string& path) const;
};

// The host's own display connection. UI side: a top-level window to parent
// the editor, and pixels read back. User side (any thread, its own
// connection): pointer and keys through XTest.
class Display {
public:
    Display();   // connects to $DISPLAY; ok() says whether it worked
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool ok() const { return connection != nullptr; }
    xcb_connection_t* xcb() const { return connection; }
    xcb_window_t root() const { return rootWindow; }

    // A mapped top-level window at (x, y) of the screen, no window manager
    // needed; destroyed with destroyWindow or with the Display.
    xcb_window_t makeWindow(int32_t x, int32_t y, int32_t width, int32_t height);
    void destroyWindow(xcb_window_t window);
    bool windowExists(xcb_window_t window);
    // The window's pixels as the screen shows them.
    Picture capture(xcb_window_t window, int32_t width, int32_t height);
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
DropOutcome dragAndDrop(Display& display, xcb_window_t target, xcb_window_t source,
                        const std::vector<std::string>& types, const std::string& data,
                        const std::function<void()>& ui);

// Answers a request for a selection that `display`'s connection owns with
// `data` in whatever type was asked for; false when `event` is no such
// request.
bool serveSelection(Display& display, const xcb_generic_event_t* event, const std::string& data);

// The text of `selection` (such as "CLIPBOARD") as UTF-8, asked for from
// `requestor`, a window of `display`'s, while `ui` runs; empty when the owner
// gave nothing.
std::string selectionText(Display& display, xcb_window_t requestor, const char* selection,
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

}  // namespace x11host
