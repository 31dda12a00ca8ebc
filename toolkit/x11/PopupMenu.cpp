// The X11 pop-up menu, drawn by us: an override-redirect window per open
// (sub)menu at its screen position, with the pointer and the keyboard
// grabbed while it is shown, tracked modally like the system's menus on
// Windows: mouse and arrow keys light items, Return or a click chooses,
// Escape or a click outside closes, Right and Left open and close submenus,
// and an item's underlined key chooses it.
#include "toolkit/PopupMenu.h"

#include "toolkit/Frame.h"
#include "toolkit/Scale.h"
#include "toolkit/x11/Connection.h"
#include "toolkit/x11/GdiFont.h"
#include "toolkit/x11/MenuLayout.h"
#include "toolkit/x11/Native.h"

#include <cairo/cairo-xcb.h>

#include <cctype>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// The look of a fresh Windows system's menus.
const Color kMenuBack(255, 255, 255);
const Color kMenuText(0, 0, 0);
const Color kGrayText(166, 166, 166);
const Color kHighlight(48, 150, 250);
const Color kHighlightText(255, 255, 255);
const Color kEdge(160, 160, 160);

void setSource(cairo_t* cr, const Color& c)
{
    cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

// The menu's font, metrics and strokes at a frame's scale: the design's
// pixels mapped by the rule, the text laid out by its own metrics.
GdiFont* menuFont(int32_t scale)
{
    return GdiFont::find("Arial", scale::toDevice(12, scale), false, false);
}

MenuMetrics scaledMetrics(int32_t scale)
{
    const MenuMetrics design;
    MenuMetrics m;
    m.itemHeight = scale::toDevice(design.itemHeight, scale);
    m.separatorHeight = scale::toDevice(design.separatorHeight, scale);
    m.border = scale::toDevice(design.border, scale);
    m.checkColumn = scale::toDevice(design.checkColumn, scale);
    m.arrowColumn = scale::toDevice(design.arrowColumn, scale);
    m.minimumTextWidth = scale::toDevice(design.minimumTextWidth, scale);
    return m;
}

// A block of the design's pixels (x, y, w, h) from the device point
// (originX, originY), edge by edge.
void designBlock(cairo_t* cr, int32_t scale, int32_t originX, int32_t originY, int32_t x,
                 int32_t y, int32_t w, int32_t h)
{
    const int32_t left = scale::toDevice(x, scale), top = scale::toDevice(y, scale);
    cairo_rectangle(cr, originX + left, originY + top, scale::toDevice(x + w, scale) - left,
                    scale::toDevice(y + h, scale) - top);
}

}  // namespace

class X11PopupMenu;

struct MenuEntry {
    std::string caption;   // as shown, without its '&' marks
    int32_t key = -1;      // the index in `caption` of the underlined key; -1 for none
    int32_t command = -1;
    int32_t flags = 0;
    bool separator = false;
    X11PopupMenu* submenu = nullptr;   // owned
};

class X11PopupMenu : public PopupMenu {
public:
    std::vector<MenuEntry> entries;

    // While shown.
    xcb_window_t id = XCB_WINDOW_NONE;
    cairo_surface_t* surface = nullptr;   // owned
    std::vector<MenuLayoutItem> layout;
    Point origin;                         // screen position
    int32_t width = 0;
    int32_t height = 0;
    int32_t lit = -1;                     // the highlighted entry
    int32_t scale = 100;                  // the frame's, given by show

    bool choosable(int32_t i) const
    {
        return i >= 0 && !entries[i].separator && !entries[i].submenu &&
               !(entries[i].flags & (MenuItemGrayed | MenuItemDisabled));
    }
    bool contains(const Point& screen) const
    {
        return screen.x >= origin.x && screen.x < origin.x + width && screen.y >= origin.y &&
               screen.y < origin.y + height;
    }

    bool show(Connection* c, const Point& at, int32_t percent);
    void hide(Connection* c);
    void paint();
    void freeTree();
};

bool X11PopupMenu::show(Connection* c, const Point& at, int32_t percent)
{
    scale = percent;
    GdiFont* font = menuFont(scale);
    if (!font)
        return false;
    layout.assign(entries.size(), MenuLayoutItem());
    for (size_t i = 0; i < entries.size(); ++i) {
        layout[i].separator = entries[i].separator;
        layout[i].columnBreak = (entries[i].flags & MenuItemColumnBreak) != 0;
        layout[i].textWidth = font->width(entries[i].caption.data(), entries[i].caption.size());
        if (entries[i].key >= 0)
            layout[i].key = static_cast<char>(
                std::tolower(static_cast<unsigned char>(entries[i].caption[entries[i].key])));
    }
    layOutMenu(layout, scaledMetrics(scale), width, height);
    origin = placeOnScreen(at, width, height, c->screen()->width_in_pixels,
                           c->screen()->height_in_pixels);
    lit = -1;

    xcb_connection_t* x = c->xcb();
    id = xcb_generate_id(x);
    const uint32_t values[] = {
        XCB_BACK_PIXMAP_NONE,
        0,
        1,   // override-redirect: no window manager places or decorates a menu
        1,   // save-under
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS,
        c->screen()->default_colormap,
    };
    xcb_create_window(x, c->screen()->root_depth, id, c->screen()->root,
                      static_cast<int16_t>(origin.x), static_cast<int16_t>(origin.y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, c->screen()->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT |
                          XCB_CW_SAVE_UNDER | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
                      values);
    const xcb_atom_t type = c->atoms().netWmWindowTypePopupMenu;
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, c->atoms().netWmWindowType, XCB_ATOM_ATOM, 32,
                        1, &type);
    surface = c->makeSurface(id, width, height);
    xcb_map_window(x, id);
    paint();
    return true;
}

void X11PopupMenu::hide(Connection* c)
{
    if (id == XCB_WINDOW_NONE)
        return;
    if (surface) {
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        surface = nullptr;
    }
    xcb_destroy_window(c->xcb(), id);
    c->dropEventsFor(id);
    id = XCB_WINDOW_NONE;
    lit = -1;
}

void X11PopupMenu::paint()
{
    GdiFont* font = menuFont(scale);
    if (!surface || !font)
        return;
    const int32_t px = scale::toDevice(1, scale);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    setSource(cr, kMenuBack);
    cairo_paint(cr);
    setSource(cr, kEdge);
    cairo_rectangle(cr, 0, 0, width, px);
    cairo_rectangle(cr, 0, height - px, width, px);
    cairo_rectangle(cr, 0, 0, px, height);
    cairo_rectangle(cr, width - px, 0, px, height);
    cairo_fill(cr);
    const MenuMetrics m = scaledMetrics(scale);
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        const Rect& r = layout[i].rect;
        if (e.flags & MenuItemColumnBreak && r.left > m.border) {
            setSource(cr, kEdge);
            cairo_rectangle(cr, r.left - px, m.border, px, height - 2 * m.border);
            cairo_fill(cr);
        }
        if (e.separator) {
            setSource(cr, kEdge);
            cairo_rectangle(cr, r.left + px, (r.top + r.bottom) / 2, r.width() - 2 * px, px);
            cairo_fill(cr);
            continue;
        }
        const bool isLit = static_cast<int32_t>(i) == lit;
        if (isLit) {
            setSource(cr, kHighlight);
            cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
            cairo_fill(cr);
        }
        Color ink = kMenuText;
        if (e.flags & MenuItemGrayed)
            ink = kGrayText;
        else if (isLit)
            ink = kHighlightText;
        setSource(cr, ink);
        const int32_t baseline = r.top + (r.height() - font->height()) / 2 + font->ascent();
        font->draw(cr, e.caption.data(), e.caption.size(), r.left + m.checkColumn, baseline);
        if (e.key >= 0) {
            // The key underlined, a row below the baseline, as the system shows it.
            const int32_t from = font->width(e.caption.data(), static_cast<size_t>(e.key));
            const int32_t to = font->width(e.caption.data(), static_cast<size_t>(e.key) + 1);
            cairo_rectangle(cr, r.left + m.checkColumn + from, baseline + px, to - from, px);
            cairo_fill(cr);
        }
        const int32_t middle = (r.top + r.bottom) / 2;
        if (e.flags & MenuItemChecked) {
            // A tick drawn in the design's pixels: down two, then up four.
            for (int k = 0; k < 3; ++k)
                designBlock(cr, scale, r.left, middle, 6 + k, -1 + k, 1, 2);
            for (int k = 0; k < 5; ++k)
                designBlock(cr, scale, r.left, middle, 9 + k, 1 - k, 1, 2);
            cairo_fill(cr);
        }
        if (e.submenu) {
            const int32_t x = r.right - scale::toDevice(12, scale);
            for (int k = 0; k < 4; ++k)
                designBlock(cr, scale, x, middle, k, -3 + k, 1, 7 - 2 * k);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

void X11PopupMenu::freeTree()
{
    for (MenuEntry& e : entries) {
        if (e.submenu) {
            e.submenu->freeTree();
            delete e.submenu;
            e.submenu = nullptr;
        }
    }
}

namespace {

// The modal loop of one opening: the chain of open menus from the top one
// to the deepest submenu, and the rules for input.
class MenuTracker {
public:
    MenuTracker(Connection* c, Frame* frame, X11PopupMenu* top, bool rightButtonToo)
        : c(c), frame(frame), rightButtonToo(rightButtonToo)
    {
        chain.push_back(top);
    }

    int32_t run();

private:
    X11PopupMenu* deepest() const { return chain.back(); }
    int32_t menuAt(const Point& screen) const;
    void closeBelow(size_t level);
    void light(X11PopupMenu* menu, int32_t item);
    bool openSubmenu(size_t level, bool lightFirst);
    void onMotion(const Point& screen);
    void onKey(const xcb_key_press_event_t* e);
    void choose(X11PopupMenu* menu, int32_t item);
    void chooseOrClose(X11PopupMenu* menu, int32_t item);

    Connection* c;
    Frame* frame;
    bool rightButtonToo;
    std::vector<X11PopupMenu*> chain;   // borrowed; all belong to the top menu's tree
    bool done = false;
    int32_t result = -1;
    bool moved = false;        // the pointer has moved since the menu opened
    bool pressedInside = false;
    Point openedAt;
    bool haveOpenedAt = false;
};

int32_t MenuTracker::menuAt(const Point& screen) const
{
    for (size_t i = chain.size(); i-- > 0;) {
        if (chain[i]->contains(screen))
            return static_cast<int32_t>(i);
    }
    return -1;
}

void MenuTracker::closeBelow(size_t level)
{
    while (chain.size() > level + 1) {
        chain.back()->hide(c);
        chain.pop_back();
    }
}

void MenuTracker::light(X11PopupMenu* menu, int32_t item)
{
    if (menu->lit == item)
        return;
    menu->lit = item;
    menu->paint();
}

bool MenuTracker::openSubmenu(size_t level, bool lightFirst)
{
    X11PopupMenu* menu = chain[level];
    if (menu->lit < 0 || !menu->entries[menu->lit].submenu ||
        (menu->entries[menu->lit].flags & (MenuItemGrayed | MenuItemDisabled)))
        return false;
    X11PopupMenu* sub = menu->entries[menu->lit].submenu;
    if (chain.size() > level + 1 && chain[level + 1] == sub) {
        if (lightFirst && sub->lit < 0)
            light(sub, nextMenuItem(sub->layout, -1, 1));
        return true;
    }
    closeBelow(level);
    const Rect& r = menu->layout[menu->lit].rect;
    const int32_t overlap = scale::toDevice(3, menu->scale);
    Point at(menu->origin.x + menu->width - overlap,
             menu->origin.y + r.top - scale::toDevice(2, menu->scale));
    if (!sub->show(c, at, menu->scale))
        return false;
    // No room on the right: the submenu opens to the left of its parent.
    if (sub->origin.x < at.x && menu->origin.x - sub->width + overlap >= 0) {
        sub->origin.x = menu->origin.x - sub->width + overlap;
        const uint32_t position[] = {static_cast<uint32_t>(sub->origin.x),
                                     static_cast<uint32_t>(sub->origin.y)};
        xcb_configure_window(c->xcb(), sub->id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                             position);
    }
    chain.push_back(sub);
    if (lightFirst)
        light(sub, nextMenuItem(sub->layout, -1, 1));
    return true;
}

void MenuTracker::choose(X11PopupMenu* menu, int32_t item)
{
    if (!menu->choosable(item))
        return;
    result = menu->entries[item].command;
    done = true;
}

void MenuTracker::chooseOrClose(X11PopupMenu* menu, int32_t item)
{
    // A key on nothing or on a grayed item closes the menu with nothing
    // chosen, where a click there leaves it open.
    done = true;
    result = menu->choosable(item) ? menu->entries[item].command : -1;
}

void MenuTracker::onMotion(const Point& screen)
{
    if (!haveOpenedAt) {
        openedAt = screen;
        haveOpenedAt = true;
    } else if (screen != openedAt) {
        moved = true;
    }
    const int32_t level = menuAt(screen);
    if (level < 0) {
        // Off the menus the deepest one forgets its light, unless it leads
        // to an open submenu.
        X11PopupMenu* last = deepest();
        light(last, -1);
        return;
    }
    X11PopupMenu* menu = chain[level];
    const int32_t item = menuItemAt(menu->layout, Point(screen.x - menu->origin.x,
                                                        screen.y - menu->origin.y));
    if (item < 0)
        return;
    if (item != menu->lit) {
        closeBelow(static_cast<size_t>(level));
        light(menu, item);
    }
    if (menu->entries[item].submenu)
        openSubmenu(static_cast<size_t>(level), false);
}

void MenuTracker::onKey(const xcb_key_press_event_t* e)
{
    const uint32_t sym = c->keysym(e->detail, e->state);
    X11PopupMenu* menu = deepest();
    switch (sym) {
    case 0xff54: case 0xff99:   // Down
        light(menu, nextMenuItem(menu->layout, menu->lit, 1));
        break;
    case 0xff52: case 0xff97:   // Up
        light(menu, nextMenuItem(menu->layout, menu->lit, -1));
        break;
    case 0xff50: case 0xff95:   // Home
        light(menu, nextMenuItem(menu->layout, -1, 1));
        break;
    case 0xff57: case 0xff9c:   // End
        light(menu, nextMenuItem(menu->layout, -1, -1));
        break;
    case 0xff53: case 0xff98:   // Right: into a submenu
        openSubmenu(chain.size() - 1, true);
        break;
    case 0xff51: case 0xff96:   // Left: out of a submenu
        if (chain.size() > 1)
            closeBelow(chain.size() - 2);
        break;
    case 0xff0d: case 0xff8d:   // Return
        if (menu->lit >= 0 && menu->entries[menu->lit].submenu)
            openSubmenu(chain.size() - 1, true);
        else
            chooseOrClose(menu, menu->lit);
        break;
    case 0xff1b:                // Escape: one level, the last one closes the menu
        if (chain.size() > 1) {
            closeBelow(chain.size() - 2);
        } else {
            done = true;
            result = -1;
        }
        break;
    default: {
        const uint32_t character = c->latin1Character(e->detail, e->state);
        int32_t count = 0;
        const int32_t item =
            character ? menuItemWithKey(menu->layout, menu->lit, static_cast<char>(character), count)
                      : -1;
        if (item < 0)
            break;   // no item has that key: the menu stays as it is
        light(menu, item);
        if (count > 1)
            break;
        if (menu->entries[item].submenu)
            openSubmenu(chain.size() - 1, true);
        else
            chooseOrClose(menu, item);
        break;
    }
    }
}

int32_t MenuTracker::run()
{
    xcb_connection_t* x = c->xcb();
    X11PopupMenu* top = chain.front();
    // Pointer and keyboard go to the menu until it closes, wherever they
    // are. The press that opened the menu holds an implicit grab of our own,
    // which this takes over.
    const uint16_t pointerEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                   XCB_EVENT_MASK_POINTER_MOTION;
    bool grabbed = false;
    for (int attempt = 0; attempt < 20 && !grabbed; ++attempt) {
        xcb_grab_pointer_reply_t* p = xcb_grab_pointer_reply(
            x,
            xcb_grab_pointer(x, 1, top->id, pointerEvents, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE,
                             XCB_CURRENT_TIME),
            nullptr);
        grabbed = p && p->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(p);
        if (!grabbed)
            platform::sleepFor(10);
    }
    if (!grabbed)
        return -1;
    xcb_grab_keyboard_reply_t* k = xcb_grab_keyboard_reply(
        x, xcb_grab_keyboard(x, 1, top->id, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC),
        nullptr);
    std::free(k);
    xcb_flush(x);

    std::vector<xcb_generic_event_t*> others;
    while (!done && c->usable()) {
        if (!c->waitForEvent(50)) {
            // While the user thinks, the host keeps getting its idle time, as
            // the system's menu loop keeps every window's messages flowing.
            if (frame)
                frame->pacedIdle();
            // The host may have closed the editor from that idle: the menu
            // goes with it, and gives the pointer and keyboard back.
            if (frame && !frame->isWindowOpen())
                done = true;
            continue;
        }
        xcb_generic_event_t* e = c->nextEvent();
        if (!e)
            continue;
        switch (e->response_type & 0x7f) {
        case XCB_EXPOSE: {
            auto* ex = reinterpret_cast<xcb_expose_event_t*>(e);
            bool ours = false;
            for (X11PopupMenu* m : chain) {
                if (m->id == ex->window) {
                    if (ex->count == 0)
                        m->paint();
                    ours = true;
                }
            }
            if (!ours) {
                others.push_back(e);
                e = nullptr;
            }
            break;
        }
        case XCB_MOTION_NOTIFY: {
            auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(e);
            onMotion(Point(m->root_x, m->root_y));
            break;
        }
        case XCB_BUTTON_PRESS: {
            auto* b = reinterpret_cast<xcb_button_press_event_t*>(e);
            const Point at(b->root_x, b->root_y);
            if (b->detail > 3)
                break;
            if (menuAt(at) < 0) {
                done = true;   // a click outside closes the menu and goes no further
                result = -1;
                break;
            }
            pressedInside = true;
            onMotion(at);
            break;
        }
        case XCB_BUTTON_RELEASE: {
            auto* b = reinterpret_cast<xcb_button_release_event_t*>(e);
            if (b->detail != 1 && !(rightButtonToo && b->detail == 3))
                break;
            const Point at(b->root_x, b->root_y);
            // The release of the press that opened the menu chooses nothing
            // until the pointer has moved or pressed on the menu itself.
            if (!moved && !pressedInside)
                break;
            const int32_t level = menuAt(at);
            if (level < 0) {
                done = true;
                result = -1;
                break;
            }
            X11PopupMenu* menu = chain[level];
            const int32_t item = menuItemAt(
                menu->layout, Point(at.x - menu->origin.x, at.y - menu->origin.y));
            choose(menu, item);
            break;
        }
        case XCB_KEY_PRESS:
            onKey(reinterpret_cast<xcb_key_press_event_t*>(e));
            break;
        case 0:   // an error of a request that expected none: nothing to do
            break;
        default:
            others.push_back(e);
            e = nullptr;
            break;
        }
        std::free(e);
    }

    xcb_ungrab_keyboard(x, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(x, XCB_CURRENT_TIME);
    closeBelow(0);
    top->hide(c);
    xcb_flush(x);
    for (xcb_generic_event_t* e : others) {
        // Presses that reached the frame meanwhile were meant for the menu.
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
            std::free(e);
            continue;
        }
        c->keepEvent(e);
    }
    return result;
}

}  // namespace

// -- The service -------------------------------------------------------------

PopupMenu* PopupMenu::create() { return new (std::nothrow) X11PopupMenu; }

bool PopupMenu::addSeparator()
{
    auto* menu = static_cast<X11PopupMenu*>(this);
    MenuEntry e;
    e.separator = true;
    menu->entries.push_back(e);
    return true;
}

bool PopupMenu::addItem(const char* caption, int32_t command, int32_t flags)
{
    auto* menu = static_cast<X11PopupMenu*>(this);
    const MenuCaption shown = parseMenuCaption(caption ? caption : "");
    MenuEntry e;
    e.caption = shown.text;
    e.key = shown.key;
    e.command = command;
    e.flags = flags;
    menu->entries.push_back(e);
    return true;
}

bool PopupMenu::addSubmenu(const char* caption, PopupMenu* submenu, int32_t flags)
{
    if (!submenu || submenu == this)
        return false;
    auto* menu = static_cast<X11PopupMenu*>(this);
    const MenuCaption shown = parseMenuCaption(caption ? caption : "");
    MenuEntry e;
    e.caption = shown.text;
    e.key = shown.key;
    e.flags = flags;
    e.submenu = static_cast<X11PopupMenu*>(submenu);
    menu->entries.push_back(e);
    return true;
}

int32_t PopupMenu::track(Frame* frame, const Point& screen, ButtonState button)
{
    auto* menu = static_cast<X11PopupMenu*>(this);
    NativeWindow* window = frame ? frame->window() : nullptr;
    if (!window || window->destroyed || !window->connection->usable())
        return -1;
    Connection* c = window->connection;
    if (!menu->show(c, screen, frame ? frame->scale() : 100))
        return -1;
    // Whatever the idle does meanwhile, events stay with this loop.
    ++c->handlingDepth;
    MenuTracker tracker(c, frame, menu, (button & MouseRight) != 0);
    const int32_t choice = tracker.run();
    --c->handlingDepth;
    menu->hide(c);
    return choice;
}

void PopupMenu::destroy()
{
    auto* menu = static_cast<X11PopupMenu*>(this);
    menu->freeTree();
    delete menu;
}
