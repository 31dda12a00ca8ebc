// The pop-up menu's entry list, its native menu and choices made by a user.
#include "DisplayHarness.h"

#include "controls/PopupMenuControl.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The 18 names form three groups of six: plain values, then T, then D.
const char* const kNoteNames[18] = {
    "1/1",   "1/2",   "1/4",   "1/8",   "1/16",   "1/32",   "1/1 T", "1/2 T", "1/4 T",
    "1/8 T", "1/16 T", "1/32 T", "1/1 D", "1/2 D", "1/4 D", "1/8 D", "1/16 D", "1/32 D",
};

const Rect kNoteRect(123, 141, 150, 152);
constexpr int kNoteStyle = DisplayNoDraw | MenuOpenOverControl | MenuCheckCurrent;

// The editor's note-value menu: three groups of six, two separators.
template <class Menu = PopupMenuControl>
Menu* makeNoteMenu(ValueListener* listener)
{
    // The menu gets tag 2001 and no bitmaps; its style is set afterwards rather than passed to the
    // constructor.
    auto* menu = new Menu(kNoteRect, listener, 2001, nullptr, nullptr, 0);
    menu->setStyle(kNoteStyle);
    for (int i = 0; i < 18; ++i) {
        // A separator goes in before names 6 and 12, giving 20 raw entries, so a selectable index
        // plus the separators before it is its raw position; for example, selectable 8 is raw 9.
        if (i == 6 || i == 12)
            menu->addEntry("-", -1);
        menu->addEntry(kNoteNames[i], -1);
    }
    return menu;
}

template <class Menu = PopupMenuControl>
Menu* makeMenu(std::initializer_list<const char*> texts, int style = 0,
               ValueListener* listener = nullptr)
{
    // Every generic menu shares one rectangle and tag 1; only the style and listener vary.
    auto* menu = new Menu(Rect(10, 10, 60, 24), listener, 1, nullptr, nullptr, style);
    for (const char* text : texts)
        menu->addEntry(text, -1);
    return menu;
}

std::string entryText(PopupMenuControl* menu, int index)
{
    // The buffer is zeroed first, so an entry that getEntry does not fill reads as an empty
    // string.
    char text[256] = {};
    menu->getEntry(index, text);
    return text;
}

UINT itemType(HMENU menu, int position)
{
    // Only the type is requested; if the lookup fails, the zeroed struct leaves a type of 0.
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(menu, position, TRUE, &info);
    return info.fType;
}

// Returns each item position that carries the bar break, that is, the first item of every column
// after the first.
std::vector<int> columnStarts(HMENU menu)
{
    std::vector<int> starts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (itemType(menu, i) & MFT_MENUBARBREAK)
            starts.push_back(i);
    return starts;
}

}  // namespace

// Selectable entries are counted without separators and titles; raw indices
// are list positions.
struct CurrentCase {
    int index;
    // When true, `index` is a list position that counts separators; when false, it counts
    // selectable entries only.
    bool raw;
    bool accepted;
    // The value -2 can never be a real position, so it marks cases where the current entry must
    // stay at raw 3.
    int rawCurrent;   // after the call; -2 for "unchanged"
    const char* why;
};

// The selectable cases show the bound is the raw count of 20: selectable 18 and 19 are accepted
// and land on raw 19, while 20 is refused.
const CurrentCase kNoteCurrentCases[] = {
    {8, false, true, 9, "the ninth selectable entry lies after one separator"},
    {0, false, true, 0, "first entry"},
    {12, false, true, 14, "after both separators"},
    {17, false, true, 19, "last selectable entry"},
    {18, false, true, 19, "past the selectable entries: the last raw entry"},
    {19, false, true, 19, "the raw bound is the limit, not the selectable count"},
    {20, false, false, -2, "the raw count is the bound"},
    {-1, false, false, -2, "negative"},
    {6, true, false, -2, "raw 6 is a separator"},
    {7, true, true, 7, "raw 7 is 1/1 T"},
    {20, true, false, -2, "raw out of range"},
};

TEST(PopupMenuNoteList, SetCurrentCountsSelectableEntries)
{
    for (const CurrentCase& c : kNoteCurrentCases) {
        SCOPED_TRACE(c.why);
        PopupMenuControl* menu = makeNoteMenu(nullptr);
        // Each case starts from a fresh menu at raw 3 with its repaint flag cleared, so the flag
        // afterwards shows whether the call was accepted.
        menu->setCurrent(3, true);
        menu->markRepaint(false);
        EXPECT_EQ(c.accepted, menu->setCurrent(c.index, c.raw));
        EXPECT_EQ(c.rawCurrent == -2 ? 3 : c.rawCurrent, menu->getCurrent(nullptr, true));
        EXPECT_EQ(c.accepted, menu->needsRepaint());
        menu->release();
    }
}

// The value 9 is read as raw position 9; one separator precedes it, so it is selectable entry 8,
// "1/4 T".
TEST(PopupMenuNoteList, ValueNineIsCountedEight)
{
    PopupMenuControl* menu = makeNoteMenu(nullptr);
    // The count includes the two separators: 18 names plus 2.
    EXPECT_EQ(20, menu->getEntryCount());
    menu->setValue(9.0f);
    char text[256] = {};
    EXPECT_EQ(8, menu->getCurrent(text, false));
    EXPECT_STREQ("1/4 T", text);
    EXPECT_EQ(9, menu->getCurrent(nullptr, true));
    EXPECT_FLOAT_EQ(9.0f, menu->getValue());
    menu->release();
}

TEST(PopupMenuNoteList, TitlesAreNotCountedButGrayedAndSubmenusAre)
{
    auto* sub = makeMenu({"x"});
    // Of these entries, "-Ggray" (raw 1) counts as selectable, "-Ttitle" and "-" do not, and
    // "plain" (raw 3) and the submenu added next (raw 4) do, which makes three in all.
    PopupMenuControl* menu = makeMenu({"-Ttitle", "-Ggray", "-", "plain"});
    menu->addSubmenu(sub, "more");
    sub->release();
    EXPECT_TRUE(menu->setCurrent(4, false));   // only three selectable: the last entry
    EXPECT_EQ(4, menu->getCurrent(nullptr, true));
    EXPECT_EQ(2, menu->getCurrent(nullptr, false));   // -G and plain before it
    EXPECT_TRUE(menu->setCurrent(1, false));
    // Selectable entry 1 is the second of those three, "plain" at raw 3.
    EXPECT_EQ(3, menu->getCurrent(nullptr, true));
    menu->release();
}

TEST(PopupMenuNoteList, SetValueOutsideTheEntriesIsIgnored)
{
    // 20.5 truncates to 20, one past the last entry; NaN and the huge and negative values must
    // also be refused.
    const float outside[] = {20.0f, 20.5f, -1.0f, -7.0f, 1e30f, std::nanf("")};
    for (float v : outside) {
        SCOPED_TRACE(v);
        PopupMenuControl* menu = makeNoteMenu(nullptr);
        menu->setValue(4.0f);
        menu->markRepaint(false);
        menu->setValue(v);
        EXPECT_EQ(4, menu->getCurrent(nullptr, true));
        EXPECT_FLOAT_EQ(4.0f, menu->getValue());
        // A refused value also leaves the repaint flag cleared.
        EXPECT_FALSE(menu->needsRepaint());
        menu->release();
    }
}

TEST(PopupMenuNoteList, SetValueTruncatesTowardZero)
{
    PopupMenuControl* menu = makeNoteMenu(nullptr);
    // 19.9 truncates to 19, the last entry.
    menu->setValue(19.9f);
    EXPECT_EQ(19, menu->getCurrent(nullptr, true));
    menu->setValue(-0.5f);   // truncates to entry 0
    EXPECT_EQ(0, menu->getCurrent(nullptr, true));
    // The stored value stays -0.5 even though the entry chosen is 0.
    EXPECT_FLOAT_EQ(-0.5f, menu->getValue());
    menu->release();
}

TEST(PopupMenuEntries, FirstEntryBecomesCurrentAndInsertsShiftIt)
{
    PopupMenuControl* menu = makeMenu({});
    // An empty menu has no current entry.
    EXPECT_EQ(-1, menu->getCurrent(nullptr, true));
    menu->addEntry("b", -1);
    EXPECT_EQ(0, menu->getCurrent(nullptr, true));
    // Inserting before the current entry moves its index up by one, so it still names "b".
    menu->addEntry("a", 0);
    EXPECT_EQ(1, menu->getCurrent(nullptr, true));   // still "b"
    EXPECT_EQ("a", entryText(menu, 0));
    menu->addEntry("z", 99);   // past the end: appended
    EXPECT_EQ("z", entryText(menu, 2));
    EXPECT_EQ(1, menu->getCurrent(nullptr, true));
    menu->addEntry("c", 2);    // after the current entry: current stays
    EXPECT_EQ(1, menu->getCurrent(nullptr, true));
    EXPECT_EQ("c", entryText(menu, 2));
    EXPECT_EQ("z", entryText(menu, 3));
    // A null text is stored as an empty entry.
    menu->addEntry(nullptr, -1);
    EXPECT_EQ("", entryText(menu, 4));
    menu->release();
}

TEST(PopupMenuEntries, CheckFlagsStayWithPositionsOnInsert)
{
    // Check flags belong to positions, not texts: after "new" goes in at 0, position 0 is still
    // checked and "a", now at 1, is not.
    PopupMenuControl* menu = makeMenu({"a", "b"});
    menu->setChecked(0, true);
    menu->addEntry("new", 0);
    EXPECT_TRUE(menu->isChecked(0));
    EXPECT_FALSE(menu->isChecked(1));
    menu->release();
}

TEST(PopupMenuEntries, RemoveMovesTextsChecksAndCurrentDown)
{
    PopupMenuControl* menu = makeMenu({"a", "b", "c"});
    menu->setChecked(2, true);
    menu->setCurrent(2, true);
    // Removing "b" moves "c" down to 1, along with its check flag and its current mark.
    EXPECT_TRUE(menu->removeEntry(1));
    EXPECT_EQ(2, menu->getEntryCount());
    EXPECT_EQ("c", entryText(menu, 1));
    EXPECT_TRUE(menu->isChecked(1));
    EXPECT_EQ(1, menu->getCurrent(nullptr, true));
    // Only two entries are left, so 2 is out of range.
    EXPECT_FALSE(menu->removeEntry(2));
    menu->removeEntry(0);
    menu->removeEntry(0);
    // Removing every entry leaves no current entry.
    EXPECT_EQ(-1, menu->getCurrent(nullptr, true));
    EXPECT_FALSE(menu->getEntry(0, nullptr));
    menu->release();
}

TEST(PopupMenuEntries, ListOperationsRefuseIndicesOutsideTheList)
{
    PopupMenuControl* menu = makeMenu({"a", "b"});
    char text[256] = "unchanged";
    // Both -1 and the entry count (2) must be refused by every indexed call.
    for (int index : {-1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(menu->getEntry(index, text));
        EXPECT_FALSE(menu->setEntry(index, "x"));
        EXPECT_FALSE(menu->removeEntry(index));
        EXPECT_FALSE(menu->setChecked(index, true));
        EXPECT_FALSE(menu->checkOnly(index));
        EXPECT_FALSE(menu->isChecked(index));
    }
    // The refused getEntry calls never wrote into the buffer.
    EXPECT_STREQ("unchanged", text);
    EXPECT_EQ(1, menu->findEntry("b"));
    // findEntry compares exactly, so a difference in case does not match.
    EXPECT_EQ(-1, menu->findEntry("B"));
    EXPECT_EQ(-1, menu->findEntry(nullptr));
    menu->release();
}

TEST(PopupMenuEntries, TheListHoldsAtMost1024Entries)
{
    PopupMenuControl* menu = makeMenu({});
    for (int i = 0; i < 1024; ++i)
        ASSERT_TRUE(menu->addEntry("e", -1));
    // The 1025th entry is refused.
    EXPECT_FALSE(menu->addEntry("one too many", -1));
    auto* sub = makeMenu({"x"});
    // A submenu is refused at the cap as well, and the refusal leaves its reference count at 1.
    EXPECT_FALSE(menu->addSubmenu(sub, "sub"));
    EXPECT_EQ(1, sub->refCount());
    sub->release();
    EXPECT_EQ(1024, menu->getEntryCount());
    menu->release();
}

TEST(PopupMenuEntries, LongTextsKeepTheirFirst255Characters)
{
    const std::string longText(300, 'q');
    PopupMenuControl* menu = makeMenu({});
    menu->addEntry(longText.c_str(), -1);
    // Entry texts keep at most 255 characters.
    EXPECT_EQ(std::string(255, 'q'), entryText(menu, 0));
    menu->addEntry("short", -1);
    menu->setEntry(1, longText.c_str());
    EXPECT_EQ(std::string(255, 'q'), entryText(menu, 1));
    auto* sub = makeMenu({"x"});
    menu->addSubmenu(sub, longText.c_str());
    sub->release();
    // A submenu's text is stored behind "-M", and the prefix counts toward the 255, leaving 253
    // characters of the text.
    EXPECT_EQ("-M" + std::string(253, 'q'), entryText(menu, 2));
    menu->release();
}

TEST(PopupMenuEntries, SubmenusAreRetainedAndReleasedWithTheList)
{
    auto* sub = makeMenu({"x"});
    PopupMenuControl* menu = makeMenu({"a"});
    EXPECT_TRUE(menu->addSubmenu(sub, "more"));
    // Both a null submenu and a null text are refused.
    EXPECT_FALSE(menu->addSubmenu(nullptr, "none"));
    EXPECT_FALSE(menu->addSubmenu(sub, nullptr));
    // The accepted submenu now has two references: this test's and the menu's.
    EXPECT_EQ(2, sub->refCount());
    EXPECT_EQ(0, menu->getCurrent(nullptr, true));   // addSubmenu leaves current alone
    EXPECT_EQ("-Mmore", entryText(menu, 1));
    // Clearing the list drops the menu's hold on the submenu and leaves no current entry.
    menu->removeAllEntries();
    EXPECT_EQ(1, sub->refCount());
    EXPECT_EQ(0, menu->getEntryCount());
    EXPECT_EQ(-1, menu->getCurrent(nullptr, true));
    sub->release();
    menu->release();
}

TEST(PopupMenuChecks, MultiCheckTogglesOnEveryChoiceOfTheEntry)
{
    PopupMenuControl* menu = makeMenu({"a", "b", "c"}, MenuMultiCheck);
    // With multi-check, each setValue toggles the check flag of the chosen entry and leaves the
    // others alone.
    menu->setValue(1.0f);
    EXPECT_TRUE(menu->isChecked(1));
    menu->setValue(2.0f);
    EXPECT_TRUE(menu->isChecked(1));
    EXPECT_TRUE(menu->isChecked(2));
    // Choosing entry 1 a second time clears its check.
    menu->setValue(1.0f);
    EXPECT_FALSE(menu->isChecked(1));
    // checkOnly sets entry 0's flag and clears all the others.
    menu->checkOnly(0);
    EXPECT_TRUE(menu->isChecked(0));
    EXPECT_FALSE(menu->isChecked(2));
    menu->release();
}

TEST(PopupMenuChecks, NativeMenuChecksTheCurrentOrTheFlaggedEntries)
{
    struct Case {
        int style;
        std::vector<bool> checked;
    };
    // The current entry is 1 and the flagged entries are 0 and 2; each case gives the checks
    // expected from the style.
    const Case cases[] = {
        {MenuCheckCurrent, {false, true, false, false}},
        {MenuMultiCheck, {true, false, true, false}},
        {MenuMultiCheck | MenuCheckCurrent, {true, false, true, false}},   // multi wins
        {0, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        PopupMenuControl* menu = makeMenu({"a", "b", "c", "d"}, c.style);
        menu->setCurrent(1, true);
        menu->setChecked(0, true);
        menu->setChecked(2, true);
        int next = 0;
        // `next` is the first command number to hand out; buildMenu advances it past the numbers
        // it uses.
        HMENU native = win32::menuOf(menu->buildMenu(next));
        ASSERT_NE(nullptr, native);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.checked[i], (GetMenuState(native, i, MF_BYPOSITION) & MF_CHECKED) != 0)
                << "item " << i;
        menu->destroyMenu();
        menu->release();
    }
}

TEST(PopupMenuNative, ItemsFollowThePrefixes)
{
    // In the native menu, "-" becomes a separator, "-G" a grayed item, and "-T" a disabled but not
    // grayed item, each with its prefix removed.
    PopupMenuControl* menu = makeMenu({"plain", "-", "-Ggray", "-Ttitle", "-Mnothing left"});
    int next = 0;
    HMENU native = win32::menuOf(menu->buildMenu(next));
    ASSERT_NE(nullptr, native);
    // Five command numbers are used even though only four items are built.
    EXPECT_EQ(5, next);
    // The "-M" entry without a submenu is left out.
    ASSERT_EQ(4, GetMenuItemCount(native));
    EXPECT_TRUE(itemType(native, 1) & MFT_SEPARATOR);
    char text[64];
    GetMenuStringA(native, 2, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ("gray", text);
    EXPECT_TRUE(GetMenuState(native, 2, MF_BYPOSITION) & MF_GRAYED);
    GetMenuStringA(native, 3, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ("title", text);
    UINT titleState = GetMenuState(native, 3, MF_BYPOSITION);
    EXPECT_TRUE(titleState & MF_DISABLED);
    EXPECT_FALSE(titleState & MF_GRAYED);
    EXPECT_EQ(0u, GetMenuItemID(native, 0));
    EXPECT_EQ(2u, GetMenuItemID(native, 2));   // numbers follow entries, not items
    EXPECT_EQ(3u, GetMenuItemID(native, 3));
    menu->destroyMenu();
    // destroyMenu also clears the stored handle.
    EXPECT_EQ(nullptr, menu->getMenuHandle());
    menu->release();
}

TEST(PopupMenuColumns, SeparatorsCountButNeverStartAColumn)
{
    struct Case {
        std::initializer_list<const char*> texts;
        std::vector<int> starts;
        const char* why;
    };
    const Case cases[] = {
        {{"a", "b", "c", "d", "e", "f", "g"}, {3, 6}, "seven entries in columns of three"},
        {{"a", "b", "c", "-", "d", "e", "f", "g"}, {6}, "a separator fourth: six items first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PopupMenuControl* menu = makeMenu(c.texts);
        menu->setEntriesPerColumn(3);
        int next = 0;
        HMENU native = win32::menuOf(menu->buildMenu(next));
        ASSERT_NE(nullptr, native);
        EXPECT_EQ(c.starts, columnStarts(native));
        // The break draws a dividing line: never the plain break.
        for (int i = 0; i < GetMenuItemCount(native); ++i)
            EXPECT_FALSE(itemType(native, i) & MFT_MENUBREAK) << "item " << i;
        menu->destroyMenu();
        menu->release();
    }
}

TEST(PopupMenuColumns, OneColumnWithoutALengthOrFor160Entries)
{
    PopupMenuControl* small = makeMenu({"a", "b", "c", "d"});
    // A length of 0 means no breaks at all.
    small->setEntriesPerColumn(0);
    PopupMenuControl* large = makeMenu({});
    // At 160 entries the menu stays one column even with a length of 3.
    for (int i = 0; i < 160; ++i)
        large->addEntry("e", -1);
    large->setEntriesPerColumn(3);
    PopupMenuControl* almost = makeMenu({});
    for (int i = 0; i < 159; ++i)
        almost->addEntry("e", -1);
    almost->setEntriesPerColumn(3);
    for (PopupMenuControl* menu : {small, large, almost}) {
        int next = 0;
        HMENU native = win32::menuOf(menu->buildMenu(next));
        ASSERT_NE(nullptr, native);
        if (menu == almost)
            EXPECT_EQ(52u, columnStarts(native).size());   // 159 entries: 53 columns
        else
            EXPECT_TRUE(columnStarts(native).empty());
        menu->destroyMenu();
        menu->release();
    }
}

TEST(PopupMenuSubmenus, BlocksOfCommandNumbersFollowDepthFirst)
{
    // top: a, b, -Mfirst(x, -Mdeep(p, q), z), -Msecond(s)
    auto* deep = makeMenu({"p", "q"});
    auto* first = makeMenu({"x"});
    first->addSubmenu(deep, "deep");
    first->addEntry("z", -1);
    auto* second = makeMenu({"s"});
    PopupMenuControl* top = makeMenu({"a", "b"});
    top->addSubmenu(first, "first");
    top->addSubmenu(second, "second");
    // The test's references are released; from here the submenus are reached only through top.
    for (PopupMenuControl* m : {deep, first, second})
        m->release();

    int next = 0;
    HMENU native = win32::menuOf(top->buildMenu(next));
    ASSERT_NE(nullptr, native);
    // Each menu takes one block for all its entries, its submenu entries included, and then the
    // submenus follow depth first: top 0..3, first 4..6, deep 7..8, second 9, so next ends at 10.
    EXPECT_EQ(4 + 3 + 2 + 1, next);
    HMENU firstNative = GetSubMenu(native, 2);
    ASSERT_NE(nullptr, firstNative);
    EXPECT_EQ(4u, GetMenuItemID(firstNative, 0));    // x: the block after top's 0..3
    EXPECT_EQ(6u, GetMenuItemID(firstNative, 2));    // z
    HMENU deepNative = GetSubMenu(firstNative, 1);
    ASSERT_NE(nullptr, deepNative);
    EXPECT_EQ(8u, GetMenuItemID(deepNative, 1));     // q: after first's 4..6
    EXPECT_EQ(9u, GetMenuItemID(GetSubMenu(native, 3), 0));   // s

    struct Expect {
        int command;
        PopupMenuControl* menu;
        int entry;
    };
    const Expect expected[] = {{0, top, 0}, {3, top, 3}, {4, first, 0}, {6, first, 2},
                               {7, deep, 0}, {8, deep, 1}, {9, second, 0}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.command);
        PopupMenuControl* menu = nullptr;
        int entry = -1;
        // findCommand turns a command number back into the menu and entry index that own it.
        ASSERT_TRUE(top->findCommand(e.command, menu, entry));
        EXPECT_EQ(e.menu, menu);
        EXPECT_EQ(e.entry, entry);
    }
    PopupMenuControl* none = nullptr;
    int entry = -1;
    // 10 is past the last block.
    EXPECT_FALSE(top->findCommand(10, none, entry));
    top->destroyMenu();
    top->release();
}

// -- A user opens the menu in a real window ---------------------------------

namespace {

// Returns the last visible menu window other than `other`, so an open submenu's window can be told
// apart from its parent's.
HWND menuWindowOtherThan(HWND other)
{
    HWND found = nullptr;
    for (HWND w = FindWindowExA(nullptr, nullptr, "#32768", nullptr); w;
         w = FindWindowExA(nullptr, w, "#32768", nullptr))
        if (w != other && IsWindowVisible(w))
            found = w;
    return found;
}

// Opens only once the button that opened it is up again, so that the press
// is read down and the release never lands on an item of the open menu.
class HeldMenu : public PopupMenuControl {
public:
    using PopupMenuControl::PopupMenuControl;
    void focusGained(Canvas* canvas) override
    {
        pressSeen = true;
        // Waits up to 400 * 5 ms, two seconds, for the left button to be up before the base class
        // opens the menu.
        for (int i = 0; i < 400 && (GetAsyncKeyState(VK_LBUTTON) & 0x8000); ++i)
            Sleep(5);
        PopupMenuControl::focusGained(canvas);
    }
    std::atomic<bool> pressSeen{false};
};

// A press on the menu, released once the menu has read it.
bool openByClick(UserScript& user, HeldMenu* menu, int x, int y)
{
    // The flag is reset first, so the wait below can only be satisfied by this press.
    menu->pressSeen = false;
    user.moveTo(x, y);
    user.leftDown();

    user.waitFor([&] { return menu->pressSeen.load(); }, "the press");
    user.leftUp();
    return user.waitFor([] { return UserScript::openMenuWindow() != nullptr; }, "the menu");
}

}  // namespace

class PopupMenuUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Built as a HeldMenu so that clicks open it only after the button is released.
        noteMenu = makeNoteMenu<HeldMenu>(&listener);
        window.frame()->addChild(noteMenu);
    }

    // For kNoteRect this is window point (136, 146).
    POINT noteCentre() const { return {(kNoteRect.left + kNoteRect.right) / 2,
                                       (kNoteRect.top + kNoteRect.bottom) / 2}; }

    DisplayWindow window;
    RecordingListener listener;
    HeldMenu* noteMenu = nullptr;   // the frame's
};

TEST_F(PopupMenuUse, KeyboardChoiceSetsTheValueAndTellsTheListener)
{
    struct Case {
        int downs;
        int raw;
        int counted;
    };
    // One Down selects the first item; the separators are skipped.
    const Case cases[] = {{1, 0, 0}, {9, 9, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.downs);
        listener.clear();
        RECT shown = {};
        auto failures = runUserScript(window, [&](UserScript& user) {
            if (!openByClick(user, noteMenu, noteCentre().x, noteCentre().y))
                return;
            // The menu window's rectangle is stored now, while the menu is open, and checked
            // against the control's corner after the script ends.
            GetWindowRect(UserScript::openMenuWindow(), &shown);
            for (int i = 0; i < c.downs; ++i)
                user.key(VK_DOWN);
            user.key(VK_RETURN);
            user.waitFor([&] { return listener.count() == 1; }, "the listener");
        });
        EXPECT_TRUE(failures.empty()) << failures.front();
        // A short pump lets messages still queued after the choice be handled before the checks.
        window.pumpUntil([] { return false; }, 20);

        EXPECT_FLOAT_EQ(static_cast<float>(c.raw), noteMenu->getValue());
        EXPECT_EQ(c.raw, noteMenu->getCurrent(nullptr, true));
        EXPECT_EQ(c.counted, noteMenu->getCurrent(nullptr, false));
        auto calls = listener.snapshot();
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(noteMenu, calls[0].control);
        // The listener was called with a canvas.
        EXPECT_TRUE(calls[0].hadCanvas);
        EXPECT_EQ(c.raw, noteMenu->getLastChoice());
        // After the choice, focus has left the menu and its native menu is gone.
        EXPECT_EQ(nullptr, window.frame()->getFocusChild());
        EXPECT_EQ(nullptr, noteMenu->getMenuHandle());
        // Opened over the control: its top-left corner at the control's.
        POINT corner = window.toScreen(kNoteRect.left, kNoteRect.top);
        EXPECT_EQ(corner.x, shown.left);
        EXPECT_EQ(corner.y, shown.top);
    }
}

TEST_F(PopupMenuUse, MouseChoiceOfAnItem)
{
    auto failures = runUserScript(window, [&](UserScript& user) {
        if (!openByClick(user, noteMenu, noteCentre().x, noteCentre().y))
            return;
        HWND shown = UserScript::openMenuWindow();
        // The open menu window returns its menu handle, so the test can look up item 2, "1/4".
        HMENU menu = reinterpret_cast<HMENU>(SendMessageA(shown, MN_GETHMENU, 0, 0));
        RECT item = {};
        if (!GetMenuItemRect(shown, menu, 2, &item)) {
            user.failures.push_back("no rectangle for item 2");
            user.key(VK_ESCAPE);
            return;
        }
        // The pointer is set directly: the UI thread sits in the menu's loop, and moveTo would
        // wait for the frame window to see the pointer, which it cannot.
        SetCursorPos((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        // The menu highlights the item once its loop has seen the pointer.
        user.waitFor([&] { return (GetMenuState(menu, 2, MF_BYPOSITION) & MF_HILITE) != 0; },
                     "the item to light up");
        user.leftDown();
        user.leftUp();
        user.waitFor([&] { return listener.count() == 1; }, "the listener");
    });
    EXPECT_TRUE(failures.empty()) << failures.front();
    char text[256] = {};
    EXPECT_EQ(2, noteMenu->getCurrent(text, false));
    EXPECT_STREQ("1/4", text);
    EXPECT_FLOAT_EQ(2.0f, noteMenu->getValue());
}

TEST_F(PopupMenuUse, EscapeChangesNothingAndTellsNobody)
{
    noteMenu->setValue(4.0f);
    auto failures = runUserScript(window, [&](UserScript& user) {
        if (!openByClick(user, noteMenu, noteCentre().x, noteCentre().y))
            return;
        user.key(VK_DOWN);
        user.key(VK_ESCAPE);
        user.waitFor([] { return UserScript::openMenuWindow() == nullptr; }, "the menu to close");
    });
    EXPECT_TRUE(failures.empty()) << failures.front();
    // The focus is pumped until cleared, since the menu's closing may be handled after the script
    // has seen its window go.
    window.pumpUntil([&] { return window.frame()->getFocusChild() == nullptr; }, 2000);
    EXPECT_EQ(0, listener.count());
    EXPECT_FLOAT_EQ(4.0f, noteMenu->getValue());
    EXPECT_EQ(4, noteMenu->getCurrent(nullptr, true));
    // A last choice of -1 shows that the escape chose nothing.
    EXPECT_EQ(-1, noteMenu->getLastChoice());
    EXPECT_EQ(nullptr, window.frame()->getFocusChild());
}

TEST_F(PopupMenuUse, SubmenuChoiceSetsTheSubmenuAndTellsTheTopListener)
{
    auto* sub = makeMenu({"x", "y", "z"});
    // Only top has a listener; the submenu is built with none.
    auto* top = makeMenu<HeldMenu>({"a", "b"}, 0, &listener);
    top->addSubmenu(sub, "more");
    sub->release();   // top's now
    window.frame()->addChild(top);

    auto failures = runUserScript(window, [&](UserScript& user) {
        if (!openByClick(user, top, 30, 17))
            return;
        HWND first = UserScript::openMenuWindow();
        user.key(VK_DOWN);
        user.key(VK_DOWN);
        user.key(VK_DOWN);
        // The three Downs land on items 0, 1 and 2, the last being "more".
        user.key(VK_RIGHT);   // opens the submenu on its first entry
        if (!user.waitFor([&] { return menuWindowOtherThan(first) != nullptr; }, "the submenu")) {
            // If the submenu never opened, two Escapes close any menu level still open so the
            // script can end.
            user.key(VK_ESCAPE);
            user.key(VK_ESCAPE);
            return;
        }
        // One Down moves from "x" to "y", the submenu's entry 1.
        user.key(VK_DOWN);
        user.key(VK_RETURN);
        user.waitFor([&] { return listener.count() == 1; }, "the listener");
    });
    EXPECT_TRUE(failures.empty()) << failures.front();
    auto calls = listener.snapshot();
    ASSERT_EQ(1u, calls.size());
    // The listener call names the submenu as its control, even though the submenu has no listener
    // of its own.
    EXPECT_EQ(sub, calls[0].control);
    EXPECT_FLOAT_EQ(1.0f, sub->getValue());
    EXPECT_EQ(1, sub->getCurrent(nullptr, true));
    EXPECT_EQ(0, top->getCurrent(nullptr, true));   // the top menu keeps its entry
    // Top's entries take command numbers 0..2 and the submenu's x, y and z take 3..5, so y is
    // command 4.
    EXPECT_EQ(4, top->getLastChoice());
}
