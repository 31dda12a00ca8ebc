// PopupMenu: a pop-up menu tree, built entry by entry, shown modally at a
// screen position until the user chooses or dismisses it, then destroyed. A
// toolkit service: the system's own menus on Win32, drawn by the toolkit
// where the platform has none.
#pragma once

#include "toolkit/Geometry.h"

class Frame;

// Item flags for addItem and addSubmenu; any combination.
constexpr int32_t MenuItemChecked = 1;       // a check mark beside the caption
constexpr int32_t MenuItemGrayed = 2;        // shown grayed, cannot be chosen
constexpr int32_t MenuItemDisabled = 4;      // shown as plain text, cannot be chosen
constexpr int32_t MenuItemColumnBreak = 8;   // starts a new column, with a dividing line

// UI thread only. create() makes a menu, destroy() ends it together with every
// submenu added to it; nothing else deletes one. The functions are the
// platform's (toolkit/<platform>/PopupMenu.cpp); the class carries no data of
// its own, each platform keeps its state in a type derived from it.
class PopupMenu {
public:
    static PopupMenu* create();   // an empty menu; null when the platform refuses

    // Each answers false, adding nothing, when the platform refuses.
    bool addSeparator();
    // `command` is what track answers when the item is chosen: 0 to 65535.
    // An '&' in a caption marks the character after it as the item's key,
    // shown underlined, which chooses the item while the menu is open; "&&"
    // shows one '&'.
    bool addItem(const char* caption, int32_t command, int32_t flags);
    // On true this menu owns `submenu` (destroyed with it); on false the
    // caller still does.
    bool addSubmenu(const char* caption, PopupMenu* submenu, int32_t flags);

    // Shows the menu with its top-left corner at `screen` for the frame's
    // window and waits until it closes, following the right mouse button when
    // `button` has MouseRight and the left one otherwise. Answers the chosen
    // item's command, or -1. The press that closed the menu reaches no
    // widget. Needs the frame's window: without one it shows nothing.
    int32_t track(Frame* frame, const Point& screen, ButtonState button);

    // Destroys this menu, every submenu added to it, and this object.
    void destroy();

protected:
    PopupMenu() = default;
    ~PopupMenu() = default;
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
};
