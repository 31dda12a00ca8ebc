// The text field's own text, and editing it as a user does: click, type,
// Return, click elsewhere.
#include "DisplayHarness.h"

#include "controls/TextField.h"

#include "tests/support/GuiTestSupport.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Rects here list left, top, right and bottom, with the right and bottom edges inclusive, so the
// pitch field is 52 - 14 + 1 = 39 pixels wide and 152 - 141 + 1 = 12 high.
const Rect kPitchRect(14, 141, 52, 152);
const Rect kDepthRect(64, 141, 102, 152);

// Reads the text into a zeroed 256-byte buffer. That holds the 255-character limit checked below
// plus the terminator.
std::string textOf(TextField* field)
{
    char text[256] = {};
    field->getText(text);
    return text;
}

// Integer centre in frame coordinates. For kPitchRect this is ((14 + 52) / 2, (141 + 152) / 2) =
// (33, 146).
POINT centreOf(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Returns the frame window's first child of class EDIT, or null. The tests read null as "no edit
// in progress".
HWND editChild(HWND frameWindow) { return FindWindowExA(frameWindow, nullptr, "EDIT", nullptr); }

}  // namespace

// Both the constructor and setText cut text to 255 characters. The comparison for the repaint mark
// is made after that cut.
TEST(TextFieldText, LongTextsKeepTheirFirst255Characters)
{
    const std::string longText(400, 'w');
    // With no listener and style 0, this only exercises the stored text.
    TextField field(kPitchRect, nullptr, 100, longText.c_str(), nullptr, 0);
    EXPECT_EQ(std::string(255, 'w'), textOf(&field));
    field.setText((std::string(300, 'v')).c_str());
    EXPECT_EQ(std::string(255, 'v'), textOf(&field));
    // Clears the mark so the next check sees only what the following setText does.
    field.markRepaint(false);
    // The same 255 characters again, handed in longer: nothing changes.
    field.setText((std::string(256, 'v')).c_str());
    EXPECT_FALSE(field.needsRepaint());
}

TEST(TextFieldText, SetTextMarksOnlyWhenTheTextChanges)
{
    TextField field(kPitchRect, nullptr, 100, nullptr, nullptr, 0);
    EXPECT_EQ("", textOf(&field));
    field.setText("440Hz");
    EXPECT_TRUE(field.needsRepaint());
    field.markRepaint(false);
    field.setText("440Hz");
    EXPECT_FALSE(field.needsRepaint());
    // A null text is ignored: the old text stays and the field is not marked.
    field.setText(nullptr);
    EXPECT_EQ("440Hz", textOf(&field));
    EXPECT_FALSE(field.needsRepaint());
    // Passing a null buffer to getText is allowed and returns without writing anything.
    field.getText(nullptr);   // nowhere to copy to: nothing happens
}

// The field uses the system double-click time but never less than 250. A system value of 200 gives
// 250; a value of 500 gives 500.
TEST(TextFieldText, DoubleClickTimeIsAtLeast250)
{
    TextField field(kPitchRect, nullptr, 100, nullptr, nullptr, 0);
    const UINT system = GetDoubleClickTime();
    EXPECT_EQ(system < 250 ? 250 : static_cast<int32_t>(system), field.getDoubleClickTime());
}

// -- Editing in a real window ------------------------------------------------

class TextFieldUse : public ::testing::Test {
protected:
    // Both fields report to the same listener, with tags 100 and 101, and are handed to the frame.
    // The fixture keeps only raw pointers and never deletes them.
    void SetUp() override
    {
        pitch = new TextField(kPitchRect, &listener, 100, "2501Hz", nullptr, 0);
        depth = new TextField(kDepthRect, &listener, 101, "50%", nullptr, 0);
        for (TextField* f : {pitch, depth}) {
            f->setFontId(FontArial9);
            window.frame()->addChild(f);
        }
    }

    // Clicks the field and waits for its edit window.
    static bool startEdit(UserScript& user, DisplayWindow& window, const Rect& r)
    {
        // Clicks the field's centre. The wait fails, and false is returned, if no EDIT child
        // appears; callers then stop their script early.
        POINT c = centreOf(r);
        user.click(c.x, c.y);
        return user.waitFor([&] { return editChild(window.frameWindow()) != nullptr; },
                            "the edit window");
    }

    // Counts the "LooseFocus" notices the frame recorded from this sender. Each edit that ends is
    // expected to add exactly one, whether or not the text changed.
    int noticesFrom(Widget* sender)
    {
        int n = 0;
        for (auto& notice : window.frame()->notices)
            if (notice.first == sender && notice.second == "LooseFocus")
                ++n;
        return n;
    }

    DisplayWindow window;
    RecordingListener listener;
    TextField* pitch = nullptr;   // the frame's
    TextField* depth = nullptr;
};

TEST_F(TextFieldUse, TypedTextEndsWithReturnAndReachesTheListener)
{
    RECT editRect = {};
    auto failures = runUserScript(window, [&](UserScript& user) {
        if (!startEdit(user, window, kPitchRect))
            return;
        HWND edit = editChild(window.frameWindow());
        // GetWindowRect gives screen coordinates. MapWindowPoints with a null source converts the
        // rect's two corners into the frame window's client coordinates, to compare with
        // kPitchRect.
        GetWindowRect(edit, &editRect);
        MapWindowPoints(nullptr, window.frameWindow(), reinterpret_cast<POINT*>(&editRect), 2);
        user.type("440");
        user.key(VK_RETURN);
        // The listener call comes before the edit window is gone, so both are waited for in that
        // order.
        user.waitFor([&] { return listener.count() == 1; }, "the listener");
        user.waitFor([&] { return editChild(window.frameWindow()) == nullptr; },
                     "the edit window to go");
    });
    ASSERT_TRUE(failures.empty()) << failures.front();

    // The window covers the right column and the bottom row as well.
    EXPECT_EQ(14, editRect.left);
    EXPECT_EQ(141, editRect.top);
    EXPECT_EQ(39, editRect.right - editRect.left);
    EXPECT_EQ(12, editRect.bottom - editRect.top);

    auto calls = listener.snapshot();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(pitch, calls[0].control);
    EXPECT_EQ("440", calls[0].text);   // the text is in place when the listener reads it
    EXPECT_TRUE(calls[0].hadCanvas);
    EXPECT_EQ("440", textOf(pitch));
    EXPECT_EQ(nullptr, pitch->getEditWindow());
    EXPECT_EQ(nullptr, win32::editBrushOf(pitch->getEditWindow()));
    // Ending the edit also clears the frame's focus child.
    EXPECT_EQ(nullptr, window.frame()->getFocusChild());
    EXPECT_EQ(1, noticesFrom(pitch));
}

// The first edit changes "50%" to "50=" and reaches the listener. The second types the same "50=",
// so the text is unchanged and the listener is not called, yet a LooseFocus notice still follows.
TEST_F(TextFieldUse, SameTextTellsNoListenerButStillLosesFocus)
{
    auto failures = runUserScript(window, [&](UserScript& user) {
        if (!startEdit(user, window, kDepthRect))
            return;
        // Typing replaces the initial "50%" rather than adding to it, as the final "50=" shows.
        user.type("50");
        user.key(VK_OEM_PLUS);   // not a percent sign: a different text first
        user.key(VK_RETURN);
        user.waitFor([&] { return listener.count() == 1; }, "the first listener call");
        // Starts a second edit on the field that now holds "50=".
        if (!startEdit(user, window, kDepthRect))
            return;
        user.type("50");
        user.key(VK_OEM_PLUS);
        user.key(VK_RETURN);
        user.waitFor([&] { return editChild(window.frameWindow()) == nullptr; },
                     "the second edit to end");
    });
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(1, listener.count());
    EXPECT_EQ("50=", textOf(depth));
    EXPECT_EQ(2, noticesFrom(depth));
}

TEST_F(TextFieldUse, ClickOnAnotherFieldEndsTheFirstEditAndStartsTheNext)
{
    HWND firstEdit = nullptr;
    HWND secondEdit = nullptr;
    auto failures = runUserScript(window, [&](UserScript& user) {
        if (!startEdit(user, window, kPitchRect))
            return;
        firstEdit = editChild(window.frameWindow());
        user.type("7");
        // The depth field lies outside the pitch edit window, so this click reaches the frame. It
        // commits "7" to pitch before depth's edit opens.
        if (!startEdit(user, window, kDepthRect))
            return;
        user.waitFor([&] { return listener.count() == 1; }, "the first field's listener call");
        // The old handle must stop naming a window: the first edit window is destroyed, not
        // reused.
        user.waitFor([&] { return !IsWindow(firstEdit); }, "the first edit window to go");
        secondEdit = editChild(window.frameWindow());
        user.type("9");
        user.key(VK_RETURN);
        user.waitFor([&] { return listener.count() == 2; }, "the second field's listener call");
    });
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_NE(firstEdit, secondEdit);
    auto calls = listener.snapshot();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(pitch, calls[0].control);
    EXPECT_EQ("7", calls[0].text);
    EXPECT_EQ(depth, calls[1].control);
    EXPECT_EQ("9", calls[1].text);
    EXPECT_EQ(1, noticesFrom(pitch));
    EXPECT_EQ(1, noticesFrom(depth));
}

TEST_F(TextFieldUse, ClickInsideTheEditWindowKeepsEditing)
{
    // The edit window covers the whole field, so the press goes to it and
    // not to the frame: the edit goes on.
    auto failures = runUserScript(window, [&](UserScript& user) {
        if (!startEdit(user, window, kPitchRect))
            return;
        HWND first = editChild(window.frameWindow());
        user.type("12");
        // Converts the field's centre to screen coordinates. The press goes 2 pixels to its right,
        // still well inside the 14..52 span covered by the edit window.
        POINT c = window.toScreen(centreOf(kPitchRect).x, centreOf(kPitchRect).y);
        SetCursorPos(c.x + 2, c.y);
        user.leftDown();
        user.leftUp();
        user.type("3");
        user.key(VK_RETURN);
        user.waitFor([&] { return !IsWindow(first); }, "the edit to end");
        user.waitFor([&] { return listener.count() == 1; }, "the listener");
    });
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(1, listener.count());
    // The click put the caret somewhere in "12"; all three digits arrived.
    std::string text = textOf(pitch);
    // "12" plus the inserted "3" gives three characters, in whatever order the caret placed them.
    EXPECT_EQ(3u, text.size());
    EXPECT_NE(std::string::npos, text.find('3'));
}

// The script leaves the edit open with "88" typed. Focus is then moved away outside the script, so
// only WM_KILLFOCUS can end the edit.
TEST_F(TextFieldUse, LosingTheKeyboardFocusEndsTheEdit)
{
    auto failures = runUserScript(window, [&](UserScript& user) {
        if (startEdit(user, window, kPitchRect))
            user.type("88");
    });
    ASSERT_TRUE(failures.empty()) << failures.front();
    // The edit window must still exist here, since Return was never pressed.
    HWND edit = editChild(window.frameWindow());
    ASSERT_NE(nullptr, edit);
    // WM_KILLFOCUS ends the edit, which destroys the very window the message
    // was meant for; the saved procedure must not be handed the dead window.
    SetFocus(window.frameWindow());
    // Pumps messages until the edit window is destroyed, with 2000 as the limit.
    window.pumpUntil([&] { return !IsWindow(edit); }, 2000);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(1, listener.count());
    EXPECT_EQ("88", textOf(pitch));
    EXPECT_EQ(nullptr, window.frame()->getFocusChild());
    EXPECT_EQ(1, noticesFrom(pitch));
}

// A field with no text, a dark background and a white font. Its edit window must paint with a
// brush in that background colour, and the brush must be freed when the edit ends.
TEST_F(TextFieldUse, EditBoxTakesTheFieldsColours)
{
    const Color dark(0, 15, 67);
    // The rect is 240 - 200 + 1 = 41 pixels wide and 111 - 100 + 1 = 12 high, which the capture
    // width below checks.
    auto* blank = new TextField(Rect(200, 100, 240, 111), &listener, 105, nullptr, nullptr, 0);
    blank->setBackColor(dark);
    blank->setFontColor(ColorWhite);
    window.frame()->addChild(blank);
    auto failures = runUserScript(window, [&](UserScript& user) {
        // The result of startEdit is not checked; the ASSERT_NE on the edit window below catches a
        // failed start.
        startEdit(user, window, Rect(200, 100, 240, 111));
    });
    ASSERT_TRUE(failures.empty()) << failures.front();
    HWND edit = editChild(window.frameWindow());
    ASSERT_NE(nullptr, edit);
    // Forces the edit to erase and paint at once. The brush lookup is then pumped until it returns
    // something.
    RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const auto brushOf = [&] { return win32::editBrushOf(blank->getEditWindow()); };
    window.pumpUntil([&] { return brushOf() != nullptr; }, 2000);
    const HBRUSH brush = brushOf();
    ASSERT_NE(nullptr, brush);
    PixelImage shot = captureWindow(edit);
    ASSERT_EQ(41, shot.width);
    // Corners, away from the caret in the middle.
    EXPECT_EQ(rgbOf(dark), shot.at(1, 1));
    // (39, 10) lies inside the 41 by 12 capture, near the bottom-right corner.
    EXPECT_EQ(rgbOf(dark), shot.at(39, 10));

    SetFocus(window.frameWindow());
    window.pumpUntil([&] { return !IsWindow(edit); }, 2000);
    EXPECT_EQ(nullptr, blank->getEditWindow());
    // GetObjectType returns 0 once a handle no longer names a GDI object, so the brush was freed
    // when the edit ended.
    EXPECT_EQ(0u, GetObjectType(brush));   // deleted with the edit
    // The text was left empty, as it started, so the listener is never told.
    EXPECT_EQ(0, listener.count());
}

TEST_F(TextFieldUse, RightClickStartsNoEdit)
{
    auto failures = runUserScript(window, [&](UserScript& user) {
        POINT c = centreOf(kPitchRect);
        user.rightClick(c.x, c.y);
    });
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(nullptr, editChild(window.frameWindow()));
    EXPECT_EQ(nullptr, window.frame()->getFocusChild());
}

namespace {

// The fake clock returns whatever fakeNow holds, and noSleep returns at once. Time then only moves
// when a step sets it.
uint32_t fakeNow = 1000;
uint32_t fakeTicks() { return fakeNow; }
void noSleep(uint32_t) {}

}  // namespace

TEST_F(TextFieldUse, DoubleClickStyleEditsOnTheSecondClickOfAPair)
{
    auto* field = new TextField(Rect(123, 141, 150, 152), &listener, 104, "1/4", nullptr,
                                EditOnDoubleClick);
    window.frame()->addChild(field);
    GuiEditor::setClock(fakeTicks, noSleep);
    fakeNow = 1000;
    // At least 250, as checked in DoubleClickTimeIsAtLeast250.
    const uint32_t interval = static_cast<uint32_t>(field->getDoubleClickTime());

    struct Step {
        uint32_t at;
        bool edits;
        const char* why;
    };
    // With an interval of 500, the clicks fall at 1000, 1499, 1500, 2500 and 2999. 1499 is 499
    // after a first click, so it edits. 1500 starts over because a pair has just ended. 2500 is
    // 1000 after 1500, too late. 2999 is 499 after 2500, so it edits.
    const Step steps[] = {
        {1000, false, "a first click only records its time"},
        {1000 + interval - 1, true, "the second click within the interval edits"},
        {1000 + interval, false, "right after a pair: a first click again"},
        {1000 + 3 * interval, false, "too late for a pair: another first click"},
        {1000 + 4 * interval - 1, true, "the pair of the two clicks above"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        fakeNow = step.at;
        bool edited = false;
        auto failures = runUserScript(window, [&](UserScript& user) {
            // (136, 146) is the centre of Rect(123, 141, 150, 152).
            user.click(136, 146);
            // Checked right after the click, with no waitFor.
            edited = editChild(window.frameWindow()) != nullptr;
            if (edited) {
                // Return ends it unchanged, so the next click reaches the field.
                user.key(VK_RETURN);
                user.waitFor([&] { return editChild(window.frameWindow()) == nullptr; },
                             "the edit to end");
            }
        });
        ASSERT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(step.edits, edited);
        EXPECT_EQ(nullptr, window.frame()->getFocusChild());
    }
    GuiEditor::setClock(nullptr, nullptr);
    EXPECT_EQ(0, listener.count());   // edits ended unchanged tell nobody
}
