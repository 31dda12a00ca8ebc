// PopupMenu on Win32: the system's pop-up menus, tracked modally for the frame
// window. The choice arrives as a WM_COMMAND that is taken out of the queue
// here, so the frame never sees it.
#include "toolkit/PopupMenu.h"

#include "toolkit/Frame.h"
#include "toolkit/win32/Handles.h"

#include <new>

namespace {

// One menu of a tree. Destroying the top menu destroys the system's menus
// appended to it, so a submenu here only owns its own small record.
struct Win32PopupMenu : PopupMenu {
    HMENU handle = nullptr;                  // owned by the top of the tree
    Win32PopupMenu* parent = nullptr;        // the menu this one was added to
    Win32PopupMenu* firstChild = nullptr;    // owned: the submenus added
    Win32PopupMenu* nextSibling = nullptr;
};

Win32PopupMenu* win32Menu(PopupMenu* menu) { return static_cast<Win32PopupMenu*>(menu); }

UINT itemFlags(int32_t flags)
{
    UINT native = MF_STRING;
    if (flags & MenuItemColumnBreak)
        native |= MF_MENUBARBREAK;   // a break with a dividing line
    if (flags & MenuItemChecked)
        native |= MF_CHECKED;
    if (flags & MenuItemGrayed)
        native |= MF_GRAYED;
    if (flags & MenuItemDisabled)
        native |= MF_DISABLED;
    return native;
}

void freeRecords(Win32PopupMenu* menu)
{
    Win32PopupMenu* child = menu->firstChild;
    while (child) {
        Win32PopupMenu* next = child->nextSibling;
        freeRecords(child);
        child = next;
    }
    delete menu;
}

}  // namespace

PopupMenu* PopupMenu::create()
{
    Win32PopupMenu* menu = new (std::nothrow) Win32PopupMenu;
    if (!menu)
        return nullptr;
    menu->handle = CreatePopupMenu();
    if (!menu->handle) {
        delete menu;
        return nullptr;
    }
    return menu;
}

bool PopupMenu::addSeparator()
{
    return AppendMenuA(win32Menu(this)->handle, MF_SEPARATOR, 0, nullptr) != FALSE;
}

bool PopupMenu::addItem(const char* caption, int32_t command, int32_t flags)
{
    return AppendMenuA(win32Menu(this)->handle, itemFlags(flags), static_cast<UINT_PTR>(command),
                       caption) != FALSE;
}

bool PopupMenu::addSubmenu(const char* caption, PopupMenu* submenu, int32_t flags)
{
    Win32PopupMenu* menu = win32Menu(this);
    Win32PopupMenu* child = win32Menu(submenu);
    if (!child)
        return false;
    if (!AppendMenuA(menu->handle, itemFlags(flags) | MF_POPUP,
                     reinterpret_cast<UINT_PTR>(child->handle), caption))
        return false;
    child->parent = menu;
    child->nextSibling = menu->firstChild;
    menu->firstChild = child;
    return true;
}

int32_t PopupMenu::track(Frame* frame, const Point& screen, ButtonState button)
{
    HWND frameWindow = win32::windowOf(frame);
    if (!frameWindow)
        return -1;
    const UINT flags = TPM_LEFTALIGN | TPM_TOPALIGN |
                       ((button & MouseRight) ? TPM_RIGHTBUTTON : TPM_LEFTBUTTON);
    // The menu loop posts the choice as WM_COMMAND instead of returning it,
    // so it is taken out of the queue before the frame could see it.
    const BOOL tracked = TrackPopupMenu(win32Menu(this)->handle, flags, screen.x, screen.y, 0,
                                        frameWindow, nullptr);
    int32_t choice = -1;
    MSG message;
    if (tracked && PeekMessageA(&message, frameWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE) &&
        HIWORD(message.wParam) == 0)
        choice = LOWORD(message.wParam);
    // The click that closed the menu must not reach the controls below it.
    PeekMessageA(&message, frameWindow, WM_LBUTTONDOWN, WM_MBUTTONUP, PM_REMOVE);
    PeekMessageA(&message, frameWindow, WM_LBUTTONDOWN, WM_MBUTTONUP, PM_REMOVE);
    return choice;
}

void PopupMenu::destroy()
{
    Win32PopupMenu* menu = win32Menu(this);
    // A submenu destroyed on its own leaves its parent's tree first, so the
    // parent's destroy does not free it a second time.
    if (menu->parent) {
        Win32PopupMenu** link = &menu->parent->firstChild;
        while (*link && *link != menu)
            link = &(*link)->nextSibling;
        if (*link)
            *link = menu->nextSibling;
    }
    DestroyMenu(menu->handle);
    freeRecords(menu);
}

HMENU win32::menuOf(PopupMenu* menu) { return menu ? win32Menu(menu)->handle : nullptr; }
