// PopupMenuControl: a value display that opens the toolkit's pop-up menu of
// its entry texts when pressed and turns the user's choice into its value.
// Between presses it shows the current entry's text. Submenus are further
// PopupMenuControls that are never added to the frame themselves.
#pragma once

#include "controls/ValueDisplay.h"

class MenuEntryRenderer;
class PopupMenu;

// Menu styles, beside the display's own bits in the same field.
constexpr int MenuMultiCheck = 0x01;        // every entry has its own check mark; a choice toggles it
constexpr int MenuOpenOverControl = 0x200;  // the menu's top at the control's top, not its bottom
constexpr int MenuCheckCurrent = 0x400;     // without MenuMultiCheck: the current entry is checked

// UI thread only. Created with one reference, which Frame::addChild takes
// over. Shares every submenu and pressedLook with whoever else holds them.
//
// Entry texts: exactly "-" is a separator, "-M<caption>" opens the next
// submenu, "-G<caption>" is grayed, "-T<caption>" a title; anything else is a
// plain entry. Separators and titles are not selectable.
class PopupMenuControl : public ValueDisplay {
public:
    PopupMenuControl(const Rect& bounds, ValueListener* listener, int tag, Bitmap* background,
                     Bitmap* pressedLook, int style);
    ~PopupMenuControl() override;   // frees the entries

    // Widget
    void paint(Canvas* canvas) override;
    // Opens the menu; returns after the user has chosen or dismissed it.
    void onButtonDown(Canvas* canvas, const Point& where) override;
    void focusLost(Canvas* canvas) override;     // forgets the menu handle
    void focusGained(Canvas* canvas) override;   // builds, tracks and destroys the menu

    // Control
    // Makes the entry at the truncated value current (toggling its check
    // under MenuMultiCheck); a value outside the entries is ignored.
    void setValue(float v) override;

    // Appends for a negative index, else inserts before `index` (at most at the
    // end). Texts longer than 255 characters keep their first 255.
    virtual bool addEntry(const char* text, int index);
    // Shares `submenu`; false, with nothing added, for none, for this menu
    // itself or when the lists cannot grow.
    virtual bool addSubmenu(PopupMenuControl* submenu, const char* caption);
    // `raw` indices are list positions; otherwise they count selectable
    // entries only. `text` (256 characters) may be null.
    virtual int getCurrent(char* text, bool raw);
    virtual bool setCurrent(int index, bool raw);
    virtual bool getEntry(int index, char* text);
    virtual bool setEntry(int index, const char* text);
    virtual bool removeEntry(int index);
    virtual bool removeAllEntries();
    virtual int getEntryCount();
    virtual int findEntry(const char* text);
    virtual bool setChecked(int index, bool checked);
    virtual bool checkOnly(int index);
    virtual bool isChecked(int index);
    virtual void setEntriesPerColumn(int count);
    virtual int getEntriesPerColumn();
    virtual MenuEntryRenderer* getEntryRenderer();   // nothing sets one: always null

    static constexpr int kMaxEntries = 1024;

    // The menu tree, numbered from `nextCommand` on, depth first; the number
    // is advanced past every entry of the tree. Stored in menuHandle.
    PopupMenu* buildMenu(int& nextCommand);
    // Destroys the tree made by buildMenu and clears every handle in it.
    void destroyMenu();
    // The menu of the tree (this one or a submenu) whose entry carries command
    // number `command`, and that entry's raw index; false when none does.
    bool findCommand(int command, PopupMenuControl*& menu, int& entry);
    int getLastChoice() const { return lastChoice; }
    PopupMenu* getMenuHandle() const { return menuHandle; }

protected:
    bool isSeparator(int index) const;
    bool isSelectable(int index) const;
    bool growEntries();
    // How many command numbers the tree rooted here takes.
    int commandCount() const;
    void forgetMenus();
    bool findCommandFrom(int command, int& firstCommand, PopupMenuControl*& menu, int& entry);

    PopupMenu* menuHandle;            // owned while the menu is built and shown; a
                                      // submenu's belongs to the top menu's tree
    char** entries;                   // owned; each a 256-byte buffer
    Ref<PopupMenuControl>* submenus;  // owned array, submenuCapacity long
    unsigned char* checks;            // owned; one flag per entry position
    int entryCount;
    int submenuCount;
    int current;                      // raw index of the current entry, -1 for none
    Ref<Bitmap> pressedLook;          // drawn under the text while the menu is open
    int lastButtonState;              // decides which button tracks the menu
    int entriesPerColumn;             // 0 or below: one column
    int entryCapacity;
    int submenuCapacity;
    int lastChoice;                   // command number of the last choice, -1 for none
    MenuEntryRenderer* entryRenderer; // borrowed; never set in this system
};
