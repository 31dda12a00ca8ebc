// The native side of Frame on X11: the frame's child window in the host's
// window, on a display connection of its own; the events the editor's idle
// reads from it; and the cursors.
#include "toolkit/Frame.h"

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Scale.h"
#include "toolkit/x11/Clipboard.h"
#include "toolkit/x11/Connection.h"
#include "toolkit/x11/DropReceiver.h"
#include "toolkit/x11/Events.h"
#include "toolkit/x11/Native.h"
#include "toolkit/x11/UriList.h"
#include "toolkit/x11/X11EditBox.h"

#include <cairo/cairo-xcb.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kFrameEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                  XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                  XCB_EVENT_MASK_FOCUS_CHANGE;

// Glyphs of the X cursor font for the cursors the frame can show.
uint16_t cursorGlyph(CursorType type)
{
    switch (type) {
    case CursorWait: return 150;               // watch
    case CursorResizeHorizontal: return 108;   // sb_h_double_arrow
    case CursorResizeVertical: return 116;     // sb_v_double_arrow
    case CursorMove: return 52;                // fleur
    case CursorResizeNESW: return 12;          // bottom_left_corner
    case CursorResizeNWSE: return 14;          // bottom_right_corner
    default: return 0;
    }
}

// A host that fits the editor into a box of its own may make our window
// larger than the frame. The frame stays at its size and place; the rest
// shows the backdrop's outermost colour, its border, rather than whatever
// the server left there.
void paintSurround(NativeWindow* w, const Rect& area)
{
    const Rect frame = scale::toDevice(w->frame->getBounds(), w->frame->scale());
    if (area.right <= frame.right && area.bottom <= frame.bottom)
        return;
    uint32_t border = 0;
    Bitmap* backdrop = w->frame->getBackdrop();
    if (backdrop && backdrop->image() && !backdrop->image()->pixels->pixels.empty())
        border = backdrop->image()->pixels->pixels.front();
    cairo_t* cr = cairo_create(w->surface.cairo);
    cairo_set_source_rgb(cr, ((border >> 16) & 0xff) / 255.0, ((border >> 8) & 0xff) / 255.0,
                         (border & 0xff) / 255.0);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_rectangle(cr, frame.left, frame.top, frame.width(), frame.height());
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_fill(cr);
    cairo_destroy(cr);
}

// `area` in device pixels, as the server reports it.
void paintArea(NativeWindow* w, const Rect& area)
{
    if (w->destroyed || !w->frame)
        return;
    {
        Canvas canvas(w->frame, &w->surface, w);
        w->frame->paintArea(&canvas, scale::coveringLogical(area, w->frame->scale()));
    }
    paintSurround(w, area);
    cairo_surface_flush(w->surface.cairo);
    xcb_flush(w->connection->xcb());
}

// Grows `total` to cover `r` as well.
void addDamage(Rect& total, bool& any, const Rect& r)
{
    if (!any) {
        total = r;
        any = true;
        return;
    }
    if (r.left < total.left)
        total.left = r.left;
    if (r.top < total.top)
        total.top = r.top;
    if (r.right > total.right)
        total.right = r.right;
    if (r.bottom > total.bottom)
        total.bottom = r.bottom;
}

// The state mask X gives an event is the one from before it: the pressed
// button's own bit is added.
Connection::PressMoment momentOf(const xcb_button_press_event_t* e)
{
    static const uint16_t kButtonBits[] = {0, XCB_BUTTON_MASK_1, XCB_BUTTON_MASK_2,
                                           XCB_BUTTON_MASK_3};
    Connection::PressMoment m;
    m.valid = true;
    m.mask = e->state;
    if (e->detail < sizeof kButtonBits / sizeof kButtonBits[0])
        m.mask |= kButtonBits[e->detail];
    m.rootX = e->root_x;
    m.rootY = e->root_y;
    return m;
}

void handlePress(NativeWindow* w, const xcb_button_press_event_t* e)
{
    Frame* frame = w->frame;
    const Point where = scale::toLogical(Point(e->event_x, e->event_y), frame->scale());
    Canvas canvas(frame, &w->surface, w);
    if (e->detail >= 1 && e->detail <= 3) {
        // All three buttons alike: the widget asks which one is down.
        frame->onButtonDown(&canvas, where);
    } else if (e->detail == 4 || e->detail == 5) {
        // The wheel comes to our window itself here, not through the host.
        frame->onScroll(&canvas, where, e->detail == 4 ? 1.0f : -1.0f);
    }
}

// Another client asks for the text copied from the edit box: as UTF-8 or
// Latin-1, or which of those we have.
void handOutClipboard(NativeWindow* w, const xcb_selection_request_event_t* r)
{
    Connection* c = w->connection;
    const Atoms& a = c->atoms();
    // Clients of the oldest conventions name no property: the target then.
    xcb_atom_t property = r->property != XCB_ATOM_NONE ? r->property : r->target;
    std::string held;
    if (r->owner != w->id || r->selection != a.clipboard || !x11::clipboardTextOf(w->id, held)) {
        property = XCB_ATOM_NONE;
    } else if (r->target == a.targets) {
        const xcb_atom_t offered[] = {a.targets, a.utf8String, XCB_ATOM_STRING};
        xcb_change_property(c->xcb(), XCB_PROP_MODE_REPLACE, r->requestor, property,
                            XCB_ATOM_ATOM, 32, 3, offered);
    } else if (r->target == a.utf8String || r->target == XCB_ATOM_STRING) {
        const std::string text = r->target == a.utf8String ? latin1ToUtf8(held) : held;
        xcb_change_property(c->xcb(), XCB_PROP_MODE_REPLACE, r->requestor, property, r->target, 8,
                            static_cast<uint32_t>(text.size()), text.data());
    } else {
        property = XCB_ATOM_NONE;
    }
    xcb_selection_notify_event_t answer;
    std::memset(&answer, 0, sizeof answer);
    answer.response_type = XCB_SELECTION_NOTIFY;
    answer.time = r->time;
    answer.requestor = r->requestor;
    answer.selection = r->selection;
    answer.target = r->target;
    answer.property = property;
    xcb_send_event(c->xcb(), 0, r->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&answer));
    xcb_flush(c->xcb());
}

// Fixed size hints: a host that embeds the window (through suil, say) gives
// it this size and no other. WM_NORMAL_HINTS by hand, as ICCCM lays it out.
void setFixedSizeHints(xcb_connection_t* x, xcb_window_t id, int32_t width, int32_t height)
{
    const uint32_t kMinSize = 1u << 4;
    const uint32_t kMaxSize = 1u << 5;
    const uint32_t kBaseSize = 1u << 8;
    uint32_t hints[18] = {};
    hints[0] = kMinSize | kMaxSize | kBaseSize;
    hints[5] = static_cast<uint32_t>(width);    // minimum
    hints[6] = static_cast<uint32_t>(height);
    hints[7] = static_cast<uint32_t>(width);    // maximum
    hints[8] = static_cast<uint32_t>(height);
    hints[15] = static_cast<uint32_t>(width);   // base
    hints[16] = static_cast<uint32_t>(height);
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

// One event of the frame's connection outside painting. Frees nothing.
void handle(NativeWindow* w, xcb_generic_event_t* e)
{
    X11EditBox* box = w->editBox;
    const xcb_window_t boxId = box ? box->id() : xcb_window_t(XCB_WINDOW_NONE);
    switch (e->response_type & 0x7f) {
    case XCB_BUTTON_PRESS: {
        auto* b = reinterpret_cast<xcb_button_press_event_t*>(e);
        if (b->event == w->id && !w->destroyed)
            handlePress(w, b);
        else if (box && b->event == boxId)
            box->onPress(b);
        break;
    }
    case XCB_BUTTON_RELEASE: {
        auto* b = reinterpret_cast<xcb_button_release_event_t*>(e);
        if (box && b->event == boxId)
            box->onRelease(b);
        break;
    }
    case XCB_MOTION_NOTIFY: {
        auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(e);
        if (box && m->event == boxId)
            box->onMotion(m);
        break;
    }
    case XCB_KEY_PRESS: {
        auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
        // Keys reach the box wherever they land in our windows while it is open.
        if (box && (k->event == boxId || k->event == w->id))
            box->onKey(k);
        break;
    }
    case XCB_FOCUS_IN: {
        auto* f = reinterpret_cast<xcb_focus_in_event_t*>(e);
        if (box && f->event == boxId)
            box->onFocusIn(f);
        break;
    }
    case XCB_FOCUS_OUT: {
        auto* f = reinterpret_cast<xcb_focus_out_event_t*>(e);
        if (box && f->event == boxId)
            box->onFocusOut(f);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        auto* d = reinterpret_cast<xcb_destroy_notify_event_t*>(e);
        if (d->window == w->id && !w->destroyed) {
            w->destroyed = true;
            if (w->frame)
                w->frame->nativeWindowDestroyed();
        }
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
        if (m->window == w->id && w->drops)
            w->drops->onClientMessage(m);
        break;
    }
    case XCB_SELECTION_NOTIFY: {
        auto* s = reinterpret_cast<xcb_selection_notify_event_t*>(e);
        if (s->requestor == w->id && w->drops)
            w->drops->onSelectionNotify(s);
        else if (box && s->requestor == boxId)
            box->onPasted(s);
        break;
    }
    case XCB_SELECTION_REQUEST:
        handOutClipboard(w, reinterpret_cast<xcb_selection_request_event_t*>(e));
        break;
    case XCB_PROPERTY_NOTIFY: {
        // The desktop's settings (Xft.dpi among them) live on the root.
        auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
        if (p->window == w->connection->screen()->root && p->atom == XCB_ATOM_RESOURCE_MANAGER)
            w->resourcesChanged = true;
        break;
    }
    case XCB_SELECTION_CLEAR: {
        auto* s = reinterpret_cast<xcb_selection_clear_event_t*>(e);
        if (s->owner == w->id && s->selection == w->connection->atoms().clipboard)
            x11::dropClipboardText(w->id);
        break;
    }
    default:
        break;   // errors of unchecked requests, and what we do not act on
    }
}

}  // namespace

namespace x11 {

bool dispatchEvents(NativeWindow* w, EventScope scope)
{
    Connection* c = w->connection;
    if (!c || !c->usable())
        return false;
    // Inside a press (a drag loop, a menu) only paints go on; the rest waits
    // for the pass that is already running further up.
    const bool paintsOnly = scope == PaintsOnly || c->handlingDepth > 0;
    ++c->handlingDepth;
    std::vector<xcb_generic_event_t*> waiting;
    Rect damage;
    bool damaged = false;
    bool painted = false;
    while (xcb_generic_event_t* e = c->nextEvent()) {
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_EXPOSE) {
            auto* x = reinterpret_cast<xcb_expose_event_t*>(e);
            if (x->window == w->id) {
                addDamage(damage, damaged, Rect(x->x, x->y, x->x + x->width, x->y + x->height));
                std::free(e);
                continue;
            }
            if (w->editBox && x->window == w->editBox->id()) {
                if (x->count == 0)
                    w->editBox->paint();
                std::free(e);
                continue;
            }
        }
        if (type == XCB_CONFIGURE_NOTIFY) {
            auto* n = reinterpret_cast<xcb_configure_notify_event_t*>(e);
            // The host sized our window; the exposures of what it added
            // follow. Cairo draws only as far as it is told, even in a drag.
            if (n->window == w->id && !w->destroyed) {
                w->width = n->width;
                w->height = n->height;
                cairo_xcb_surface_set_size(w->surface.cairo, w->width, w->height);
                std::free(e);
                continue;
            }
        }
        if (paintsOnly) {
            // Not ours to handle now (or a window of ours that a loop further
            // up is looking after, like a menu's): it stays queued, in order.
            waiting.push_back(e);
            continue;
        }
        // What was exposed so far is painted before the event that follows
        // it, so a press never acts on a stale picture.
        if (damaged) {
            paintArea(w, damage);
            damaged = false;
            painted = true;
        }
        if (type == XCB_BUTTON_PRESS)
            c->moment = momentOf(reinterpret_cast<const xcb_button_press_event_t*>(e));
        handle(w, e);
        c->moment.valid = false;
        std::free(e);
        if (!c->usable())
            break;
    }
    if (damaged) {
        paintArea(w, damage);
        painted = true;
    }
    for (xcb_generic_event_t* e : waiting)
        c->keepEvent(e);
    --c->handlingDepth;
    return painted;
}

}  // namespace x11

bool Frame::createNativeWindow(void* parent)
{
    if (!parent)
        return false;
    const xcb_window_t parentId = static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(parent));
    Connection* c = Connection::open();
    if (!c)
        return false;
    xcb_connection_t* x = c->xcb();
    // A window id that names nothing is refused here, with an error on our
    // own connection and nothing else.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(x, xcb_get_geometry(x, parentId), nullptr);
    if (!geometry) {
        delete c;
        return false;
    }
    std::free(geometry);

    NativeWindow* w = new (std::nothrow) NativeWindow;
    if (!w) {
        delete c;
        return false;
    }
    w->connection = c;
    w->parent = parentId;
    w->frame = this;
    const Rect device = scale::toDevice(bounds, scale_);
    w->width = device.width() > 0 ? device.width() : 1;
    w->height = device.height() > 0 ? device.height() : 1;
    w->id = xcb_generate_id(x);
    // Our own visual and colour map, whatever the host's window uses; no
    // background, so nothing is cleared before we paint.
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, kFrameEvents, c->screen()->default_colormap};
    xcb_void_cookie_t made = xcb_create_window_checked(
        x, c->screen()->root_depth, w->id, parentId, 0, 0, static_cast<uint16_t>(w->width),
        static_cast<uint16_t>(w->height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        c->screen()->root_visual,
        XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    xcb_generic_error_t* error = xcb_request_check(x, made);
    if (error) {
        std::free(error);
        delete w;
        delete c;
        return false;
    }
    w->surface.cairo = c->makeSurface(w->id, w->width, w->height);
    w->surface.window = w;
    setFixedSizeHints(x, w->id, w->width, w->height);
    // A change of the desktop's settings, the scale among them, comes as a
    // change of the root's resource database.
    const uint32_t rootEvents[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(x, c->screen()->root, XCB_CW_EVENT_MASK, rootEvents);
    xcb_map_window(x, w->id);
    window_ = w;
    enableDropTarget(true);
    xcb_flush(x);
    return true;
}

void Frame::applyScaleToWindow()
{
    NativeWindow* w = window_;
    if (!w || w->destroyed)
        return;
    xcb_connection_t* x = w->connection->xcb();
    const Rect device = scale::toDevice(bounds, scale_);
    const uint32_t size[] = {static_cast<uint32_t>(device.width() > 0 ? device.width() : 1),
                             static_cast<uint32_t>(device.height() > 0 ? device.height() : 1)};
    setFixedSizeHints(x, w->id, static_cast<int32_t>(size[0]), static_cast<int32_t>(size[1]));
    xcb_configure_window(x, w->id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    // Drawing may follow before the configure notify comes back.
    w->width = static_cast<int32_t>(size[0]);
    w->height = static_cast<int32_t>(size[1]);
    cairo_xcb_surface_set_size(w->surface.cairo, w->width, w->height);
    // Exposures of the whole window, what it had as well as what it gained:
    // every pixel is drawn at the new scale.
    xcb_clear_area(x, 1, w->id, 0, 0, 0, 0);
    xcb_flush(x);
}

void Frame::releaseNativeWindow()
{
    NativeWindow* w = window_;
    if (!w)
        return;
    Connection* c = w->connection;
    delete w->drops;
    w->drops = nullptr;
    x11::dropClipboardText(w->id);
    if (w->surface.cairo) {
        cairo_surface_finish(w->surface.cairo);
        cairo_surface_destroy(w->surface.cairo);
    }
    // The host may have destroyed our window with its own; then there is
    // nothing left to destroy, and the parent is never ours to touch.
    if (!w->destroyed)
        xcb_destroy_window(c->xcb(), w->id);
    if (w->cursor != XCB_CURSOR_NONE)
        xcb_free_cursor(c->xcb(), w->cursor);
    c->sync();
    delete c;
    delete w;
}

void Frame::showCursor(CursorType type)
{
    cursorSaved = true;
    NativeWindow* w = window_;
    if (!w || w->destroyed)
        return;
    xcb_connection_t* x = w->connection->xcb();
    xcb_cursor_t cursor = XCB_CURSOR_NONE;
    if (type != CursorDefault) {
        const uint16_t glyph = cursorGlyph(type);
        if (!glyph)
            return;
        const xcb_font_t font = xcb_generate_id(x);
        xcb_open_font(x, font, 6, "cursor");
        cursor = xcb_generate_id(x);
        xcb_create_glyph_cursor(x, cursor, font, font, glyph, glyph + 1, 0, 0, 0, 0xffff, 0xffff,
                                0xffff);
        xcb_close_font(x, font);
    }
    // None lets our window show whatever its parent shows, which is the
    // cursor there was before.
    xcb_change_window_attributes(x, w->id, XCB_CW_CURSOR, &cursor);
    if (w->cursor != XCB_CURSOR_NONE)
        xcb_free_cursor(x, w->cursor);
    w->cursor = cursor;
    xcb_flush(x);
}

void Frame::dispatchNativeEvents()
{
    if (window_)
        x11::dispatchEvents(window_, x11::Everything);
}
