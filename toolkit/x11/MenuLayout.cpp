/*
 * Lays out a pop-up menu's items in columns, finds which item a key or the pointer lands on, and
 * keeps the menu window on screen. layOutMenu fills each item's rect, which menuItemAt then reads;
 * the key searches go by each item's separator flag and lower-case key. Every function is plain
 * arithmetic with no shared state.
 */
#include "toolkit/x11/MenuLayout.h"

#include <cctype>
#include <cstddef>

void layOutMenu(std::vector<MenuLayoutItem>& items, const MenuMetrics& m, int32_t& width,
                int32_t& height)
{
    int32_t columnLeft = m.border;
    int32_t y = m.border;
    int32_t columnWidth = 0;
    int32_t tallest = 0;
    size_t columnStart = 0;
    // Gives every item from columnStart up to end the column's final left and right, which are
    // known only once all its items are measured.
    auto closeColumn = [&](size_t end) {
        for (size_t k = columnStart; k < end; ++k) {
            items[k].rect.left = columnLeft;
            items[k].rect.right = columnLeft + columnWidth;
        }
    };
    for (size_t i = 0; i < items.size(); ++i) {
        MenuLayoutItem& item = items[i];
        // A break on a column's first item, the very first item included, starts nothing new.
        if (item.columnBreak && i > columnStart) {
            closeColumn(i);
            if (y > tallest)
                tallest = y;
            // One pixel between columns for the dividing line.
            columnLeft += columnWidth + 1;
            columnWidth = 0;
            y = m.border;
            columnStart = i;
        }
        const int32_t rowHeight = item.separator ? m.separatorHeight : m.itemHeight;
        item.rect.top = y;
        item.rect.bottom = y + rowHeight;
        y += rowHeight;
        // With the defaults, text 50 wide needs 20 + 50 + 20 = 90, and one such item makes a menu
        // 94 by 23.
        const int32_t text = item.textWidth > m.minimumTextWidth ? item.textWidth : m.minimumTextWidth;
        const int32_t needed = m.checkColumn + text + m.arrowColumn;
        if (needed > columnWidth)
            columnWidth = needed;
    }
    // An empty list still gets one column's default width: 84 by 4 with the defaults.
    if (columnWidth == 0)
        columnWidth = m.checkColumn + m.minimumTextWidth + m.arrowColumn;
    closeColumn(items.size());
    if (y > tallest)
        tallest = y;
    width = columnLeft + columnWidth + m.border;
    height = tallest + m.border;
}

int32_t nextMenuItem(const std::vector<MenuLayoutItem>& items, int32_t from, int32_t step)
{
    const int32_t count = static_cast<int32_t>(items.size());
    if (count == 0)
        return -1;
    int32_t at = from;
    for (int32_t tries = 0; tries < count; ++tries) {
        // With nothing lit, the first try lands on the end itself, so item 0 (Down) or the last
        // item (Up) can be chosen.
        if (at < 0)
            at = step > 0 ? 0 : count - 1;
        else
            at = (at + step + count) % count;
        if (!items[at].separator)
            return at;
    }
    return -1;
}

MenuCaption parseMenuCaption(const std::string& caption)
{
    MenuCaption shown;
    for (size_t i = 0; i < caption.size(); ++i) {
        // A lone '&' at the end is kept as text. "Save &As" gives "Save As" with key 5; only the
        // first marked character counts.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&' && shown.key < 0)
                shown.key = static_cast<int32_t>(shown.text.size());
        }
        shown.text += caption[i];
    }
    return shown;
}

int32_t menuItemWithKey(const std::vector<MenuLayoutItem>& items, int32_t from, char character,
                        int32_t& count)
{
    const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    const int32_t total = static_cast<int32_t>(items.size());
    count = 0;
    int32_t found = -1;
    // Starts just after from and reaches from itself last; an empty list or a zero key runs no
    // steps, which also keeps the modulus off zero.
    for (int32_t step = 1; key && step <= total; ++step) {
        const int32_t at = ((from < 0 ? -1 : from) + step + total) % total;
        if (items[at].separator || items[at].key != key)
            continue;
        if (found < 0)
            found = at;
        ++count;
    }
    return found;
}

int32_t menuItemAt(const std::vector<MenuLayoutItem>& items, const Point& p)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const Rect& r = items[i].rect;
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return items[i].separator ? -1 : static_cast<int32_t>(i);
    }
    return -1;
}

Point placeOnScreen(const Point& at, int32_t width, int32_t height, int32_t screenWidth,
                    int32_t screenHeight)
{
    Point p = at;
    // Right and bottom are clamped first, so a menu bigger than the screen ends at 0,0; 200 by 150
    // at 700,500 on 800 by 600 moves to 600,450.
    if (p.x + width > screenWidth)
        p.x = screenWidth - width;
    if (p.y + height > screenHeight)
        p.y = screenHeight - height;
    if (p.x < 0)
        p.x = 0;
    if (p.y < 0)
        p.y = 0;
    return p;
}
