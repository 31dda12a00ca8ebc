// MenuLayout: where the items of a drawn pop-up menu lie and which one the
// keys move to. Plain arithmetic over the items' kinds and text widths, so
// that the X11 menu's geometry and keyboard rules are testable without a
// display.
#pragma once

#include "toolkit/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MenuLayoutItem {
    bool separator = false;
    bool columnBreak = false;   // starts a new column
    int32_t textWidth = 0;
    char key = 0;               // the caption's key, lower case; 0 for none
    Rect rect;                  // filled in by layOutMenu, menu-window coordinates
};

// A caption as the system's menus take it: '&' marks the character after it
// as the item's key, shown underlined, and "&&" is an '&' of its own.
struct MenuCaption {
    std::string text;    // as shown
    int32_t key = -1;    // the index in `text` of the key; -1 for none
};
MenuCaption parseMenuCaption(const std::string& caption);

// Items one under another in columns, a column break starting the next one;
// answers the menu window's size. Separators are short rows with a line.
struct MenuMetrics {
    int32_t itemHeight = 19;
    int32_t separatorHeight = 9;
    int32_t border = 2;          // frame around the whole menu
    int32_t checkColumn = 20;    // left of the text: room for the check mark
    int32_t arrowColumn = 20;    // right of the text: room for a submenu's arrow
    int32_t minimumTextWidth = 40;
};
void layOutMenu(std::vector<MenuLayoutItem>& items, const MenuMetrics& m, int32_t& width,
                int32_t& height);

// The next item the Down (step 1) or Up (step -1) key lights, from `from`
// (-1 when none is lit): separators are passed over and the ends wrap
// around; -1 when the menu has nothing to light.
int32_t nextMenuItem(const std::vector<MenuLayoutItem>& items, int32_t from, int32_t step);

// The item a typed `character` lights: the first one after `from` (-1 when
// none is lit) whose key it is, in either case, round the end; -1 for none.
// `count` says how many items have that key: with one, the key chooses it,
// with more, each press lights the next.
int32_t menuItemWithKey(const std::vector<MenuLayoutItem>& items, int32_t from, char character,
                        int32_t& count);

// The item at a point in menu-window coordinates; -1 for none or a separator.
int32_t menuItemAt(const std::vector<MenuLayoutItem>& items, const Point& p);

// A menu of `width` x `height` wanted at `at` on a screen of `screenWidth` x
// `screenHeight`, moved left and up as far as needed (never past 0) to show
// all of it.
Point placeOnScreen(const Point& at, int32_t width, int32_t height, int32_t screenWidth,
                    int32_t screenHeight);
