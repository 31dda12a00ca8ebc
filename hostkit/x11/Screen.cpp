/*
 * Implements the X11 Screen over XCB. The one connection made in the constructor carries window
 * making, image reads, coordinate and focus queries, atoms and XTest input, and most requests end
 * in sync(), a round trip that returns only after the server has handled them. Windows made are
 * remembered so the destructor can destroy any that are left. Drag and drop and selection reading
 * send messages on that same connection and poll its events inside idleUntil, calling the caller's
 * ui on each pass so the other side can answer.
 */
#include "hostkit/x11/Screen.h"

#include <cairo/cairo.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace hostkit {

// -- Picture -----------------------------------------------------------------

bool Picture::writePng(const std::string& path) const
{
    if (width <= 0 || height <= 0)
        return false;
    // RGB24 keeps each pixel in a 32-bit word with the top byte unused, the same 0x00RRGGBB words
    // grab makes, so rows copy straight across.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Rows are copied one at a time because cairo's stride may be wider than width * 4 bytes.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride, &pixels[static_cast<size_t>(y) * width],
                    static_cast<size_t>(width) * 4);
    cairo_surface_mark_dirty(s);
    const bool written = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return written;
}

// -- Screen ------------------------------------------------------------------

Screen::Screen()
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    // connection is set only once connecting has worked, so on failure ok() is false and every
    // other member keeps its default.
    connection = c;
    rootWindow = it.data->root;
    visual = it.data->root_visual;
    depth = it.data->root_depth;
    symbols = xcb_key_symbols_alloc(c);
}

Screen::~Screen()
{
    if (!connection)
        return;
    // Windows still in made are destroyed before disconnecting; those already passed to
    // destroyWindow are no longer in the list.
    for (xcb_window_t w : made)
        xcb_destroy_window(connection, w);
    if (symbols)
        xcb_key_symbols_free(symbols);
    xcb_disconnect(connection);
}

xcb_window_t Screen::makeWindow(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const xcb_window_t w = xcb_generate_id(connection);
    // XCB takes values in the order of their mask bits: background pixel, override-redirect on,
    // then the event mask. Override-redirect keeps any window manager from moving or framing the
    // window, so it sits exactly at (x, y).
    const uint32_t values[] = {0x303030, 1, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection, depth, w, rootWindow, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(connection, w);
    made.push_back(w);
    sync();
    return w;
}

void Screen::resizeWindow(xcb_window_t window, int32_t width, int32_t height)
{
    const uint32_t size[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    sync();
}

void Screen::destroyWindow(xcb_window_t window)
{
    // A fixture whose set-up found no display still tears down.
    if (!connection)
        return;
    xcb_destroy_window(connection, window);
    // Removes the first matching id from made, so the destructor does not destroy it a second
    // time.
    for (auto it = made.begin(); it != made.end(); ++it) {
        if (*it == window) {
            made.erase(it);
            break;
        }
    }
    sync();
}

bool Screen::windowExists(xcb_window_t window)
{
    // The geometry request fails for an id that names no window, giving a null reply, so the
    // answer is whether a reply came back.
    xcb_get_geometry_reply_t* r =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    std::free(r);
    return r != nullptr;
}

Picture Screen::grab(xcb_window_t window, int32_t width, int32_t height)
{
    Picture p;
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
        nullptr);
    if (!r)
        return p;
    const int length = xcb_get_image_data_length(r);
    // The check expects four bytes per pixel with no row padding: 100 x 50 needs 20000 bytes. A
    // shorter reply leaves the Picture empty, with width 0.
    if (length >= width * height * 4) {
        p.width = width;
        p.height = height;
        p.pixels.resize(static_cast<size_t>(width) * height);
        const uint32_t* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(r));
        for (size_t i = 0; i < p.pixels.size(); ++i)
            p.pixels[i] = data[i] & 0xFFFFFFu;
    }
    std::free(r);
    return p;
}

bool Screen::toScreen(xcb_window_t window, int32_t x, int32_t y, int32_t& sx, int32_t& sy)
{
    xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, window, rootWindow, static_cast<int16_t>(x),
                                  static_cast<int16_t>(y)),
        nullptr);
    if (!r)
        return false;
    sx = r->dst_x;
    sy = r->dst_y;
    std::free(r);
    return true;
}

xcb_window_t Screen::focus()
{
    xcb_get_input_focus_reply_t* r =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t w = r ? r->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(r);
    return w;
}

std::vector<xcb_window_t> Screen::topLevels()
{
    std::vector<xcb_window_t> shown;
    // Only the root's direct children are looked at; each costs a round trip for its attributes,
    // and only viewable ones are kept.
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, rootWindow), nullptr);
    if (!tree)
        return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.push_back(children[i]);
        std::free(a);
    }
    std::free(tree);
    return shown;
}

void Screen::pump()
{
    // Flushes first so the server has the host's requests, then takes each queued event and frees
    // it unread.
    xcb_flush(connection);
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection))
        std::free(e);
}

void Screen::sync()
{
    // Asking for the input focus and waiting for the reply is a round trip: the server answers
    // only after handling every earlier request on this connection.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

xcb_atom_t Screen::atom(const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

void Screen::moveTo(int32_t screenX, int32_t screenY)
{
    // Motion relative to the root with detail 0 moves the pointer to absolute screen coordinates.
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, rootWindow,
                        static_cast<int16_t>(screenX), static_cast<int16_t>(screenY), 0);
    sync();
}

void Screen::buttonDown(int button)
{
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, static_cast<uint8_t>(button),
                        XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    sync();
}

void Screen::buttonUp(int button)
{
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, static_cast<uint8_t>(button),
                        XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    sync();
}

void Screen::click(int button)
{
    buttonDown(button);
    buttonUp(button);
}

void Screen::wheel(int notches)
{
    // Positive notches press button 4 and others button 5: -3 gives three clicks of button 5, and
    // 0 gives none.
    const int button = notches > 0 ? 4 : 5;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i)
        click(button);
}

uint8_t Screen::keycodeOf(uint32_t keysym, bool& shifted)
{
    shifted = false;
    if (!symbols)
        return 0;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    if (!codes)
        return 0;
    const uint8_t code = codes[0];
    std::free(codes);
    // Shift is needed when the symbol is only in the shifted column.
    shifted = code && xcb_key_symbols_get_keysym(symbols, code, 0) != keysym &&
              xcb_key_symbols_get_keysym(symbols, code, 1) == keysym;
    return code;
}

void Screen::keyDown(uint32_t keysym)
{
    bool shifted = false;
    const uint8_t code = keycodeOf(keysym, shifted);
    // A symbol with no key sends nothing. Shift is not pressed here, so keyDown and keyUp on their
    // own send the key's unshifted meaning; tap adds Shift.
    if (!code)
        return;
    xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    sync();
}

void Screen::keyUp(uint32_t keysym)
{
    bool shifted = false;
    const uint8_t code = keycodeOf(keysym, shifted);
    if (!code)
        return;
    xcb_test_fake_input(connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0,
                        0);
    sync();
}

void Screen::tap(uint32_t keysym)
{
    bool shifted = false;
    if (!keycodeOf(keysym, shifted))
        return;
    const uint32_t shiftKey = 0xffe1;   // Shift_L
    // Shift goes down before the key and comes up after it: a symbol found only in a key's shifted
    // column sends Shift down, the key down and up, then Shift up.
    if (shifted)
        keyDown(shiftKey);
    keyDown(keysym);
    keyUp(keysym);
    if (shifted)
        keyUp(shiftKey);
}

void Screen::type(const std::string& text)
{
    for (char c : text)
        tap(static_cast<unsigned char>(c));   // ASCII keysyms are the characters
}

// -- Drag and drop -------------------------------------------------------------

DropOutcome dragAndDrop(Screen& display, xcb_window_t target, xcb_window_t source,
                        const std::vector<std::string>& types, const std::string& data,
                        const std::function<void()>& ui)
{
    // The target asks the owner of XdndSelection for the data, so source takes it first; the
    // target's requests then arrive on this connection.
    xcb_connection_t* c = display.xcb();
    const xcb_atom_t status = display.atom("XdndStatus");
    const xcb_atom_t finished = display.atom("XdndFinished");
    xcb_set_selection_owner(c, source, display.atom("XdndSelection"), XCB_CURRENT_TIME);
    std::vector<xcb_atom_t> atoms;
    for (const std::string& t : types)
        atoms.push_back(display.atom(t.c_str()));
    auto send = [&](const char* message, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4) {
        xcb_client_message_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = target;
        e.type = display.atom(message);
        e.data.data32[0] = source;
        e.data.data32[1] = d1;
        e.data.data32[2] = d2;
        e.data.data32[3] = d3;
        e.data.data32[4] = d4;
        xcb_send_event(c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        xcb_flush(c);
    };
    // XdndEnter carries the protocol version in the top byte of its second word and at most three
    // types; types beyond the third are not offered.
    send("XdndEnter", 5u << 24, atoms.size() > 0 ? atoms[0] : 0, atoms.size() > 1 ? atoms[1] : 0,
         atoms.size() > 2 ? atoms[2] : 0);
    // The position word packs root x in the high half and y in the low half: 10 << 16 | 10 is (10,
    // 10), with the copy action.
    send("XdndPosition", 0, (10u << 16) | 10u, XCB_CURRENT_TIME, display.atom("XdndActionCopy"));
    DropOutcome outcome;
    bool dropped = false;
    idleUntil(
        [&] { return outcome.finished; },
        [&] {
            ui();
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                const uint8_t type = e->response_type & 0x7f;
                if (type == XCB_CLIENT_MESSAGE) {
                    auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                    if (m->type == status) {
                        outcome.statusSeen = true;
                        // Bit 0 of the second word says whether the target accepts; the fifth word
                        // is the action it would take.
                        outcome.accepted = m->data.data32[1] & 1;
                        outcome.action = m->data.data32[4];
                    } else if (m->type == finished) {
                        outcome.finished = true;
                        outcome.taken = m->data.data32[1] & 1;
                    }
                } else {
                    // Any other event, such as the target's SelectionRequest, goes to
                    // serveSelection, which ignores anything that is not a request.
                    serveSelection(display, e, data);
                }
                std::free(e);
            }
            // The drop is sent once, after the first status, whether or not that status accepted
            // it.
            if (outcome.statusSeen && !dropped) {
                dropped = true;
                send("XdndDrop", 0, XCB_CURRENT_TIME, 0, 0);
            }
        });
    // When no XdndFinished arrives within idleUntil's default 5000 ms, the outcome is returned as
    // it stands, with finished false.
    return outcome;
}

bool serveSelection(Screen& display, const xcb_generic_event_t* event, const std::string& data)
{
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
        return false;
    xcb_connection_t* c = display.xcb();
    auto* r = reinterpret_cast<const xcb_selection_request_event_t*>(event);
    // The data goes into the property the requestor named, in 8-bit units and typed as the target
    // it asked for, before the notify tells it to read.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, r->target, 8,
                        static_cast<uint32_t>(data.size()), data.data());
    xcb_selection_notify_event_t n;
    std::memset(&n, 0, sizeof n);
    n.response_type = XCB_SELECTION_NOTIFY;
    n.requestor = r->requestor;
    n.selection = r->selection;
    n.target = r->target;
    n.property = r->property;
    n.time = r->time;
    xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(c);
    return true;
}

std::string selectionText(Screen& display, xcb_window_t requestor, const char* selection,
                          const std::function<void()>& ui)
{
    xcb_connection_t* c = display.xcb();
    const xcb_atom_t property = display.atom("X11HOST_SELECTION");
    // Asks the owner to write the text as UTF8_STRING into X11HOST_SELECTION on requestor.
    xcb_convert_selection(c, requestor, display.atom(selection), display.atom("UTF8_STRING"),
                          property, XCB_CURRENT_TIME);
    xcb_flush(c);
    bool answered = false;
    xcb_atom_t got = XCB_ATOM_NONE;
    idleUntil(
        [&] { return answered; },
        [&] {
            ui();
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                if ((e->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                    answered = true;
                    got = reinterpret_cast<xcb_selection_notify_event_t*>(e)->property;
                }
                std::free(e);
            }
        });
    // NONE means the owner refused, or that no answer came within the wait.
    if (got == XCB_ATOM_NONE)
        return std::string();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 1, requestor, got, XCB_GET_PROPERTY_TYPE_ANY, 0, 16384), nullptr);
    std::string text;
    if (reply && reply->format == 8)
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}

// -- Running a script ----------------------------------------------------------

bool runAsUser(const std::function<void()>& user, const std::function<void()>& ui,
               uint32_t limitMs)
{
    std::atomic<bool> finished{false};
    std::thread script([&] {
        user();
        finished = true;
    });
    // The join also waits after the limit has passed, so this answers only once user has returned,
    // false when that was late.
    const bool done = idleUntil([&] { return finished.load(); }, ui, limitMs);
    script.join();
    return done;
}

bool waitUntil(const std::function<bool()>& done, uint32_t limitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        // Past the limit done is asked once more, so a condition met during the last sleep still
        // counts.
        if (std::chrono::steady_clock::now() > end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool idleUntil(const std::function<bool()>& done, const std::function<void()>& ui,
               uint32_t limitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return done();
        ui();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace hostkit
