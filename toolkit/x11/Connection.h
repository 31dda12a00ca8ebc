// Connection: one display connection of the toolkit's own, opened by a frame
// for its window and closed with it. Holds what every part of the X11
// platform needs of the display: the screen and its visual, the atoms, the
// keyboard's layout, and the queue of events read but not yet handled.
#pragma once

#include <xcb/xcb.h>

#include <cairo/cairo.h>

#include <cstdint>
#include <deque>
#include <functional>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// The atoms the toolkit speaks, interned once per connection.
struct Atoms {
    xcb_atom_t wmProtocols = 0;
    xcb_atom_t xdndAware = 0;
    xcb_atom_t xdndEnter = 0;
    xcb_atom_t xdndPosition = 0;
    xcb_atom_t xdndStatus = 0;
    xcb_atom_t xdndLeave = 0;
    xcb_atom_t xdndDrop = 0;
    xcb_atom_t xdndFinished = 0;
    xcb_atom_t xdndSelection = 0;
    xcb_atom_t xdndTypeList = 0;
    xcb_atom_t xdndActionCopy = 0;
    xcb_atom_t xdndActionMove = 0;
    xcb_atom_t uriList = 0;      // text/uri-list
    xcb_atom_t utf8String = 0;   // UTF8_STRING
    xcb_atom_t textPlain = 0;    // text/plain
    xcb_atom_t textPlainUtf8 = 0;   // text/plain;charset=utf-8
    xcb_atom_t gyreDropData = 0;    // our property for the dropped data
    xcb_atom_t clipboard = 0;       // CLIPBOARD
    xcb_atom_t targets = 0;         // TARGETS
    xcb_atom_t gyrePaste = 0;       // our property for pasted text
    xcb_atom_t netWmWindowType = 0;
    xcb_atom_t netWmWindowTypePopupMenu = 0;
};

// UI thread only: the thread that opened the frame. Errors of requests come
// back on this connection alone (never through a process-wide handler), so a
// window that vanished under us costs a failed request, not the process.
class Connection {
public:
    // Null when there is no display to connect to, or it is unusable.
    static Connection* open();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* xcb() const { return xcb_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_visualtype_t* visual() const { return visual_; }
    const Atoms& atoms() const { return atoms_; }
    // False once the server has gone or the connection failed for good.
    bool usable() const;

    // The next event: one put back first, then what the server has sent.
    // Never blocks; null when there is none. The caller frees it.
    xcb_generic_event_t* nextEvent();
    // Waits up to `milliseconds` for an event to arrive; true when one is there.
    bool waitForEvent(int milliseconds);
    // For a caller that waits for events outside the UI's own calls: sends
    // what is buffered and answers the descriptor to poll; -1 when an event
    // has come already (read or kept), which no poll would show; -2 when the
    // connection has failed and nothing more will come.
    int descriptorToWaitOn();
    // Keeps an event for a later nextEvent, after those already kept. Takes
    // ownership.
    void keepEvent(xcb_generic_event_t* event);
    // Takes the first event that `wanted` accepts out of turn, waiting up to
    // `milliseconds` for it to come; every other one stays queued for
    // nextEvent, in order. Null when none came in time. The caller frees it.
    xcb_generic_event_t* takeEvent(const std::function<bool(const xcb_generic_event_t*)>& wanted,
                                   uint32_t milliseconds);
    // Frees every event kept for `window` (a window that is going away).
    void dropEventsFor(xcb_window_t window);

    // The keyboard: the keysym and the Latin-1 character (0 for none) of a key
    // with the modifier state of its event.
    uint32_t keysym(uint8_t keycode, uint16_t state);
    uint32_t latin1Character(uint8_t keycode, uint16_t state);
    // The modifier bit Alt sits on (Mod1 on almost every layout).
    uint16_t altMask() const { return altMask_; }

    // A cairo surface on one of this connection's windows. Make every one
    // here: cairo keeps its state for a connection until told the connection
    // is going, and a later connection at the same address would find that
    // state, with the old connection's screens in it.
    cairo_surface_t* makeSurface(xcb_drawable_t drawable, int width, int height);

    // Sends the requests made so far and waits until the server has handled
    // them: after this, a query sees their effect.
    void sync();

    // How deep event handling is nested on this connection: a control's drag
    // loop runs inside the handling of its press, and events that arrive
    // meanwhile wait for the outer loop, as they do on a system that queues
    // them for the window.
    int handlingDepth = 0;

    // The buttons, keys and pointer as a press saw them. Input waits for the
    // host's idle, which some hosts call a few times a second, so a press is
    // often read after its release, or after the pointer has moved on; the
    // controls ask for the buttons and pointer "as they are now" when they
    // take a press. While one is handled they get its moment instead, until
    // a loop of theirs looks at the display again (the pending paint of its
    // pass), and from then on the live state, as before.
    struct PressMoment {
        bool valid = false;
        uint16_t mask = 0;   // the X state mask with the pressed button's bit
        int16_t rootX = 0;
        int16_t rootY = 0;
    };
    PressMoment moment;

private:
    Connection() = default;
    bool setUp();
    void setUpKeyboard();
    uint16_t findAltMask();

    xcb_connection_t* xcb_ = nullptr;   // owned
    xcb_screen_t* screen_ = nullptr;    // part of the connection's set-up
    xcb_visualtype_t* visual_ = nullptr;
    Atoms atoms_;
    std::deque<xcb_generic_event_t*> kept;   // owned
    xkb_context* keyboardContext = nullptr;  // owned; null without XKB
    xkb_keymap* keymap = nullptr;            // owned
    xkb_state* keyState = nullptr;           // owned
    uint16_t altMask_ = XCB_MOD_MASK_1;
    cairo_device_t* cairoDevice = nullptr;   // one reference; null before the first surface
};
