/*
 * Keeps the entry texts, check flags and shared submenu controls of a pop-up menu, and turns them
 * into a toolkit PopupMenu tree only for the length of one press. A press calls onButtonDown,
 * which takes the focus and calls focusGained; that builds the tree with buildMenu, tracks it,
 * destroys it, and maps the returned command number back to a menu and entry with findCommand.
 * Command numbers are handed out depth first, one per entry of each menu, and buildMenu,
 * commandCount and findCommandFrom must walk the tree in exactly the same order for a choice to
 * land on the right entry.
 */
#include "controls/PopupMenuControl.h"

#include "controls/ValueListener.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"
#include "toolkit/Platform.h"
#include "toolkit/PopupMenu.h"
#include "toolkit/Scale.h"
#include "toolkit/WindowCanvas.h"

#include <cstring>
#include <new>
#include <optional>
#include <utility>

namespace {

// Arrays grow by fixed steps rather than doubling; entries and check flags always grow together in
// growEntries.
constexpr int kEntryGrowth = 32;
constexpr int kSubmenuGrowth = 10;
// Long menus (a list of files, say) stay one scrolling column whatever the
// column length says.
constexpr int kColumnLimit = 160;

// Copies at most 255 characters and always terminates.
void copyText(char* to, const char* from)
{
    // strncpy also pads the rest of the 256-byte buffer with zeros when the source is shorter.
    std::strncpy(to, from, 255);
    to[255] = 0;
}

bool hasPrefix(const char* text, char second)
{
    // The second character is read only when the first is '-', so a one-character text such as "-"
    // never reads past its terminator.
    return text[0] == '-' && text[1] == second;
}

}  // namespace

// Starts with no entries, no current entry and no menu; lastButtonState starts as MouseRight until
// a press records the real state.
PopupMenuControl::PopupMenuControl(const Rect& bounds, ValueListener* listener, int tag,
                                   Bitmap* background, Bitmap* pressedLook, int style)
    : ValueDisplay(bounds, background, style),
      menuHandle(nullptr),
      entries(nullptr),
      submenus(nullptr),
      checks(nullptr),
      entryCount(0),
      submenuCount(0),
      current(-1),
      pressedLook(pressedLook),
      lastButtonState(MouseRight),
      entriesPerColumn(-1),
      entryCapacity(0),
      submenuCapacity(0),
      lastChoice(-1),
      entryRenderer(nullptr)
{
    // The ValueDisplay constructor used here takes neither the listener nor the tag, so both are
    // set afterwards.
    this->listener = listener;
    this->tag = tag;
}

PopupMenuControl::~PopupMenuControl()
{
    // Must come before removeAllEntries: destroyMenu walks the submenu array to clear the handles,
    // and removeAllEntries frees that array.
    destroyMenu();
    PopupMenuControl::removeAllEntries();
}

void PopupMenuControl::paint(Canvas* canvas)
{
    // With no entries, nothing is drawn and the background shows.
    if (current >= 0 && entryCount > 0)
        paintText(canvas, entries[current], nullptr);
}

void PopupMenuControl::onButtonDown(Canvas* canvas, const Point&)
{
    if (!mouseActive || !ownerFrame || !canvas)
        return;
    // Kept so that focusGained can pass the same button on to the menu's tracking.
    lastButtonState = canvas->readButtonState();
    if (!(lastButtonState & (MouseLeft | MouseRight)))
        return;
    // An empty text is drawn over the pressed look when there is no current entry.
    if (pressedLook)
        paintText(canvas, current >= 0 ? entries[current] : "", pressedLook);
    // The menu opens synchronously: focusGained returns only after the user has chosen or
    // dismissed it.
    ownerFrame->setFocusChild(this);
    focusGained(canvas);
}

void PopupMenuControl::focusLost(Canvas*)
{
    // focusGained destroys the menu itself once tracking has returned.
    menuHandle = nullptr;
}

void PopupMenuControl::focusGained(Canvas* canvas)
{
    // lastChoice is reset first so a dismissed menu reports no choice.
    if (!ownerFrame)
        return;
    lastChoice = -1;
    NativeWindow* frameWindow = ownerFrame->window();

    // The window origin in screen pixels comes from the canvas when there is one, else from the
    // platform.
    Point origin;
    if (canvas)
        origin = canvas->windowOrigin;
    else if (frameWindow)
        platform::windowOrigin(frameWindow, origin);

    // The top menu's entries take numbers from 0, then its submenus follow.
    int nextCommand = 0;
    PopupMenu* menu = frameWindow ? buildMenu(nextCommand) : nullptr;
    if (menu) {
        // The menu opens in screen pixels, at the control's edge as drawn.
        const Point corner = scale::toDevice(
            Point(bounds.left, (style & MenuOpenOverControl) ? bounds.top : bounds.bottom),
            ownerFrame->scale());
        const Point at(origin.x + corner.x, origin.y + corner.y);
        const int32_t choice = menu->track(ownerFrame, at, lastButtonState);
        if (choice >= 0)
            lastChoice = choice;
        // focusLost may have cleared menuHandle meanwhile: destroy through `menu`.
        menuHandle = menu;
        destroyMenu();
    }
    ownerFrame->setFocusChild(nullptr);

    // With a pressed look the control still has to be marked and idled so the look is replaced by
    // the plain text, even without a choice.
    if (lastChoice < 0 && !pressedLook)
        return;

    Canvas* drawing = canvas;
    std::optional<WindowCanvas> temporary;
    // A temporary window canvas is made only when a listener may need one to draw with and none
    // was passed in.
    if (!drawing && lastChoice >= 0 && frameWindow) {
        temporary.emplace(ownerFrame);
        drawing = temporary->get();
    }
    if (lastChoice >= 0) {
        PopupMenuControl* chosenMenu = nullptr;
        int entry = -1;
        if (findCommand(lastChoice, chosenMenu, entry)) {
            // The entry is a raw index into chosenMenu; separators never get a menu item, so a
            // choice cannot name one.
            chosenMenu->setValue(static_cast<float>(entry));
            // The top menu's listener hears of choices in its submenus too.
            if (listener)
                listener->onValueChange(drawing, chosenMenu);
        }
    }
    pacedIdle();
    markRepaint(false);
}

void PopupMenuControl::setValue(float v)
{
    // The comparison keeps NaN and huge values away from the conversion.
    if (!(v > -1.0f && v < static_cast<float>(entryCount)))
        return;
    // Truncation toward zero: with 3 entries, 2.7 gives entry 2 and -0.5 gives entry 0; 3.0 and
    // -1.0 are refused above.
    const int index = static_cast<int>(v);
    current = index;
    // Each accepted call toggles, so setting the same value twice leaves the check as it was.
    if (style & MenuMultiCheck)
        checks[index] = !checks[index];
    value = v;
    markRepaint(true);
}

bool PopupMenuControl::growEntries()
{
    // Both arrays are allocated before either old one is freed, so a failure leaves the control
    // unchanged.
    const int capacity = entryCapacity + kEntryGrowth;
    char** moreEntries = new (std::nothrow) char*[capacity];
    unsigned char* moreChecks = new (std::nothrow) unsigned char[capacity];
    if (!moreEntries || !moreChecks) {
        delete[] moreEntries;
        delete[] moreChecks;
        return false;
    }
    for (int i = 0; i < capacity; ++i) {
        moreEntries[i] = i < entryCount ? entries[i] : nullptr;
        // Flags beyond the old capacity start cleared; texts beyond the count start null.
        moreChecks[i] = i < entryCapacity ? checks[i] : 0;
    }
    delete[] entries;
    delete[] checks;
    entries = moreEntries;
    checks = moreChecks;
    entryCapacity = capacity;
    return true;
}

bool PopupMenuControl::addEntry(const char* text, int index)
{
    if (entryCount >= kMaxEntries)
        return false;
    if (entryCount >= entryCapacity && !growEntries())
        return false;
    // Every entry gets a full 256-byte buffer so setEntry can overwrite it in place later.
    char* buffer = new (std::nothrow) char[256];
    if (!buffer)
        return false;
    copyText(buffer, text ? text : "");

    // Example: with three entries and index 1, texts 1 and 2 move to 2 and 3, the new text goes to
    // 1, and a current entry of 2 becomes 3. An index at or past the count appends.
    int position = entryCount;
    if (index >= 0) {
        // Only the texts move: check flags belong to positions.
        for (int i = entryCount; i > index; --i)
            entries[i] = entries[i - 1];
        if (index < entryCount)
            position = index;
        if (current >= index)
            ++current;
    }
    entries[position] = buffer;
    ++entryCount;
    // The first entry added becomes current.
    if (current < 0)
        current = 0;
    return true;
}

bool PopupMenuControl::addSubmenu(PopupMenuControl* submenu, const char* caption)
{
    // The entry and the submenu are added together; the "-M" entries and the submenu array are
    // matched up by order, the k-th "-M" entry opening the k-th submenu.
    if (entryCount >= kMaxEntries || !submenu || !caption || submenu == this)
        return false;
    if (entryCount >= entryCapacity && !growEntries())
        return false;
    // The entry arrays are grown before the submenu array; a later failure can leave either one
    // larger but adds nothing.
    if (submenuCount >= submenuCapacity) {
        const int capacity = submenuCapacity + kSubmenuGrowth;
        Ref<PopupMenuControl>* more = new (std::nothrow) Ref<PopupMenuControl>[capacity];
        if (!more)
            return false;
        for (int i = 0; i < submenuCount; ++i)
            more[i] = std::move(submenus[i]);
        delete[] submenus;
        submenus = more;
        submenuCapacity = capacity;
    }
    char* buffer = new (std::nothrow) char[256];
    if (!buffer)
        return false;
    buffer[0] = '-';
    buffer[1] = 'M';
    // The caption gets at most 253 characters after the two-character prefix, and byte 255 closes
    // the buffer.
    std::strncpy(buffer + 2, caption, 253);
    buffer[255] = 0;

    entries[entryCount++] = buffer;
    // reset takes a reference of its own, so the submenu stays alive as long as it is listed here.
    submenus[submenuCount++].reset(submenu);
    return true;
}

int PopupMenuControl::getCurrent(char* text, bool raw)
{
    if (current < 0 || current >= entryCount)
        return -1;
    if (text)
        std::strcpy(text, entries[current]);
    if (raw)
        return current;
    // Example: for "-TTitle", "A", "-", "B" with current 3, only "A" precedes it among selectable
    // entries, so the result is 1.
    int counted = 0;
    for (int i = 0; i < current; ++i)
        if (isSelectable(i))
            ++counted;
    return counted;
}

bool PopupMenuControl::setCurrent(int index, bool raw)
{
    if (index < 0 || index >= entryCount)
        return false;
    if (raw) {
        // Raw positions refuse separators but accept titles and grayed entries.
        if (isSeparator(index))
            return false;
        current = index;
    } else {
        // The index-th selectable entry, or the last entry when there are
        // fewer: the bound checked above is the raw count.
        int chosen = entryCount - 1;
        int counted = -1;
        for (int i = 0; i < entryCount; ++i) {
            if (isSelectable(i) && ++counted == index) {
                chosen = i;
                break;
            }
        }
        current = chosen;
    }
    markRepaint(true);
    return true;
}

bool PopupMenuControl::getEntry(int index, char* text)
{
    if (index < 0 || index >= entryCount)
        return false;
    if (text)
        std::strcpy(text, entries[index]);
    return true;
}

bool PopupMenuControl::setEntry(int index, const char* text)
{
    if (index < 0 || index >= entryCount)
        return false;
    if (text)
        copyText(entries[index], text);
    return true;
}

bool PopupMenuControl::removeEntry(int index)
{
    if (index < 0 || index >= entryCount)
        return false;
    delete[] entries[index];
    --entryCount;
    // Unlike addEntry, removal shifts the check flags along with the texts.
    for (int i = index; i < entryCount; ++i) {
        entries[i] = entries[i + 1];
        checks[i] = checks[i + 1];
    }
    // The freed slot is cleared so growEntries copies no stale pointer.
    entries[entryCount] = nullptr;
    checks[entryCount] = 0;
    if (current >= index)
        --current;
    if (entryCount == 0)
        current = -1;
    return true;
}

bool PopupMenuControl::removeAllEntries()
{
    for (int i = 0; i < entryCount; ++i)
        delete[] entries[i];
    entryCount = 0;
    current = -1;
    submenuCount = 0;
    delete[] entries;
    delete[] checks;
    // Deleting the Ref array releases this menu's reference to each submenu.
    delete[] submenus;   // lets every submenu go
    entries = nullptr;
    checks = nullptr;
    submenus = nullptr;
    entryCapacity = 0;
    submenuCapacity = 0;
    return true;
}

int PopupMenuControl::getEntryCount() { return entryCount; }

int PopupMenuControl::findEntry(const char* text)
{
    if (!text)
        return -1;
    for (int i = 0; i < entryCount; ++i)
        if (std::strcmp(entries[i], text) == 0)
            return i;
    return -1;
}

bool PopupMenuControl::setChecked(int index, bool checked)
{
    if (index < 0 || index >= entryCount)
        return false;
    checks[index] = checked ? 1 : 0;
    return true;
}

bool PopupMenuControl::checkOnly(int index)
{
    if (index < 0 || index >= entryCount)
        return false;
    // Clears the whole capacity, including positions beyond the count.
    std::memset(checks, 0, static_cast<size_t>(entryCapacity));
    checks[index] = 1;
    return true;
}

bool PopupMenuControl::isChecked(int index)
{
    if (index < 0 || index >= entryCount)
        return false;
    return checks[index] != 0;
}

void PopupMenuControl::setEntriesPerColumn(int count) { entriesPerColumn = count; }

int PopupMenuControl::getEntriesPerColumn() { return entriesPerColumn; }

MenuEntryRenderer* PopupMenuControl::getEntryRenderer() { return entryRenderer; }

bool PopupMenuControl::isSeparator(int index) const
{
    // Only the exact text "-" counts; "--" or "- " are plain entries.
    return std::strcmp(entries[index], "-") == 0;
}

bool PopupMenuControl::isSelectable(int index) const
{
    return !isSeparator(index) && !hasPrefix(entries[index], 'T');
}

int PopupMenuControl::commandCount() const
{
    int count = entryCount;
    int nextSubmenu = 0;
    // A "-M" entry beyond the listed submenus adds nothing besides its own number, as in
    // buildMenu.
    for (int k = 0; k < entryCount && nextSubmenu < submenuCount; ++k)
        if (hasPrefix(entries[k], 'M'))
            count += submenus[nextSubmenu++]->commandCount();
    return count;
}

PopupMenu* PopupMenuControl::buildMenu(int& nextCommand)
{
    // Example: a top menu "A", "-MSub", "B" with Sub holding "X", "Y", built from 0, numbers A 0,
    // the Sub entry 1 (never returned), B 2, X 3 and Y 4, and leaves nextCommand at 5.
    const int firstCommand = nextCommand;
    PopupMenu* menu = PopupMenu::create();
    if (!menu) {
        // Keep the numbers of everything after this tree where findCommand
        // expects them.
        nextCommand += commandCount();
        return nullptr;
    }
    // Advanced past this whole block before any submenu is built, so submenu numbers follow this
    // block.
    nextCommand += entryCount;

    int appended = 0;
    int nextSubmenu = 0;
    for (int k = 0; k < entryCount; ++k) {
        const char* text = entries[k];
        if (isSeparator(k)) {
            if (menu->addSeparator())
                ++appended;
            continue;
        }
        int32_t flags = 0;
        // With entriesPerColumn 10, a new column starts before the 11th, 21st and later appended
        // items; separators count as items here.
        if (entryCount < kColumnLimit && entriesPerColumn > 0 && appended != 0 &&
            appended % entriesPerColumn == 0)
            flags |= MenuItemColumnBreak;
        const int32_t command = firstCommand + k;
        bool added = false;
        if (hasPrefix(text, 'M')) {
            if (nextSubmenu < submenuCount) {
                PopupMenuControl* submenu = submenus[nextSubmenu++];
                PopupMenu* popup = submenu->buildMenu(nextCommand);
                if (popup) {
                    added = menu->addSubmenu(text + 2, popup, flags);
                    // A submenu tree that could not be attached would not be destroyed with this
                    // one, so it is destroyed on its own.
                    if (!added)
                        submenu->destroyMenu();
                }
            }
        } else if (hasPrefix(text, 'G')) {
            added = menu->addItem(text + 2, command, flags | MenuItemGrayed);
        } else if (hasPrefix(text, 'T')) {
            added = menu->addItem(text + 2, command, flags | MenuItemDisabled);
        } else {
            const bool checked = (style & MenuMultiCheck)
                                     ? checks[k] != 0
                                     : ((style & MenuCheckCurrent) && k == current);
            if (checked)
                flags |= MenuItemChecked;
            added = menu->addItem(text, command, flags);
        }
        if (added)
            ++appended;
    }
    menuHandle = menu;
    return menu;
}

void PopupMenuControl::destroyMenu()
{
    // Destroying a menu destroys the submenus added to it as well; the
    // submenu controls only forget their handles.
    if (menuHandle)
        menuHandle->destroy();
    // Clears the handle of this menu and of every submenu below it, at any depth.
    forgetMenus();
}

void PopupMenuControl::forgetMenus()
{
    menuHandle = nullptr;
    for (int i = 0; i < submenuCount; ++i)
        submenus[i]->forgetMenus();
}

bool PopupMenuControl::findCommand(int command, PopupMenuControl*& menu, int& entry)
{
    int firstCommand = 0;
    return findCommandFrom(command, firstCommand, menu, entry);
}

bool PopupMenuControl::findCommandFrom(int command, int& firstCommand, PopupMenuControl*& menu,
                                       int& entry)
{
    // The same walk as buildMenu: this menu's block first, then each "-M"
    // entry's submenu, depth first.
    const int base = firstCommand;
    // Advanced before the test so that, on a miss, the submenus below receive the base of the
    // block after this one.
    firstCommand += entryCount;
    if (command >= base && command < base + entryCount) {
        menu = this;
        // In the example from buildMenu, command 4 misses the top block 0 to 2, moves the base to
        // 3, and lands in Sub as entry 1, "Y".
        entry = command - base;
        return true;
    }
    int nextSubmenu = 0;
    for (int k = 0; k < entryCount && nextSubmenu < submenuCount; ++k) {
        if (hasPrefix(entries[k], 'M') &&
            submenus[nextSubmenu++]->findCommandFrom(command, firstCommand, menu, entry))
            return true;
    }
    return false;
}
