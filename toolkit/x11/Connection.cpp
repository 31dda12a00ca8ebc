/*
 * Opens and holds one xcb display connection. open allocates it and runs setUp, which picks the
 * default screen and its root visual, interns every atom in one batch of requests, and loads the
 * keyboard map and the Alt modifier. Events pass through the deque kept: nextEvent, waitForEvent
 * and descriptorToWaitOn serve it before the socket, and takeEvent pulls one matching event out of
 * turn while parking the rest there in order. Key translation uses the XKB state when there is one
 * and the core keyboard map otherwise.
 */
#include "toolkit/x11/Connection.h"

#include "toolkit/Platform.h"

#include <cairo/cairo-xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include <poll.h>

namespace {

xcb_atom_t intern(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie)
{
    // A failed request gives XCB_ATOM_NONE, and the reply is freed in either case.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_window_t windowOfEvent(const xcb_generic_event_t* e)
{
    // The top bit of response_type marks an event sent by another client, so it is masked off.
    // Kinds not listed answer XCB_WINDOW_NONE, so dropEventsFor keeps them for any real window.
    switch (e->response_type & 0x7f) {
    case XCB_EXPOSE: return reinterpret_cast<const xcb_expose_event_t*>(e)->window;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: return reinterpret_cast<const xcb_button_press_event_t*>(e)->event;
    case XCB_MOTION_NOTIFY: return reinterpret_cast<const xcb_motion_notify_event_t*>(e)->event;
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: return reinterpret_cast<const xcb_key_press_event_t*>(e)->event;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: return reinterpret_cast<const xcb_focus_in_event_t*>(e)->event;
    case XCB_DESTROY_NOTIFY: return reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->event;
    case XCB_CLIENT_MESSAGE: return reinterpret_cast<const xcb_client_message_event_t*>(e)->window;
    case XCB_SELECTION_NOTIFY:
        return reinterpret_cast<const xcb_selection_notify_event_t*>(e)->requestor;
    default: return XCB_WINDOW_NONE;
    }
}

}  // namespace

Connection* Connection::open()
{
    Connection* c = new (std::nothrow) Connection;
    if (!c)
        return nullptr;
    // A failed setUp may still hold an open connection; deleting runs the destructor, which
    // disconnects it.
    if (!c->setUp()) {
        delete c;
        return nullptr;
    }
    return c;
}

bool Connection::setUp()
{
    int screenNumber = 0;
    // A null display name uses the environment's display, and screenNumber comes back as the
    // screen that name selects.
    xcb_ = xcb_connect(nullptr, &screenNumber);
    if (!xcb_ || xcb_connection_has_error(xcb_))
        return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(xcb_));
    // A screen number past the last leaves rem at zero, and set-up fails.
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return false;
    screen_ = it.data;
    // Searches every depth for the visual type whose id is the root visual; the outer loop stops
    // once it is found.
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen_); d.rem && !visual_;
         xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
             xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen_->root_visual) {
                visual_ = v.data;
                break;
            }
        }
    }
    // The drawing assumes direct colour with 8 bits a channel.
    if (!visual_ || visual_->_class != XCB_VISUAL_CLASS_TRUE_COLOR || screen_->root_depth < 24)
        return false;

    struct Name {
        const char* text;
        xcb_atom_t Atoms::*field;
    };
    static const Name kNames[] = {
        {"WM_PROTOCOLS", &Atoms::wmProtocols},
        {"XdndAware", &Atoms::xdndAware},
        {"XdndEnter", &Atoms::xdndEnter},
        {"XdndPosition", &Atoms::xdndPosition},
        {"XdndStatus", &Atoms::xdndStatus},
        {"XdndLeave", &Atoms::xdndLeave},
        {"XdndDrop", &Atoms::xdndDrop},
        {"XdndFinished", &Atoms::xdndFinished},
        {"XdndSelection", &Atoms::xdndSelection},
        {"XdndTypeList", &Atoms::xdndTypeList},
        {"XdndActionCopy", &Atoms::xdndActionCopy},
        {"XdndActionMove", &Atoms::xdndActionMove},
        {"text/uri-list", &Atoms::uriList},
        {"UTF8_STRING", &Atoms::utf8String},
        {"text/plain", &Atoms::textPlain},
        {"text/plain;charset=utf-8", &Atoms::textPlainUtf8},
        {"GYRE_DROP_DATA", &Atoms::gyreDropData},
        {"CLIPBOARD", &Atoms::clipboard},
        {"TARGETS", &Atoms::targets},
        {"GYRE_PASTE", &Atoms::gyrePaste},
        {"_NET_WM_WINDOW_TYPE", &Atoms::netWmWindowType},
        {"_NET_WM_WINDOW_TYPE_POPUP_MENU", &Atoms::netWmWindowTypePopupMenu},
    };
    constexpr size_t kCount = sizeof kNames / sizeof kNames[0];
    xcb_intern_atom_cookie_t cookies[kCount];
    // All intern requests are sent before any reply is read, so the atoms cost one round trip
    // rather than one per name.
    for (size_t i = 0; i < kCount; ++i)
        cookies[i] = xcb_intern_atom(xcb_, 0, static_cast<uint16_t>(std::strlen(kNames[i].text)),
                                     kNames[i].text);
    for (size_t i = 0; i < kCount; ++i)
        atoms_.*(kNames[i].field) = intern(xcb_, cookies[i]);

    setUpKeyboard();
    altMask_ = findAltMask();
    // Keyboard set-up failures do not fail the connection; only a broken connection does.
    return usable();
}

void Connection::setUpKeyboard()
{
    // Without XKB the core keyboard map still gives the plain keys.
    uint8_t event = 0;
    // Each step that fails leaves the later XKB pointers null, and keysym then falls back to the
    // core map.
    if (!xkb_x11_setup_xkb_extension(xcb_, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                     XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                     &event, nullptr))
        return;
    keyboardContext = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!keyboardContext)
        return;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(xcb_);
    if (device < 0)
        return;
    keymap = xkb_x11_keymap_new_from_device(keyboardContext, xcb_, device,
                                            XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap)
        keyState = xkb_x11_state_new_from_device(keymap, xcb_, device);
}

uint16_t Connection::findAltMask()
{
    // The modifier whose keys include Alt_L or Alt_R.
    xcb_get_modifier_mapping_reply_t* mods =
        xcb_get_modifier_mapping_reply(xcb_, xcb_get_modifier_mapping(xcb_), nullptr);
    if (!mods)
        return XCB_MOD_MASK_1;
    const xcb_setup_t* setup = xcb_get_setup(xcb_);
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        xcb_,
        xcb_get_keyboard_mapping(xcb_, setup->min_keycode,
                                 static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    // Mod1 is the answer when the keyboard mapping cannot be read or no Alt key is found.
    uint16_t found = XCB_MOD_MASK_1;
    if (map) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mods);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int perCode = map->keysyms_per_keycode;
        const int perMod = mods->keycodes_per_modifier;
        bool done = false;
        // Rows 0 to 2 are Shift, Lock and Control, so the search starts at row 3. Row m maps to
        // mask bit 1 << m, so Mod1 at row 3 gives 0x8.
        for (int mod = 3; mod < 8 && !done; ++mod) {   // Mod1 to Mod5
            for (int k = 0; k < perMod && !done; ++k) {
                const xcb_keycode_t code = codes[mod * perMod + k];
                // Keycodes outside the server's range, including 0 in an unused slot, are skipped
                // before the keysym table is indexed.
                if (code < setup->min_keycode || code > setup->max_keycode)
                    continue;
                const xcb_keysym_t* s = syms + (code - setup->min_keycode) * perCode;
                for (int i = 0; i < perCode; ++i) {
                    if (s[i] == 0xffe9 || s[i] == 0xffea) {   // Alt_L, Alt_R
                        found = static_cast<uint16_t>(1u << mod);
                        done = true;
                        break;
                    }
                }
            }
        }
        std::free(map);
    }
    std::free(mods);
    return found;
}

Connection::~Connection()
{
    for (xcb_generic_event_t* e : kept)
        std::free(e);
    if (keyState)
        xkb_state_unref(keyState);
    if (keymap)
        xkb_keymap_unref(keymap);
    if (keyboardContext)
        xkb_context_unref(keyboardContext);
    if (cairoDevice) {
        cairo_device_finish(cairoDevice);
        cairo_device_destroy(cairoDevice);
    }
    if (xcb_)
        xcb_disconnect(xcb_);
}

cairo_surface_t* Connection::makeSurface(xcb_drawable_t drawable, int width, int height)
{
    cairo_surface_t* surface = cairo_xcb_surface_create(xcb_, drawable, visual_, width, height);
    // The first surface's device gets a reference of its own, so the destructor can finish it
    // before disconnecting.
    if (!cairoDevice && cairo_surface_get_device(surface))
        cairoDevice = cairo_device_reference(cairo_surface_get_device(surface));
    return surface;
}

bool Connection::usable() const { return xcb_ && !xcb_connection_has_error(xcb_); }

xcb_generic_event_t* Connection::nextEvent()
{
    // Kept events come before the server's, so events set aside by takeEvent or waitForEvent are
    // handed out in arrival order.
    if (!kept.empty()) {
        xcb_generic_event_t* e = kept.front();
        kept.pop_front();
        return e;
    }
    return usable() ? xcb_poll_for_event(xcb_) : nullptr;
}

bool Connection::waitForEvent(int milliseconds)
{
    if (!kept.empty())
        return true;
    if (!usable())
        return false;
    // An event already in xcb's queue would never wake poll, so it is checked first.
    xcb_generic_event_t* e = xcb_poll_for_queued_event(xcb_);
    if (!e) {
        // Flushing first sends any buffered requests whose replies or events are being waited for.
        xcb_flush(xcb_);
        pollfd fd = {xcb_get_file_descriptor(xcb_), POLLIN, 0};
        if (poll(&fd, 1, milliseconds) <= 0)
            return false;
        e = xcb_poll_for_event(xcb_);
        if (!e)
            return false;
    }
    // The event is parked rather than returned; the next nextEvent hands it out.
    kept.push_back(e);
    return true;
}

int Connection::descriptorToWaitOn()
{
    if (!kept.empty())
        return -1;
    if (!usable())
        return -2;
    // Events read along with a reply sit in xcb's queue, not on the socket.
    if (xcb_generic_event_t* e = xcb_poll_for_queued_event(xcb_)) {
        kept.push_back(e);
        return -1;
    }
    xcb_flush(xcb_);
    return xcb_get_file_descriptor(xcb_);
}

void Connection::keepEvent(xcb_generic_event_t* event)
{
    if (event)
        kept.push_back(event);
}

xcb_generic_event_t* Connection::takeEvent(
    const std::function<bool(const xcb_generic_event_t*)>& wanted, uint32_t milliseconds)
{
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (wanted(*it)) {
            xcb_generic_event_t* e = *it;
            kept.erase(it);
            return e;
        }
    }
    const uint32_t start = platform::tickCount();
    while (usable()) {
        // Events that do not match go to the back of kept, after any already there, so nextEvent
        // sees them in order.
        if (xcb_generic_event_t* e = xcb_poll_for_event(xcb_)) {
            if (wanted(e))
                return e;
            kept.push_back(e);
            continue;
        }
        // start and waited are uint32_t, so the difference stays right across a wrap of the tick
        // count.
        const uint32_t waited = platform::tickCount() - start;
        if (waited >= milliseconds)
            break;
        xcb_flush(xcb_);
        pollfd fd = {xcb_get_file_descriptor(xcb_), POLLIN, 0};
        // Waits only for the time left; a wake without a complete event loops back to check the
        // clock.
        poll(&fd, 1, static_cast<int>(milliseconds - waited));
    }
    return nullptr;
}

void Connection::dropEventsFor(xcb_window_t window)
{
    for (auto it = kept.begin(); it != kept.end();) {
        if (windowOfEvent(*it) == window) {
            // kept owns its events, so removed ones are freed here.
            std::free(*it);
            it = kept.erase(it);
        } else {
            ++it;
        }
    }
}

uint32_t Connection::keysym(uint8_t keycode, uint16_t state)
{
    if (keyState) {
        // The event's state carries the modifiers and the layout group as they
        // were when the key went down.
        const xkb_layout_index_t group = (state >> 13) & 3;
        xkb_state_update_mask(keyState, state & 0xff, 0, 0, 0, 0, group);
        return xkb_state_key_get_one_sym(keyState, keycode);
    }
    // The core map: column 0 plain, column 1 shifted.
    const xcb_setup_t* setup = xcb_get_setup(xcb_);
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(xcb_, xcb_get_keyboard_mapping(xcb_, keycode, 1), nullptr);
    uint32_t sym = 0;
    if (map && keycode >= setup->min_keycode) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int n = xcb_get_keyboard_mapping_keysyms_length(map);
        // Column 1 is used only with Shift held and a nonzero shifted keysym there.
        const int column = (state & XCB_MOD_MASK_SHIFT) && n > 1 && syms[1] ? 1 : 0;
        sym = n > 0 ? syms[column] : 0;
    }
    std::free(map);
    return sym;
}

uint32_t Connection::latin1Character(uint8_t keycode, uint16_t state)
{
    uint32_t character = 0;
    if (keyState) {
        // Called only to load this event's modifiers and group into the XKB state.
        keysym(keycode, state);   // brings the state in line
        character = xkb_state_key_get_utf32(keyState, keycode);
    } else {
        const uint32_t sym = keysym(keycode, state);
        // Latin-1 keysyms are the characters themselves.
        if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff))
            character = sym;
    }
    // Control characters, DEL, the range 0x80 to 0x9f and anything past 0xff all give 0, so only
    // printable Latin-1 is returned.
    if (character < 0x20 || character == 0x7f || (character >= 0x80 && character < 0xa0) ||
        character > 0xff)
        return 0;
    return character;
}

void Connection::sync()
{
    if (!usable())
        return;
    // The server handles requests in order, so this reply arrives only after every earlier request
    // is done; the reply itself is discarded.
    std::free(xcb_get_input_focus_reply(xcb_, xcb_get_input_focus(xcb_), nullptr));
}
