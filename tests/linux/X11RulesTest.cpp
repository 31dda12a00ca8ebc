// The X11 platform's rules that need no display: the Windows build's pixel
// arithmetic as measured under the system it runs on, the edit box's keys,
// the menu's geometry and keys, dropped data, and the bitmap files.
#include "toolkit/x11/BmpImage.h"
#include "toolkit/x11/EditLine.h"
#include "toolkit/x11/EmbeddedBitmaps.h"
#include "toolkit/x11/GdiFont.h"
#include "toolkit/x11/GdiRaster.h"
#include "toolkit/x11/MenuLayout.h"
#include "toolkit/x11/UriList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Lines from (0, 0) as the Windows build's LineTo drew them, read back from
// its pixels; one per octant and the ties between two rows or columns.
struct LineCase {
    int x, y;
    std::vector<gdi::Pixel> pixels;   // in drawing order
};

const LineCase kLines[] = {
    {0, 0, {}},                                         // a line to its start draws nothing
    {-3, 0, {{0, 0}, {-1, 0}, {-2, 0}}},                // the end pixel is left out
    {0, 3, {{0, 0}, {0, 1}, {0, 2}}},
    {4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},           // tie at x = 2 rounds down: row 0
    {4, -1, {{0, 0}, {1, 0}, {2, -1}, {3, -1}}},        // tie at -0.5 rounds down too: row -1
    {-4, 1, {{0, 0}, {-1, 0}, {-2, 0}, {-3, 1}}},
    {-4, -1, {{0, 0}, {-1, 0}, {-2, -1}, {-3, -1}}},
    {1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},           // steep: the same rule across columns
    {-1, 4, {{0, 0}, {0, 1}, {-1, 2}, {-1, 3}}},
    {1, -4, {{0, 0}, {0, -1}, {0, -2}, {1, -3}}},
    {-1, -4, {{0, 0}, {0, -1}, {-1, -2}, {-1, -3}}},
    {6, 3, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
    {6, -3, {{0, 0}, {1, -1}, {2, -1}, {3, -2}, {4, -2}, {5, -3}}},
    {-3, 6, {{0, 0}, {-1, 1}, {-1, 2}, {-2, 3}, {-2, 4}, {-3, 5}}},
    {2, 2, {{0, 0}, {1, 1}}},
};

TEST(GdiLines, CoverTheSystemsPixelsInEveryDirection)
{
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        std::vector<gdi::Pixel> got;
        gdi::linePixels(0, 0, c.x, c.y, got);
        EXPECT_EQ(c.pixels, got);
        // Moved elsewhere, the same pixels move with it.
        std::vector<gdi::Pixel> moved;
        gdi::linePixels(100, -50, 100 + c.x, -50 + c.y, moved);
        ASSERT_EQ(got.size(), moved.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ((gdi::Pixel{got[i].x + 100, got[i].y - 50}), moved[i]);
    }
}

TEST(GdiLines, DottedPenInksThreeLeavesThree)
{
    const bool expected[] = {true, true, true, false, false, false, true, true, true, false};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], gdi::dotInked(i)) << i;
}

TEST(GdiBlend, RoundsOnceAsTheSystemDoes)
{
    struct Case {
        uint8_t source, target, opacity, result;
    };
    // (source * opacity + target * (255 - opacity) + 127) / 255. Rounding the
    // two products apart, as cairo's blend does, gives 4 in the third row.
    const Case cases[] = {
        {255, 0, 190, 190}, {0, 255, 190, 65}, {1, 10, 190, 3}, {200, 100, 1, 100},
        {255, 255, 0, 255}, {0, 0, 255, 0},   {77, 200, 255, 77},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, gdi::blendChannel(c.source, c.target, c.opacity))
            << int(c.source) << " over " << int(c.target) << " at " << int(c.opacity);
}

TEST(GdiText, PlacedInItsBoxAsTheSystemPlacesIt)
{
    struct Case {
        int left, top, right, bottom, width, height, align, x, y;
    };
    // Measured under the system: the halves of box and text are each
    // rounded toward zero, and so is the centred position.
    const Case cases[] = {
        {10, 20, 91, 31, 20, 10, 1, 40, 20},
        {10, 20, 91, 32, 20, 11, 1, 40, 21},   // 6 - 5: a half row up
        {10, 20, 91, 31, 20, 12, 0, 10, 19},   // taller than the box: 5 - 6
        {10, 20, 92, 31, 21, 10, 1, 40, 20},   // (10 + 92 - 21) / 2 = 40.5
        {10, 20, 92, 31, 21, 10, 2, 71, 20},
        {10, 20, 30, 29, 102, 10, 1, -31, 19}, // wider than the box: toward zero
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        gdi::textOrigin(c.left, c.top, c.right, c.bottom, c.width, c.height, c.align, x, y);
        EXPECT_EQ(c.x, x) << c.left << "," << c.right << " w " << c.width << " align " << c.align;
        EXPECT_EQ(c.y, y) << c.top << "," << c.bottom << " h " << c.height;
    }
}

TEST(GdiText, ArialMeasuresAsTheSystemMeasuresIt)
{
    struct Case {
        int pixels;
        int ascent, descent;
        const char* text;
        int width;
    };
    // The system's figures for its stand-in for Arial (GetTextMetrics,
    // GetTextExtentPoint32): whole-pixel Windows ascent and descent, and the
    // outline's advances rounded, not the hinted ones.
    const Case cases[] = {
        {9, 8, 2, "1Hz", 17},   {9, 8, 2, "2501Hz", 32},  {9, 8, 2, "0.01Hz", 30},
        {10, 9, 2, "1/4 T", 0}, {11, 10, 2, "0.01Hz", 35}, {11, 10, 2, "1Hz", 20},
        {11, 10, 2, "Version 1.0", 55},   // drawn 56 wide: an 11-pixel V is 8 on screen
        {12, 11, 3, "100%", 32}, {12, 11, 3, "1/4 T", 27}, {18, 16, 4, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixels) + " '" + c.text + "'");
        GdiFont* font = GdiFont::find("Arial", c.pixels, false, false);
        ASSERT_NE(nullptr, font);
        EXPECT_EQ(c.ascent, font->ascent());
        EXPECT_EQ(c.descent, font->descent());
        if (c.width) {
            EXPECT_EQ(c.width, font->width(c.text, std::strlen(c.text)));
        }
    }
    // Made once and kept: the same request gives the same font.
    EXPECT_EQ(GdiFont::find("Arial", 9, false, false), GdiFont::find("Arial", 9, false, false));
}

// -- The edit box's keys ------------------------------------------------------

TEST(EditLineKeys, FollowTheSystemsOneLineEditBox)
{
    struct Step {
        EditKey key;     // None: type `character`
        char character;
        bool shift;
        EditLine::Outcome outcome;
        const char* text;
        size_t from, to, caret;   // selection and caret afterwards
    };
    // Every script starts on "2500" with all of it selected, as an edit opens.
    const std::vector<std::vector<Step>> scripts = {
        // Typing replaces the selection; Return finishes.
        {{EditKey::None, '7', false, EditLine::Changed, "7", 1, 1, 1},
         {EditKey::Return, 0, false, EditLine::Finished, "7", 1, 1, 1}},
        // Escape does nothing at all, as in the system's box.
        {{EditKey::Escape, 0, false, EditLine::Ignored, "2500", 0, 4, 4}},
        // Left goes from the caret (the selection's end) and drops the selection.
        {{EditKey::Left, 0, false, EditLine::Moved, "2500", 3, 3, 3},
         {EditKey::Backspace, 0, false, EditLine::Changed, "250", 2, 2, 2},
         {EditKey::Delete, 0, false, EditLine::Changed, "25", 2, 2, 2},
         {EditKey::Delete, 0, false, EditLine::Ignored, "25", 2, 2, 2}},
        // Shift keeps the anchor; Home and End move to the ends.
        {{EditKey::Home, 0, false, EditLine::Moved, "2500", 0, 0, 0},
         {EditKey::Right, 0, true, EditLine::Moved, "2500", 0, 1, 1},
         {EditKey::End, 0, true, EditLine::Moved, "2500", 0, 4, 4},
         {EditKey::Backspace, 0, false, EditLine::Changed, "", 0, 0, 0},
         {EditKey::Backspace, 0, false, EditLine::Ignored, "", 0, 0, 0},
         {EditKey::Left, 0, false, EditLine::Moved, "", 0, 0, 0}},
        // With Control the arrows go a word at a time: to the start of the
        // word, or of the next one.
        {{EditKey::WordLeft, 0, false, EditLine::Moved, "2500", 0, 0, 0},
         {EditKey::WordRight, 0, true, EditLine::Moved, "2500", 0, 4, 4}},
        // Control and A select it all again.
        {{EditKey::Home, 0, false, EditLine::Moved, "2500", 0, 0, 0},
         {EditKey::SelectAll, 0, false, EditLine::Moved, "2500", 0, 4, 4}},
        // Control characters type nothing.
        {{EditKey::None, '\t', false, EditLine::Ignored, "2500", 0, 4, 4}},
    };
    for (size_t s = 0; s < scripts.size(); ++s) {
        EditLine line;
        line.setText("2500");
        line.selectAll();
        for (size_t i = 0; i < scripts[s].size(); ++i) {
            const Step& step = scripts[s][i];
            SCOPED_TRACE("script " + std::to_string(s) + " step " + std::to_string(i));
            const EditLine::Outcome outcome = step.key == EditKey::None
                                                  ? line.type(step.character)
                                                  : line.press(step.key, step.shift);
            EXPECT_EQ(step.outcome, outcome);
            EXPECT_EQ(step.text, line.text());
            EXPECT_EQ(step.from, line.selectionStart());
            EXPECT_EQ(step.to, line.selectionEnd());
            EXPECT_EQ(step.caret, line.caret());
        }
    }
}

TEST(EditLineKeys, DoubleClickSelectsTheWordAndTheSpacesAfterIt)
{
    struct Case { const char* text; size_t at; size_t from, to; };
    const Case cases[] = {
        {"1/4 T", 0, 0, 4}, {"1/4 T", 2, 0, 4},
        {"1/4 T", 3, 0, 4},   // just after the word's end: still the word
        {"1/4 T", 4, 4, 5}, {"1/4 T", 5, 4, 5}, {"1/4 T", 99, 4, 5},
        {"a  b", 2, 1, 3},    // between two spaces: the spaces
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.at));
        EditLine line;
        line.setText(c.text);
        line.selectWordAt(c.at);
        EXPECT_EQ(c.from, line.selectionStart());
        EXPECT_EQ(c.to, line.selectionEnd());
        EXPECT_EQ(c.to, line.caret());
    }
}

TEST(EditLineKeys, ControlArrowsGoAWordAtATime)
{
    // From each caret position in "1/4 T  x": where Control and Left, and
    // Control and Right, put the caret.
    const std::string text = "1/4 T  x";
    const size_t left[] = {0, 0, 0, 0, 0, 4, 4, 4, 7};
    const size_t right[] = {4, 4, 4, 4, 7, 7, 7, 8, 8};
    for (size_t from = 0; from <= text.size(); ++from) {
        SCOPED_TRACE("from " + std::to_string(from));
        EditLine line;
        line.setText(text);
        line.placeCaret(from, false);
        line.press(EditKey::WordLeft, false);
        EXPECT_EQ(left[from], line.caret());
        line.placeCaret(from, false);
        line.press(EditKey::WordRight, false);
        EXPECT_EQ(right[from], line.caret());
    }
}

TEST(EditLineKeys, PasteTypesUpToTheFirstLineBreak)
{
    struct Case { const char* pasted; const char* text; EditLine::Outcome outcome; };
    const Case cases[] = {
        {"12", "12", EditLine::Changed},
        {"3\r\n4", "3", EditLine::Changed},
        {"5\n6", "5", EditLine::Changed},
        {"a\tb", "ab", EditLine::Changed},   // control characters type nothing
        {"\n7", "2500", EditLine::Ignored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        EditLine line;
        line.setText("2500");
        line.selectAll();
        EXPECT_EQ(c.outcome, line.paste(c.pasted));
        EXPECT_EQ(c.text, line.text());
    }
    EditLine line;
    line.setText("1/4 T");
    line.placeCaret(4, false);
    line.placeCaret(5, true);
    EXPECT_EQ("T", line.selectedText());
}

// What one step of a script does to the line: a key, typed text or a paste.
struct EditAct {
    enum Kind { Key, Type, Paste } kind;
    EditKey key = EditKey::None;
    bool shift = false;
    const char* text = "";
};
EditAct key(EditKey k, bool shift = false) { return {EditAct::Key, k, shift}; }
EditAct typed(const char* text) { return {EditAct::Type, EditKey::None, false, text}; }
EditAct pasted(const char* text) { return {EditAct::Paste, EditKey::None, false, text}; }

void act(EditLine& line, const EditAct& a)
{
    if (a.kind == EditAct::Key) {
        line.press(a.key, a.shift);
    } else if (a.kind == EditAct::Paste) {
        line.paste(a.text);
    } else {
        for (const char* c = a.text; *c; ++c)
            line.type(*c);
    }
}

struct Shown {
    const char* text;
    size_t from, to;   // the selection; the caret is at its end
};

TEST(EditLineUndo, PutsBackWhatTheSystemsBoxPutsBack)
{
    // Read off the system's box (tests/editor/EditBoxTest.cpp plays some):
    // from "25%" all selected, as an edit opens, the steps, then what each
    // Control and Z in turn leaves.
    struct Case {
        const char* name;
        std::vector<EditAct> steps;
        std::vector<Shown> undos;
    };
    const EditKey home = EditKey::Home, end = EditKey::End, left = EditKey::Left;
    const EditKey back = EditKey::Backspace, del = EditKey::Delete;
    const Case cases[] = {
        // Typing replaced the selection: the undo selects it again, and the
        // next undo undoes the undo.
        {"typing", {typed("7")}, {{"25%", 0, 3}, {"7", 0, 1}, {"25%", 0, 3}}},
        {"typing on", {typed("12")}, {{"25%", 0, 3}, {"12", 0, 2}}},
        // Typing at the start of what was typed still counts with it.
        {"typing before it", {typed("1"), key(left), typed("2")}, {{"25%", 0, 3}, {"21", 0, 2}}},
        {"Backspace twice", {key(end), key(back), key(back)}, {{"25%", 1, 3}, {"2", 1, 1}}},
        {"Backspace, then typing there", {key(end), key(back), typed("9")},
         {{"25%", 2, 3}, {"259", 2, 3}}},
        {"Delete twice", {key(home), key(del), key(del)}, {{"25%", 0, 2}, {"%", 0, 0}}},
        // A deletion elsewhere starts a step of its own.
        {"Delete, then Backspace at the end", {key(home), key(del), key(end), key(back)},
         {{"5%", 1, 2}, {"5", 1, 1}}},
        {"Backspace, then Delete at the start", {key(end), key(back), key(home), key(del)},
         {{"25", 0, 1}, {"5", 0, 0}}},
        {"Delete over the selection", {key(del)}, {{"25%", 0, 3}, {"", 0, 0}}},
        {"a paste over the selection", {pasted("42")}, {{"25%", 0, 3}, {"42", 0, 2}}},
        // Nothing was taken out: the undo takes out what came in.
        {"a paste at the end", {key(end), pasted("42")}, {{"25%", 3, 3}, {"25%42", 3, 5}}},
        {"typing, then a paste", {typed("1"), pasted("42")}, {{"25%", 0, 3}, {"142", 0, 3}}},
        {"a paste, then typing", {pasted("42"), typed("1")}, {{"25%", 0, 3}, {"421", 0, 3}}},
        // Moving the caret or the selection keeps the step.
        {"a move after typing", {typed("78"), key(left, true)}, {{"25%", 0, 3}}},
        // Deleting what was typed starts anew.
        {"typing, Backspace, typing", {typed("7"), key(back), typed("8")},
         {{"7", 0, 1}, {"8", 0, 1}}},
        {"typing elsewhere", {key(end), typed("12"), key(home), typed("3")},
         {{"25%12", 0, 0}, {"325%12", 0, 1}}},
        {"typing over a selection of what was typed", {typed("12"), key(home, true), typed("3")},
         {{"12", 0, 2}, {"3", 0, 1}}},
        // Nothing to undo yet: only the caret moves, to the start.
        {"nothing to undo", {}, {{"25%", 0, 0}}},
        // The run the Windows editor's test plays, undos among the steps.
        {"a paste before the text, Backspaces, typing over",
         {key(home), pasted("4"), key(EditKey::Undo), key(EditKey::Undo), key(end), key(back),
          key(back), key(EditKey::Undo), typed("12")},
         {{"425%", 2, 4}, {"4212", 2, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditLine line;
        line.setText("25%");
        line.selectAll();
        EXPECT_FALSE(line.canUndo());
        for (const EditAct& a : c.steps)
            act(line, a);
        EXPECT_EQ(!c.steps.empty(), line.canUndo());
        for (size_t i = 0; i < c.undos.size(); ++i) {
            SCOPED_TRACE("undo " + std::to_string(i + 1));
            line.press(EditKey::Undo, false);
            EXPECT_EQ(c.undos[i].text, line.text());
            EXPECT_EQ(c.undos[i].from, line.selectionStart());
            EXPECT_EQ(c.undos[i].to, line.selectionEnd());
            EXPECT_EQ(c.undos[i].to, line.caret());
        }
    }
}

TEST(EditLineMenu, GraysWhatTheSystemsBoxGrays)
{
    // Undo, Cut, Copy, Paste, Delete and Select All as the system's box
    // showed them, its separators after Undo and after Delete.
    struct Case {
        const char* name;
        std::vector<EditAct> steps;
        bool clipboardHasText;
        std::vector<bool> grayed;
    };
    const Case cases[] = {
        {"as an edit opens", {}, false, {true, false, false, true, false, true}},
        {"after typing", {typed("7")}, true, {false, true, true, false, true, false}},
        {"emptied", {key(EditKey::Backspace)}, true, {false, true, true, false, true, true}},
        {"the caret first", {key(EditKey::Home)}, true, {true, true, true, false, true, false}},
        {"part selected", {key(EditKey::End), key(EditKey::Left, true)}, true,
         {true, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditLine line;
        line.setText("25%");
        line.selectAll();
        for (const EditAct& a : c.steps)
            act(line, a);
        const std::vector<EditMenuItem> menu = editMenu(line, c.clipboardHasText);
        ASSERT_EQ(8u, menu.size());
        EXPECT_EQ(EditCommand::Separator, menu[1].command);
        EXPECT_EQ(EditCommand::Separator, menu[6].command);
        const size_t commands[] = {0, 2, 3, 4, 5, 7};
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(c.grayed[i], menu[commands[i]].grayed) << menu[commands[i]].caption;
    }
    const std::vector<EditMenuItem> menu = editMenu(EditLine(), true);
    const char* const captions[] = {"&Undo", nullptr, "Cu&t", "&Copy", "&Paste", "&Delete",
                                    nullptr, "Select &All"};
    for (size_t i = 0; i < menu.size(); ++i)
        EXPECT_STREQ(captions[i], menu[i].caption) << i;
}

TEST(EditLineKeys, StopsTypingAtItsLimit)
{
    EditLine line;
    line.setText(std::string(EditLine::kLimit + 10, 'x'));
    EXPECT_EQ(EditLine::kLimit, line.text().size());
    EXPECT_EQ(EditLine::Ignored, line.type('y'));
    line.selectAll();
    EXPECT_EQ(EditLine::Changed, line.type('y'));   // a selection makes room
    EXPECT_EQ("y", line.text());
}

// -- The menu -----------------------------------------------------------------

std::vector<MenuLayoutItem> noteMenuItems()
{
    // Six plain entries, a separator, six, a separator, six: the note menu.
    std::vector<MenuLayoutItem> items;
    for (int i = 0; i < 20; ++i) {
        MenuLayoutItem item;
        item.separator = i == 6 || i == 13;
        item.textWidth = 30;
        items.push_back(item);
    }
    return items;
}

TEST(MenuKeys, DownAndUpPassSeparatorsAndWrap)
{
    const std::vector<MenuLayoutItem> items = noteMenuItems();
    EXPECT_EQ(0, nextMenuItem(items, -1, 1));     // the first Down lights the first item
    EXPECT_EQ(19, nextMenuItem(items, -1, -1));   // the first Up the last
    EXPECT_EQ(7, nextMenuItem(items, 5, 1));      // over the separator at 6
    EXPECT_EQ(5, nextMenuItem(items, 7, -1));
    EXPECT_EQ(0, nextMenuItem(items, 19, 1));     // round the end
    EXPECT_EQ(19, nextMenuItem(items, 0, -1));
    // Nine Downs light raw entry 9, the menu's counted entry 8.
    int lit = -1;
    for (int i = 0; i < 9; ++i)
        lit = nextMenuItem(items, lit, 1);
    EXPECT_EQ(9, lit);
    std::vector<MenuLayoutItem> onlySeparators(3);
    for (MenuLayoutItem& item : onlySeparators)
        item.separator = true;
    EXPECT_EQ(-1, nextMenuItem(onlySeparators, -1, 1));
}

TEST(MenuKeys, CaptionsMarkTheirKeyWithAnAmpersand)
{
    struct Case { const char* caption; const char* shown; int32_t key; };
    const Case cases[] = {
        {"&Undo", "Undo", 0},
        {"Select &All", "Select All", 7},
        {"1/4 T", "1/4 T", -1},
        {"Salt && Pepper", "Salt & Pepper", -1},   // a doubled one is an ampersand
        {"&Cut && &Paste", "Cut & Paste", 0},      // the first key counts
        {"Tail&", "Tail&", -1},                    // nothing after it to mark
    };
    for (const Case& c : cases) {
        const MenuCaption shown = parseMenuCaption(c.caption);
        EXPECT_EQ(c.shown, shown.text) << c.caption;
        EXPECT_EQ(c.key, shown.key) << c.caption;
    }
}

TEST(MenuKeys, AKeyLightsTheNextItemWithIt)
{
    // Undo, a separator, Cut, Copy, Paste, Delete, a separator, Select All,
    // and a second item on C to show the round.
    std::vector<MenuLayoutItem> items(9);
    const char keys[] = {'u', 0, 't', 'c', 'p', 'd', 0, 'a', 'c'};
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].key = keys[i];
        items[i].separator = i == 1 || i == 6;
    }
    int32_t count = 0;
    EXPECT_EQ(7, menuItemWithKey(items, -1, 'A', count));   // either case
    EXPECT_EQ(1, count);
    EXPECT_EQ(7, menuItemWithKey(items, 7, 'a', count));    // the one with it, again
    EXPECT_EQ(3, menuItemWithKey(items, -1, 'c', count));
    EXPECT_EQ(2, count);
    EXPECT_EQ(8, menuItemWithKey(items, 3, 'c', count));
    EXPECT_EQ(3, menuItemWithKey(items, 8, 'c', count));    // round the end
    EXPECT_EQ(-1, menuItemWithKey(items, -1, 'x', count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(-1, menuItemWithKey(items, -1, 0, count));    // separators have no key
}

TEST(MenuGeometry, ColumnsSeparatorsAndHits)
{
    std::vector<MenuLayoutItem> items(5);
    items[1].separator = true;
    items[3].columnBreak = true;
    for (MenuLayoutItem& item : items)
        item.textWidth = 50;
    MenuMetrics m;
    int32_t width = 0, height = 0;
    layOutMenu(items, m, width, height);
    const int32_t column = m.checkColumn + 50 + m.arrowColumn;
    EXPECT_EQ(Rect(m.border, m.border, m.border + column, m.border + m.itemHeight).top,
              items[0].rect.top);
    EXPECT_EQ(m.border + m.itemHeight + m.separatorHeight, items[2].rect.top);
    // The break starts the second column at the top, one pixel further on.
    EXPECT_EQ(m.border, items[3].rect.top);
    EXPECT_EQ(m.border + column + 1, items[3].rect.left);
    EXPECT_EQ(2 * m.border + 2 * column + 1, width);
    EXPECT_EQ(2 * m.border + 2 * m.itemHeight + m.separatorHeight, height);
    EXPECT_EQ(0, menuItemAt(items, Point(m.border, m.border)));
    EXPECT_EQ(-1, menuItemAt(items, Point(m.border + 1, items[1].rect.top + 1)));   // separator
    EXPECT_EQ(4, menuItemAt(items, Point(items[4].rect.left, items[4].rect.top)));
    EXPECT_EQ(-1, menuItemAt(items, Point(width, 0)));
}

TEST(MenuGeometry, MovedOntoTheScreen)
{
    EXPECT_EQ(Point(100, 200), placeOnScreen(Point(100, 200), 50, 60, 1280, 1024));
    EXPECT_EQ(Point(1230, 964), placeOnScreen(Point(1250, 1000), 50, 60, 1280, 1024));
    EXPECT_EQ(Point(0, 0), placeOnScreen(Point(10, 10), 2000, 2000, 1280, 1024));
}

// -- Dropped data -------------------------------------------------------------

TEST(DropData, TypeChosenInTheSourcesOrder)
{
    struct Case {
        std::vector<std::string> types;
        int chosen;
    };
    const Case cases[] = {
        {{"text/uri-list", "UTF8_STRING", "text/plain"}, 0},   // a file manager: files
        {{"UTF8_STRING", "text/uri-list"}, 0},                 // text first: text
        {{"text/plain", "UTF8_STRING"}, 1},                    // the exact text type wins
        {{"image/png", "text/plain;charset=utf-8"}, 1},
        {{"image/png", "application/x-thing"}, -1},            // nothing we take
        {{}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.chosen, chooseDropType(c.types)) << (c.types.empty() ? "" : c.types[0]);
}

TEST(DropData, LocalFilesOfAUriList)
{
    const std::string list =
        "# a comment\r\n"
        "file:///home/user/a%20b.wav\r\n"
        "file://localhost/tmp/c.txt\r\n"
        "file://thishost/tmp/d\r\n"
        "file://elsewhere/tmp/e\r\n"      // another machine's file
        "http://example.org/f\r\n"        // not a file
        "file:///tmp/bad%2\r\n"           // a cut-short escape
        "file:///tmp/nul%00x\r\n"         // a NUL cannot be in a path
        "file:///tmp/last";               // no line end after the last
    const std::vector<std::string> expected = {"/home/user/a b.wav", "/tmp/c.txt", "/tmp/d",
                                               "/tmp/last"};
    EXPECT_EQ(expected, filesOfUriList(list, "thishost"));
    EXPECT_TRUE(filesOfUriList("", "h").empty());
}

TEST(DropData, Utf8TextInTheAnsiCodePage)
{
    EXPECT_EQ("plain", utf8ToLatin1("plain"));
    EXPECT_EQ("caf\xe9", utf8ToLatin1("caf\xc3\xa9"));
    EXPECT_EQ("?", utf8ToLatin1("\xe2\x82\xac"));    // the euro sign is not Latin-1
    EXPECT_EQ("a?b", utf8ToLatin1("a\xc3" "b"));     // a broken sequence
    EXPECT_EQ("?", utf8ToLatin1("\xc3"));            // cut short at the end
    // And back, as the edit box hands out what was copied.
    EXPECT_EQ("caf\xc3\xa9 \xc3\xbf", latin1ToUtf8("caf\xe9 \xff"));
    EXPECT_EQ("caf\xe9", utf8ToLatin1(latin1ToUtf8("caf\xe9")));
}

// -- Bitmap files ---------------------------------------------------------------

TEST(BitmapFiles, DecodeTheEmbeddedPictures)
{
    const unsigned char* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(findEmbeddedBitmap(3001, data, size));
    PixelRows pair;
    ASSERT_TRUE(decodeBmp(data, size, pair));
    ASSERT_EQ(2, pair.width);
    ASSERT_EQ(1, pair.height);
    EXPECT_EQ(0xFFFFFFu, pair.pixels[0]);
    EXPECT_EQ(0xFEFFFFu, pair.pixels[1]);

    ASSERT_TRUE(findEmbeddedBitmap(3002, data, size));
    PixelRows quad;
    ASSERT_TRUE(decodeBmp(data, size, quad));
    ASSERT_EQ(4, quad.width);
    // Rows come top down although the file stores them bottom up.
    EXPECT_EQ(0xFF0000u, quad.pixels[0]);
    EXPECT_EQ(0x0A141Eu, quad.pixels[7]);

    ASSERT_TRUE(findEmbeddedBitmap(1001, data, size));
    PixelRows backdrop;
    ASSERT_TRUE(decodeBmp(data, size, backdrop));
    EXPECT_EQ(308, backdrop.width);
    EXPECT_EQ(214, backdrop.height);

    EXPECT_FALSE(findEmbeddedBitmap(4242, data, size));
}

TEST(BitmapFiles, RefuseWhatTheirHeadersDoNotCover)
{
    const unsigned char* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(findEmbeddedBitmap(3002, data, size));
    std::vector<unsigned char> file(data, data + size);
    PixelRows out;
    // Cut short anywhere: in the header, the palette or the pixels.
    for (size_t cut : {size_t(10), size_t(60), size - 1}) {
        EXPECT_FALSE(decodeBmp(file.data(), cut, out)) << cut;
        EXPECT_TRUE(out.pixels.empty());
    }
    // A size far beyond any picture is refused before anything is allocated.
    std::vector<unsigned char> huge = file;
    huge[18] = huge[19] = huge[20] = 0xff;
    huge[21] = 0x7f;
    EXPECT_FALSE(decodeBmp(huge.data(), huge.size(), out));
    // Compressed files are not ours.
    std::vector<unsigned char> packed = file;
    packed[30] = 1;
    EXPECT_FALSE(decodeBmp(packed.data(), packed.size(), out));
}

}  // namespace
