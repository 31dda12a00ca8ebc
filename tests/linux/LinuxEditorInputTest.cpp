// Every gesture the editor takes, made with real X input on Gyre.so's editor
// in a window of the test's own: what reaches the host (parameter changes,
// the begin and end of each edit) and what the screen shows afterwards. The
// expected values are those of the Windows editor's input tests.
#include "tests/linux/EditorOnScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace editor_on_screen;

class LinuxEditorInput : public EditorOnScreen {
protected:
    // One begin and one end for `index`, the begin before the end, with
    // automation only in between.
    void expectOneEdit(int32_t index)
    {
        EXPECT_EQ(1, countFor(reqBeginEdit, index));
        EXPECT_EQ(1, countFor(reqEndEdit, index));
        bool begun = false, ended = false;
        for (const hostkit::Request& r : library.calls()) {
            if (r.code == reqBeginEdit && r.index == index)
                begun = true;
            else if (r.code == reqEndEdit && r.index == index)
                ended = true;
            else if (r.code == reqAutomate && r.index == index) {
                EXPECT_TRUE(begun && !ended) << "automation outside the edit";
            }
        }
    }
    // The host sets `index` to `value` and the editor shows it; the requests
    // so far are forgotten.
    void startFrom(int32_t index, float value)
    {
        plugin.setParameter(index, value);
        settle(50);
        library.clearCalls();
    }
    // An edit of the Depth field, which shows 5%, all of it selected.
    void editDepth()
    {
        startFrom(kDepth, 0.05f);
        startEdit(kDepthField);
    }
    // Idles until `index` has been sent, then checks what it is.
    void expectSent(int32_t index, float value)
    {
        EXPECT_TRUE(hostkit::idleUntil([&] { return countFor(reqAutomate, index) > 0; }, idle()));
        EXPECT_FLOAT_EQ(value, plugin.parameter(index));
    }

    // The editor's own window in the host's, where drops land.
    xcb_window_t editorWindow()
    {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(display.xcb(), xcb_query_tree(display.xcb(), host), nullptr);
        const xcb_window_t editor = tree && xcb_query_tree_children_length(tree) == 1
                                        ? xcb_query_tree_children(tree)[0]
                                        : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        return editor;
    }
    void expectNoEdit()
    {
        for (const hostkit::Request& r : library.calls())
            EXPECT_TRUE(r.code != reqBeginEdit && r.code != reqEndEdit)
                << "an edit of " << r.index << " was announced";
    }
};

// -- Knobs and sliders ---------------------------------------------------------

struct KnobCase {
    const char* name;
    int mode;                     // the host's knob mode
    std::vector<uint32_t> held;   // keys down through the whole drag
    Spot press;                   // on the Depth knob, (69, 160) to (101, 192)
    std::vector<Move> path;
    float expected;
};

TEST_F(LinuxEditorInput, KnobDragsFollowTheModeAndTheKeys)
{
    // Linear: 200 pixels make the whole range, right and up alike, 1.5 times
    // as many with shift. Circular: the pointer's angle around the centre
    // (85, 176), the minimum at the lower left and the maximum at the lower
    // right, the quarter below the centre dead.
    const KnobCase cases[] = {
        {"mode 2 is linear, up", 2, {}, kDepthKnob, {{85, 166}, {85, 156}, {85, 136}}, 0.4f},
        {"right and up add", 2, {}, kDepthKnob, {{95, 176}, {105, 156}}, 0.4f},
        {"shift is finer", 2, {kShift}, kDepthKnob, {{85, 146}, {85, 116}}, 0.4f},
        {"alt makes mode 0 linear", 0, {kAlt}, kDepthKnob, {{95, 176}, {125, 176}}, 0.4f},
        // Straight up is the middle at once, straight right three quarters
        // of the sweep further on.
        {"mode 0 is circular", 0, {}, {85, 162}, {{100, 176}}, 0.8333333f},
        {"alt makes mode 2 circular", 2, {kAlt}, {85, 162}, {{100, 176}}, 0.8333333f},
        // From near the maximum through the dead zone to the low end of the
        // sweep: the knob holds the end it left.
        {"circular holds the end through the dead zone", 0, {}, {97, 182},
         {{87, 190}, {79, 188}, {73, 182}}, 1.0f},
    };
    for (const KnobCase& c : cases) {
        SCOPED_TRACE(c.name);
        plugin.dispatch(opSetKnobMode, 0, c.mode);
        startFrom(kDepth, 0.2f);
        drag(c.press, c.path, c.held);
        EXPECT_NEAR(c.expected, plugin.parameter(kDepth), 1e-5f);
        expectOneEdit(kDepth);
        const std::vector<float> sent = automated(kDepth);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(plugin.parameter(kDepth), sent.back());
        if (c.expected == 1.0f) {
            for (float v : sent)
                EXPECT_GT(v, 0.9f) << "the knob left the end it held";
        }
    }
}

TEST_F(LinuxEditorInput, ShiftInMidDragMakesNoJump)
{
    // The knob scales from where it is when shift goes down (the first move
    // with shift still counts coarse, as the knob notices keys only when the
    // pointer moves) and the same when it comes up; the slider holds its
    // value when shift goes down and goes back under the pointer when shift
    // comes up; the pad scales its whole movement, so it jumps both times.
    struct Case {
        const char* name;
        int32_t index;
        Spot press;
        std::vector<Move> path;
        std::vector<float> sent;   // every value the host is sent, in order
    };
    const Case cases[] = {
        {"knob", kDepth, kDepthKnob,
         {{95, 176}, {105, 176}, {{106, 176}, kShift}, {136, 176}, {{137, 176}, 0, kShift},
          {157, 176}},
         {0.25f, 0.3f, 0.305f, 0.405f, 0.405f + 1.0f / 300.0f, 0.505f + 1.0f / 300.0f}},
        {"slider", kOutputLevel, {kOutputSlider.x, 117},
         {{{kOutputSlider.x, 117}, kShift}, {kOutputSlider.x, 147},
          {{kOutputSlider.x, 147}, 0, kShift}},
         {0.5f, 0.475f, 0.25f}},
        {"pad", kPitch, {100, 72}, {{137, 72}, {{137, 72}, kShift}, {{137, 72}, 0, kShift}},
         {0.4f, 0.2f + 0.2f / 3.0f, 0.4f}},
    };
    plugin.dispatch(opSetKnobMode, 0, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plugin.setParameter(kPitch, 0.2f);
        plugin.setParameter(kDepth, 0.2f);
        startFrom(kOutputLevel, 0.3f);
        drag(c.press, c.path);
        // The slider tells the host its value on every pass until the
        // control has been repainted, which the paced idle does at most every
        // 46 ms: the same value comes several times in a row.
        std::vector<float> sent = automated(c.index);
        sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
        ASSERT_EQ(c.sent.size(), sent.size());
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_NEAR(c.sent[i], sent[i], 1e-5f) << i;
        expectOneEdit(c.index);
    }
}

struct SliderCase {
    const char* name;
    std::vector<uint32_t> held;
    int32_t pressY;               // on the Output slider, track 45 to 165
    std::vector<int32_t> pathY;
    float expected;
};

TEST_F(LinuxEditorInput, SliderDragsJumpUnderThePointerAndShiftIsATenth)
{
    // The handle's centre (row 13 of 27, less one) jumps under the pointer:
    // the value is 1 - (y - 57) / 120, held within 0 to 1; with shift a
    // tenth of the way from the value before the press.
    const SliderCase cases[] = {
        {"a click jumps", {}, 125, {}, 1.0f - 68.0f / 120.0f},
        {"a drag follows", {}, 125, {65}, 1.0f - 8.0f / 120.0f},
        {"past the top holds 1", {}, 125, {15}, 1.0f},
        {"past the bottom holds 0", {}, 125, {200}, 0.0f},
        {"shift", {kShift}, 125, {65}, 0.3f + (1.0f - 8.0f / 120.0f - 0.3f) / 10.0f},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.name);
        startFrom(kOutputLevel, 0.3f);
        std::vector<Move> path;
        for (int32_t y : c.pathY)
            path.push_back(Move(kOutputSlider.x, y));
        drag(Spot{kOutputSlider.x, c.pressY}, path, c.held);
        EXPECT_NEAR(c.expected, plugin.parameter(kOutputLevel), 1e-5f);
        expectOneEdit(kOutputLevel);
    }
}

TEST_F(LinuxEditorInput, ControlClickSetsTheDefaultWithoutAnEdit)
{
    struct Case { const char* name; Spot spot; int32_t index; float start, expected; };
    const Case cases[] = {
        {"knob", kDepthKnob, kDepth, 0.2f, 0.5f},
        {"slider", kMixSlider, kMixLevel, 0.3f, 1.0f},
    };
    plugin.dispatch(opSetKnobMode, 0, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFrom(c.index, c.start);
        click(c.spot, {kControl});
        EXPECT_FLOAT_EQ(c.expected, plugin.parameter(c.index));
        EXPECT_EQ(1, countFor(reqAutomate, c.index));
        expectNoEdit();
    }
}

TEST_F(LinuxEditorInput, WheelStepsTheControlUnderThePointerWithoutAnEdit)
{
    struct Case { const char* name; Spot spot; int32_t index; float start; int notches;
                  std::vector<uint32_t> held; float expected; };
    const Case cases[] = {
        {"knob up", kPitchKnob, kPitch, 0.5f, 1, {}, 0.6f},
        {"shift is a tenth", kPitchKnob, kPitch, 0.5f, 1, {kShift}, 0.51f},
        {"the speed knob steps one note value", kSpeedKnob, kSpeed, 0.0f, 1, {}, 1.0f / 18.0f},
        {"slider down", kOutputSlider, kOutputLevel, 0.5f, -1, {}, 0.4f},
        {"held at the bound", kMixSlider, kMixLevel, 0.05f, -2, {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFrom(c.index, c.start);
        int32_t sx = 0, sy = 0;
        at(c.spot, sx, sy);
        asUser([&](hostkit::Screen& user) {
            for (uint32_t k : c.held)
                user.keyDown(k);
            user.moveTo(sx, sy);
            user.wheel(c.notches);
            // The control reads the keys when it handles the wheel.
            hostkit::waitUntil([&] { return countFor(reqAutomate, c.index) > 0; });
            for (uint32_t k : c.held)
                user.keyUp(k);
        });
        EXPECT_TRUE(hostkit::idleUntil(
            [&] { return std::abs(plugin.parameter(c.index) - c.expected) < 1e-5f; }, idle()))
            << plugin.parameter(c.index);
        expectNoEdit();
    }
}

// -- Buttons -------------------------------------------------------------------

TEST_F(LinuxEditorInput, ButtonClicksSwitchTheirParameters)
{
    struct Case { const char* name; int32_t index; float start; Spot spot; int button;
                  int sent; float expected; std::vector<uint32_t> held = {}; };
    const Case cases[] = {
        {"the third wave button picks the rising saw", kWaveForm, 0.0f, waveButton(2), 1, 1, 0.5f},
        {"the triangle", kWaveForm, 0.0f, waveButton(4), 1, 1, 1.0f},
        {"a lit wave button stays lit and sends nothing", kWaveForm, 0.5f, waveButton(2), 1, 0,
         0.5f},
        {"On switches the speed oscillator off", kEnableSpeed, 1.0f, kOnButton, 1, 1, 0.0f},
        {"a lit Mono means mono: a click makes stereo", kMonoStereo, 0.0f, kMonoButton, 1, 1,
         1.0f},
        {"Sync", kSync, 0.0f, kSyncButton, 1, 1, 1.0f},
        {"a control-click is a click", kSync, 1.0f, kSyncButton, 1, 1, 0.0f, {kControl}},
        {"a right click does nothing", kSync, 0.0f, kSyncButton, 3, 0, 0.0f},
        {"nor on a knob", kDepth, 0.2f, kDepthKnob, 3, 0, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFrom(c.index, c.start);
        click(c.spot, c.held, c.button);
        EXPECT_EQ(c.expected, plugin.parameter(c.index));
        EXPECT_EQ(c.sent, countFor(reqAutomate, c.index));
        expectNoEdit();
    }
}

TEST_F(LinuxEditorInput, SyncSwitchesTheSpeedTextBetweenRateAndNote)
{
    // What the speed field shows for the same speed without and with sync,
    // set by the host.
    plugin.setParameter(kSpeed, 8.0f / 17.0f);
    plugin.setParameter(kSync, 1.0f);
    settle();
    const std::vector<uint32_t> note = pixels(kSpeedFieldArea);   // 1/4 T
    plugin.setParameter(kSync, 0.0f);
    settle();
    const std::vector<uint32_t> rate = pixels(kSpeedFieldArea);   // 4.7Hz
    ASSERT_NE(note, rate);

    click(kSyncButton);
    EXPECT_TRUE(showsSoon(kSpeedFieldArea, note)) << "no note value after Sync went on";
    click(kSyncButton);
    EXPECT_TRUE(showsSoon(kSpeedFieldArea, rate)) << "no rate after Sync went off";
    EXPECT_EQ(0.0f, plugin.parameter(kSync));
    EXPECT_FLOAT_EQ(8.0f / 17.0f, plugin.parameter(kSpeed));
}

// -- Text fields -----------------------------------------------------------------

// A key as typed: characters are their own key symbols.
struct Key {
    uint32_t sym;
    bool shift = false;
    bool control = false;
};

void press(hostkit::Screen& user, const std::vector<Key>& keys)
{
    for (const Key& k : keys) {
        if (k.control)
            user.keyDown(kControl);
        if (k.shift)
            user.keyDown(kShift);
        user.tap(k.sym);
        if (k.shift)
            user.keyUp(kShift);
        if (k.control)
            user.keyUp(kControl);
    }
}

TEST_F(LinuxEditorInput, TypingMovesTheCaretAndSelectsAsTheSystemsBoxDoes)
{
    // The Depth field shows 5%, all of it selected when the edit starts and
    // the caret at its end; Return ends the edit.
    struct Case { const char* name; std::vector<Key> keys; float expected; int sent = 1; };
    const Case cases[] = {
        {"typing replaces the selection", {{'3'}}, 0.03f},
        {"the same text again sends nothing", {{'5'}, {'%'}}, 0.05f, 0},
        {"Home puts the caret first", {{kHome}, {'2'}}, 0.25f},
        {"Left moves from the caret and drops the selection", {{kLeft}, {'0'}}, 0.5f},
        {"Backspace takes the character before the caret", {{kLeft}, {kBackSpace}, {'7'}}, 0.07f},
        {"Delete takes the one after it", {{kHome}, {kDelete}, {'8'}}, 0.08f},
        {"shift and Right select from the caret", {{kHome}, {kRight, true}, {'4'}}, 0.04f},
        {"shift and Home select back to the start", {{kEnd}, {kLeft}, {kHome, true}, {'9'}},
         0.09f},
        {"shift and Left, twice", {{kEnd}, {kLeft, true}, {kLeft, true}, {'6'}, {'0'}}, 0.6f},
        {"control and Left go to the word's start", {{kEnd}, {kLeft, false, true}, {'2'}}, 0.25f},
        {"control and Right go past it", {{kHome}, {kRight, false, true}, {'2'}}, 0.05f},
        {"control and A select it all", {{kEnd}, {'a', false, true}, {'3'}}, 0.03f},
        {"control, shift and Left select back to its start",
         {{kEnd}, {kLeft, true, true}, {'3'}}, 0.03f},
        {"Escape neither cancels nor ends", {{'3'}, {kEscape}}, 0.03f},
        {"a decimal comma", {{'1'}, {'2'}, {','}, {'5'}}, 0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editDepth();
        const xcb_window_t box = display.focus();
        asUser([&](hostkit::Screen& user) {
            press(user, c.keys);
            user.tap(kReturn);
        });
        if (c.sent)
            expectSent(kDepth, c.expected);
        EXPECT_TRUE(hostkit::idleUntil([&] { return display.focus() != box; }, idle()))
            << "the edit did not end";
        EXPECT_FLOAT_EQ(c.expected, plugin.parameter(kDepth));
        EXPECT_EQ(c.sent, countFor(reqAutomate, kDepth));
        expectNoEdit();
    }
}

TEST_F(LinuxEditorInput, ClipboardKeysCopyCutAndPasteAsTheSystemsBoxDoes)
{
    // The Depth field's 5% copied or cut, then pasted over the Mix field's
    // text: each key of the system's box for each.
    struct Case { const char* name; Key take; const char* typed; float depth; Key paste; };
    const Case cases[] = {
        {"control and C, control and V", {'c', false, true}, "", 0.05f, {'v', false, true}},
        {"control and Insert, shift and Insert", {kInsert, false, true}, "", 0.05f, {kInsert, true}},
        {"control and X", {'x', false, true}, "7", 0.07f, {'v', false, true}},
        {"shift and Delete", {kDelete, true}, "7", 0.07f, {'v', false, true}},
    };
    const xcb_window_t other = display.makeWindow(0, 0, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the clipboard held before is another client's, and never
        // comes: only what this case copies can be pasted.
        xcb_set_selection_owner(display.xcb(), other, display.atom("CLIPBOARD"), XCB_CURRENT_TIME);
        display.sync();
        editDepth();
        asUser([&](hostkit::Screen& user) {
            press(user, {c.take});
            user.type(c.typed);
            user.tap(kReturn);
        });
        settle(50);
        EXPECT_FLOAT_EQ(c.depth, plugin.parameter(kDepth));
        startFrom(kMixLevel, 0.5f);
        startEdit(kMixField);
        asUser([&](hostkit::Screen& user) {
            press(user, {c.paste});
            hostkit::waitUntil([] { return false; }, 100);   // the paste comes back in an event
            user.tap(kReturn);
        });
        expectSent(kMixLevel, 0.05f);
    }
    display.destroyWindow(other);
}

TEST_F(LinuxEditorInput, ClipboardTextGoesToAndComesFromOtherClients)
{
    // Another client reads what was copied as UTF-8, and its own text is
    // pasted up to the first line break.
    editDepth();
    asUser([](hostkit::Screen& user) { press(user, {{'c', false, true}}); });
    settle(50);
    const xcb_window_t other = display.makeWindow(0, 0, 1, 1);
    EXPECT_EQ("5%", hostkit::selectionText(display, other, "CLIPBOARD", idle()));

    xcb_set_selection_owner(display.xcb(), other, display.atom("CLIPBOARD"), XCB_CURRENT_TIME);
    display.sync();
    auto serve = [&] {
        plugin.idle();
        while (xcb_generic_event_t* e = xcb_poll_for_event(display.xcb())) {
            hostkit::serveSelection(display, e, "3\nlines after the first");
            std::free(e);
        }
    };
    asUser(
        [](hostkit::Screen& user) {
            press(user, {{'v', false, true}});
            hostkit::waitUntil([] { return false; }, 100);
            user.tap(kReturn);
        },
        serve);
    expectSent(kDepth, 0.03f);
    display.destroyWindow(other);
}

TEST_F(LinuxEditorInput, KeysTypedAfterAPasteWaitForItsText)
{
    // Another client owns the clipboard and answers a paste late: once the
    // keys typed after Control and V are on their way, as when the host
    // reads them all in one idle; never; or only after the box has stopped
    // waiting and typed on. The system's box pastes at once, so what is
    // typed after the paste comes after its text, and Return ends the edit
    // with it; an answer given up on pastes nothing later.
    enum Answer { AfterTheKeys, Never, AfterTheBoxTypedOn };
    struct Case { const char* name; Answer answer; const char* pasted; const char* typed;
                  int sent; float expected; };
    const Case cases[] = {
        {"Return at once", AfterTheKeys, "42", "", 1, 0.42f},
        {"typing on at once", AfterTheKeys, "3", "7", 1, 0.37f},
        {"an owner that never answers", Never, "3", "", 0, 0.05f},
        {"an answer after the box typed on", AfterTheBoxTypedOn, "3", "7", 1, 0.07f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editDepth();
        const xcb_window_t box = display.focus();
        settle(50);   // the box shows its caret once it has heard of the focus
        const std::vector<uint32_t> before = pixels(kDepthFieldArea);
        // The field as a user's connection sees it.
        auto fieldOn = [&](hostkit::Screen& user) {
            const hostkit::Picture p =
                user.grab(host, kDepthFieldArea.right, kDepthFieldArea.bottom);
            std::vector<uint32_t> shown;
            for (int32_t y = kDepthFieldArea.top; y < kDepthFieldArea.bottom && !p.pixels.empty(); ++y)
                for (int32_t x = kDepthFieldArea.left; x < kDepthFieldArea.right; ++x)
                    shown.push_back(p.at(x, y));
            return shown;
        };
        asUser([&](hostkit::Screen& user) {
            const xcb_window_t owner = user.makeWindow(0, 0, 1, 1);
            xcb_set_selection_owner(user.xcb(), owner, user.atom("CLIPBOARD"), XCB_CURRENT_TIME);
            user.sync();
            press(user, {{'v', false, true}});
            xcb_generic_event_t* request = nullptr;
            ASSERT_TRUE(hostkit::waitUntil([&] {
                while (!request) {
                    xcb_generic_event_t* e = xcb_poll_for_event(user.xcb());
                    if (!e)
                        return false;
                    if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                        request = e;
                    else
                        std::free(e);
                }
                return true;
            })) << "the paste asked nothing";
            user.type(c.typed);
            if (c.answer == AfterTheBoxTypedOn) {
                // The box shows what was typed once it has stopped waiting.
                EXPECT_TRUE(hostkit::waitUntil([&] { return fieldOn(user) != before; }));
                hostkit::serveSelection(user, request, c.pasted);
            }
            user.tap(kReturn);
            if (c.answer == AfterTheKeys)
                hostkit::serveSelection(user, request, c.pasted);
            std::free(request);
            // The owner stays, silent or not, until the edit is over.
            EXPECT_TRUE(hostkit::waitUntil([&] { return user.focus() != box; }))
                << "the edit did not end";
        });
        settle(50);
        EXPECT_EQ(c.sent, countFor(reqAutomate, kDepth));
        EXPECT_FLOAT_EQ(c.expected, plugin.parameter(kDepth));
    }
}

TEST_F(LinuxEditorInput, ControlZUndoesAsTheSystemsBoxDoes)
{
    // From 5% all selected: Control and Z puts back what the last change
    // took out, selected, and a second one undoes the first.
    struct Case { const char* name; std::vector<Key> keys; const char* typed; float expected; };
    const Key undo{'z', false, true};
    const Case cases[] = {
        {"after typing: the old text, selected", {{'1'}, {'2'}, undo}, "3", 0.03f},
        {"twice: the typing again", {{'1'}, {'2'}, undo, undo}, "", 0.12f},
        {"after a paste: without it, the caret where it was",
         {{kHome}, {kRight, true}, {'c', false, true}, {kHome}, {'v', false, true}, undo}, "2",
         0.25f},
        {"after two Backspaces: both characters", {{kEnd}, {kBackSpace}, {kBackSpace}, undo,
                                                  {kHome}}, "2", 0.25f},
        {"with nothing to undo: the caret to the start", {undo}, "2", 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editDepth();
        asUser([&](hostkit::Screen& user) {
            press(user, c.keys);
            user.type(c.typed);
            user.tap(kReturn);
        });
        expectSent(kDepth, c.expected);
    }
}

// The rows of the box's menu: Undo, a separator, Cut, Copy, Paste, Delete,
// a separator, Select All; the middle of raw entry `raw`, entries 19 high,
// separators 9, a border of 2.
int32_t editMenuEntryMiddle(int raw)
{
    const int separators = (raw > 1) + (raw > 6);
    return 2 + (raw - separators) * 19 + separators * 9 + 9;
}

TEST_F(LinuxEditorInput, TheBoxsMenuActsAsTheSystemsDoes)
{
    // A right click in the box, or Shift and F10, opens it; an entry is
    // chosen with either button, the arrows and Return, or its key; a
    // grayed one does nothing, and a click on it leaves the menu open where
    // Return closes it. The edit goes on.
    enum Opening { RightClick, ShiftF10 };
    const int undoEntry = 0, cutEntry = 2, deleteEntry = 5, selectAllEntry = 7;
    struct Case {
        const char* name;
        std::vector<Key> before;
        Opening opening;
        std::function<void(hostkit::Screen&, Spot)> choose;
        std::vector<Key> after;
        float expected;
    };
    auto clickOn = [](int raw, int button) {
        return [raw, button](hostkit::Screen& user, Spot menu) {
            user.moveTo(menu.x + 30, menu.y + editMenuEntryMiddle(raw));
            user.click(button);
        };
    };
    const Case cases[] = {
        {"Undo, clicked", {{'1'}, {'2'}}, RightClick, clickOn(undoEntry, 1), {{'3'}}, 0.03f},
        {"Delete, with the right button", {{kEnd}, {kLeft, true}}, RightClick,
         clickOn(deleteEntry, 3), {{kEnd}, {'0'}}, 0.5f},
        {"Select All, the last entry, from the keys", {{kHome}}, RightClick,
         [](hostkit::Screen& user, Spot) {
             user.tap(0xff52);   // Up: round to the last
             user.tap(kReturn);
         },
         {{'4'}}, 0.04f},
        {"Paste, by its key", {{kHome}, {kRight, true}, {'c', false, true}, {kHome}}, ShiftF10,
         [](hostkit::Screen& user, Spot) { user.tap('p'); }, {}, 0.55f},
        {"Return on Cut, grayed: the menu closes", {{kHome}}, RightClick,
         [](hostkit::Screen& user, Spot) {
             user.tap(kDown);
             user.tap(kDown);
             user.tap(kReturn);
         },
         {{'2'}}, 0.25f},
        {"Cut clicked, grayed, then Select All", {{kEnd}}, RightClick,
         [&](hostkit::Screen& user, Spot menu) {
             clickOn(cutEntry, 1)(user, menu);
             clickOn(selectAllEntry, 1)(user, menu);
         },
         {{'2'}}, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editDepth();
        const xcb_window_t box = display.focus();
        const std::vector<xcb_window_t> before = display.topLevels();
        int32_t sx = 0, sy = 0;
        at(70, 147, sx, sy);
        asUser([&](hostkit::Screen& user) {
            press(user, c.before);
            if (c.opening == RightClick) {
                user.moveTo(sx, sy);
                user.click(3);
            } else {
                press(user, {{0xffc7, true}});
            }
            xcb_window_t menu = XCB_WINDOW_NONE;
            ASSERT_TRUE(hostkit::waitUntil([&] {
                for (xcb_window_t w : user.topLevels()) {
                    if (std::find(before.begin(), before.end(), w) == before.end())
                        menu = w;
                }
                return menu != XCB_WINDOW_NONE;
            })) << "no menu";
            Spot origin{0, 0};
            user.toScreen(menu, 0, 0, origin.x, origin.y);
            if (c.opening == RightClick) {
                EXPECT_EQ(sx, origin.x) << "the menu is not at the pointer";
                EXPECT_EQ(sy, origin.y);
            }
            c.choose(user, origin);
            EXPECT_TRUE(hostkit::waitUntil([&] { return user.topLevels().size() == before.size(); }))
                << "the menu stayed open";
            EXPECT_EQ(box, user.focus()) << "the menu ended the edit";
            press(user, c.after);
            user.tap(kReturn);
        });
        expectSent(kDepth, c.expected);
    }
}

TEST_F(LinuxEditorInput, TheBoxShowsItsSelectionOverTheFieldsColours)
{
    // The field's dark blue behind the text and the system's highlight
    // behind what is selected: all of it when the edit starts, none once
    // End has dropped the selection.
    const uint32_t fieldBlue = 0x000F43, highlight = 0x3096FA;
    auto count = [](const std::vector<uint32_t>& pixels, uint32_t colour) {
        return std::count(pixels.begin(), pixels.end(), colour);
    };
    editDepth();
    settle(50);
    const std::vector<uint32_t> selected = pixels(kDepthFieldArea);
    EXPECT_GT(count(selected, fieldBlue), 0);
    EXPECT_GT(count(selected, highlight), 0) << "the selection does not show";
    asUser([](hostkit::Screen& user) { user.tap(kEnd); });
    settle(50);
    const std::vector<uint32_t> caretOnly = pixels(kDepthFieldArea);
    EXPECT_GT(count(caretOnly, fieldBlue), count(selected, fieldBlue));
    EXPECT_EQ(0, count(caretOnly, highlight)) << "the selection stayed";
}

TEST_F(LinuxEditorInput, ThePointerPlacesTheCaretAndDragsASelection)
{
    // The box lies over the Depth field, (64, 141) to (103, 153), showing 5%.
    struct Case { const char* name; int clicks; std::vector<Spot> path; float expected; };
    const Case cases[] = {
        {"a click before the text puts the caret first", 1, {}, 0.35f},
        {"a drag across it selects it all", 1, {{101, 147}}, 0.03f},
        {"a double click selects the word", 2, {}, 0.03f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editDepth();
        int32_t sx = 0, sy = 0;
        at(65, 147, sx, sy);
        std::vector<Spot> path;
        for (Spot p : c.path) {
            path.push_back(Spot{0, 0});
            at(p, path.back().x, path.back().y);
        }
        asUser([&](hostkit::Screen& user) {
            user.moveTo(sx, sy);
            for (int i = 1; i < c.clicks; ++i)
                user.click();
            user.buttonDown(1);
            for (Spot p : path)
                user.moveTo(p.x, p.y);
            user.buttonUp(1);
            user.type("3");
            user.tap(kReturn);
        });
        expectSent(kDepth, c.expected);
    }
}

TEST_F(LinuxEditorInput, EachFieldSendsItsParameterAndShowsItsOwnText)
{
    // Each field reads its own text: Hz for Pitch, a rate for Speed without
    // sync, percent for the rest, held within the range; after the edit it
    // shows the text the host's value gives.
    struct Case { const char* name; Spot field; Area area; int32_t index; const char* typed;
                  float expected; };
    const Case cases[] = {
        {"pitch", kPitchField, {14, 141, 53, 153}, kPitch, "440", 439.0f * 0.00020004001f},
        {"depth past 100", kDepthField, kDepthFieldArea, kDepth, "150", 1.0f},
        {"speed as a rate", kSpeedField, kSpeedFieldArea, kSpeed, "2,5Hz",
         (2.5f - 0.01f) * 0.1001001f},
        {"output", kOutputField, {216, 31, 251, 43}, kOutputLevel, "25%", 0.25f},
        {"mix below 0", kMixField, {256, 31, 291, 43}, kMixLevel, "-3", 0.0f},
    };
    plugin.setParameter(kSync, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plugin.setParameter(c.index, c.expected);
        settle();
        const std::vector<uint32_t> shown = pixels(c.area);
        plugin.setParameter(c.index, 0.5f);
        settle();
        ASSERT_NE(shown, pixels(c.area));
        library.clearCalls();
        startEdit(c.field);
        asUser([&](hostkit::Screen& user) {
            user.type(c.typed);
            user.tap(kReturn);
        });
        EXPECT_TRUE(hostkit::idleUntil([&] { return countFor(reqAutomate, c.index) > 0; }, idle()));
        EXPECT_NEAR(c.expected, plugin.parameter(c.index), 1e-6f);
        EXPECT_TRUE(showsSoon(c.area, shown)) << "the field does not show its new value";
    }
}

TEST_F(LinuxEditorInput, AnEditEndsWhenTheKeyboardGoesElsewhere)
{
    // Return is one way; a click on another field ends this edit and starts
    // that one; the host taking the keyboard back ends it too, as the
    // system's box ends its edit when it loses the focus. The wheel does not.
    plugin.setParameter(kDepth, 0.05f);
    startFrom(kPitch, 0.5f);
    xcb_set_input_focus(display.xcb(), XCB_INPUT_FOCUS_PARENT, host, XCB_CURRENT_TIME);
    display.sync();
    startEdit(kDepthField.x, kDepthField.y, host);
    const xcb_window_t depthBox = display.focus();
    ASSERT_NE(host, depthBox);
    asUser([](hostkit::Screen& user) { user.type("40"); });
    // The keyboard passes through the host's window on its way to the
    // second box.
    pressUntil(kPitchField.x, kPitchField.y, [&](hostkit::Screen& user) {
        const xcb_window_t now = user.focus();
        return now != depthBox && now != host;
    });
    expectSent(kDepth, 0.4f);
    const xcb_window_t pitchBox = display.focus();
    EXPECT_NE(depthBox, pitchBox);
    EXPECT_NE(host, pitchBox) << "the second field did not take the keyboard";

    asUser([](hostkit::Screen& user) { user.type("1001"); });
    // The wheel over a knob steps it and leaves the edit running, as on
    // Windows, where the wheel reaches the knob through the host.
    startFrom(kDepth, 0.4f);
    int32_t sx = 0, sy = 0;
    at(kDepthKnob, sx, sy);
    asUser([&](hostkit::Screen& user) {
        user.moveTo(sx, sy);
        user.wheel(1);
    });
    expectSent(kDepth, 0.5f);
    EXPECT_EQ(pitchBox, display.focus()) << "the wheel ended the edit";
    EXPECT_EQ(0, countFor(reqAutomate, kPitch));
    xcb_set_input_focus(display.xcb(), XCB_INPUT_FOCUS_PARENT, host, XCB_CURRENT_TIME);
    display.sync();
    expectSent(kPitch, 1000.0f * 0.00020004001f);
    EXPECT_EQ(host, display.focus()) << "the focus the host took was moved again";
}

TEST_F(LinuxEditorInput, ClosingMidEditKeepsWhatWasTyped)
{
    // The frame ends a running edit before it lets its controls go, as when
    // the box loses the keyboard: what was typed is sent, once, and the
    // keyboard goes back to where it was. The same when the host destroys
    // its window first, which takes the box's window with it.
    struct Case { const char* name; bool destroyFirst; };
    const Case cases[] = {{"the host closes the editor", false},
                          {"the host destroys its window, then closes", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {   // open again after the last case closed it
            if (!host)
                host = display.makeWindow(40, 40, width, height);
            ASSERT_EQ(1, plugin.openEditor(host));
            settle();
        }
        startFrom(kDepth, 0.05f);
        xcb_set_input_focus(display.xcb(), XCB_INPUT_FOCUS_PARENT, host, XCB_CURRENT_TIME);
        display.sync();
        startEdit(kDepthField.x, kDepthField.y, host);
        asUser([](hostkit::Screen& user) { user.type("40"); });
        settle(50);
        if (c.destroyFirst) {
            display.destroyWindow(host);
            settle(50);
        }
        plugin.closeEditor();
        EXPECT_FLOAT_EQ(0.4f, plugin.parameter(kDepth));
        EXPECT_EQ(1, countFor(reqAutomate, kDepth));
        if (!c.destroyFirst)
            EXPECT_EQ(host, display.focus()) << "the keyboard did not come back";
        else
            host = 0;
    }
}

TEST_F(LinuxEditorInput, HostKeysDuringAnEditAreLeftToTheHost)
{
    // The box has the keyboard inside the host's window, as the system's
    // box has it on Windows: the keys it types come to it from the server.
    // The same keys passed on by a host through the key requests are not
    // the editor's to take; taking them would type each twice.
    editDepth();
    asUser([](hostkit::Screen& user) { user.type("2"); });
    settle(50);
    EXPECT_EQ(-1, plugin.dispatch(opKeyDown, '9', 0, nullptr, 0.0f));
    EXPECT_EQ(-1, plugin.dispatch(opKeyUp, '9', 0, nullptr, 0.0f));
    EXPECT_EQ(-1, plugin.dispatch(opKeyDown, 0, 0x0d, nullptr, 0.0f));   // a virtual Return
    settle(50);
    EXPECT_EQ(0, countFor(reqAutomate, kDepth)) << "a host key ended the edit";
    asUser([](hostkit::Screen& user) {
        user.type("5");
        user.tap(kReturn);
    });
    expectSent(kDepth, 0.25f);
}

// -- The note menu ---------------------------------------------------------------

// The menu's rows: a border of 2, entries 19 high, separators 9, so the
// middle of raw entry `raw` (a separator at 6 and at 13) lies this far down.
int32_t entryMiddle(int raw)
{
    const int separators = (raw > 6) + (raw > 13);
    return 2 + (raw - separators) * 19 + separators * 9 + 9;
}

TEST_F(LinuxEditorInput, NoteMenuChoicesWithTheMouse)
{
    // The press that opens the menu lets go over it without choosing; then
    // a click, or a drag from the press, chooses; a click beside the menu
    // closes it with nothing chosen.
    enum Gesture { ClickEntry, DragToEntry, ClickOutside };
    struct Case { const char* name; int button; Gesture gesture; int raw; int sent; float expected; };
    const Case cases[] = {
        {"a click on 1/4 T", 1, ClickEntry, 9, 1, 8 * kNoteStep},
        {"dragging to 1/2 and letting go", 1, DragToEntry, 1, 1, 1 * kNoteStep},
        {"the right button opens it and chooses 1/2 D", 3, ClickEntry, 15, 1, 13 * kNoteStep},
        {"a click outside", 1, ClickOutside, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plugin.setParameter(kSync, 1.0f);   // the menu lies over the speed field
        plugin.setParameter(kSpeed, 0.0f);
        settle();
        library.clearCalls();
        int32_t outsideX = 0, outsideY = 0;
        at(kBackdrop, outsideX, outsideY);
        if (c.gesture == DragToEntry) {
            // The press stays down until the pointer is over the entry.
            int32_t sx = 0, sy = 0;
            at(kSpeedField, sx, sy);
            const size_t before = display.topLevels().size();
            asUser([&](hostkit::Screen& user) {
                user.moveTo(sx, sy);
                user.buttonDown(c.button);
                ASSERT_TRUE(hostkit::waitUntil([&] { return user.topLevels().size() > before; }));
                user.moveTo(sx + 10, sy + entryMiddle(c.raw) - 5);   // the menu's top is the field's
                user.moveTo(sx + 11, sy + entryMiddle(c.raw) - 4);
                user.buttonUp(c.button);
                EXPECT_TRUE(hostkit::waitUntil([&] { return user.topLevels().size() == before; }));
            });
        } else {
            useMenu(
                [&](hostkit::Screen& user, Spot menu) {
                    if (c.gesture == ClickOutside)
                        user.moveTo(outsideX + 60, outsideY);
                    else
                        user.moveTo(menu.x + 40, menu.y + entryMiddle(c.raw));
                    user.click(c.button);
                },
                c.button);
        }
        settle();
        EXPECT_EQ(c.sent, countFor(reqAutomate, kSpeed));
        EXPECT_NEAR(c.expected, plugin.parameter(kSpeed), 1e-6f);
        expectNoEdit();
    }
}

// -- The waveform pad ------------------------------------------------------------

TEST_F(LinuxEditorInput, PadDragsMovePitchAndDepthUnlessHeld)
{
    // The pad is 185 by 78 pixels: 37 to the right add 0.2 to Pitch, 39 up
    // add 0.5 to Depth; shift makes it a third; alt holds Pitch, control
    // holds Depth.
    struct Case { const char* name; std::vector<uint32_t> held; float pitch, depth; };
    const Case cases[] = {
        {"free", {}, 0.4f, 0.7f},
        {"shift", {kShift}, 0.2f + 0.2f / 3.0f, 0.2f + 0.5f / 3.0f},
        {"alt holds pitch", {kAlt}, 0.2f, 0.7f},
        {"control holds depth", {kControl}, 0.4f, 0.2f},
        {"both hold both", {kAlt, kControl}, 0.2f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plugin.setParameter(kPitch, 0.2f);
        startFrom(kDepth, 0.2f);
        drag(Spot{100, 72}, {{118, 52}, {137, 33}}, c.held);
        EXPECT_NEAR(c.pitch, plugin.parameter(kPitch), 1e-5f);
        EXPECT_NEAR(c.depth, plugin.parameter(kDepth), 1e-5f);
        expectOneEdit(kPitch);
        expectOneEdit(kDepth);
        // Both begin before either ends, pitch first each time.
        std::vector<int32_t> edits;
        for (const hostkit::Request& r : library.calls()) {
            if (r.code == reqBeginEdit || r.code == reqEndEdit)
                edits.push_back(r.code * 10 + r.index);
        }
        const std::vector<int32_t> order = {reqBeginEdit * 10 + kPitch, reqBeginEdit * 10 + kDepth,
                                            reqEndEdit * 10 + kPitch, reqEndEdit * 10 + kDepth};
        EXPECT_EQ(order, edits);
        if (c.held.size() == 2) {
            EXPECT_EQ(0, countFor(reqAutomate, kPitch) + countFor(reqAutomate, kDepth));
        }
    }
}

// -- What the host sets ------------------------------------------------------------

TEST_F(LinuxEditorInput, ValuesSetFromAnotherThreadShowAtTheNextIdles)
{
    const std::vector<float> before = parameters();
    const std::vector<float> after = {0.0f, 0.35f, 0.75f, 1.0f, 8.0f / 17.0f,
                                      1.0f, 0.25f, 0.5f, 1.0f, 1.0f};
    // What the editor shows for each set of values set on this thread.
    show(after);
    const std::vector<uint32_t> shownAfter = pixels(kWholeEditor);
    show(before);
    const std::vector<uint32_t> shownBefore = pixels(kWholeEditor);
    ASSERT_NE(shownBefore, shownAfter);

    std::thread audio([&] {
        for (size_t i = 0; i < after.size(); ++i)
            plugin.setParameter(static_cast<int32_t>(i), after[i]);
    });
    audio.join();
    // Only the UI thread draws: nothing moves before the next idle.
    pause(50);
    EXPECT_EQ(shownBefore, pixels(kWholeEditor)) << "the other thread drew";
    EXPECT_TRUE(showsSoon(kWholeEditor, shownAfter));
}

TEST_F(LinuxEditorInput, ProgramSwitchShowsTheProgramsValues)
{
    // Program 7, "Beat Add": a square at 1/4 D, synchronised, in mono.
    const std::vector<float> beatAdd = {0.25f, 0.39f, 0.25f, 1.0f, 0.8f,
                                        1.0f, 1.0f, 0.46f, 1.0f, 1.0f};
    const std::vector<float> first = parameters();
    show(beatAdd);   // on program 0, which is put back below
    const std::vector<uint32_t> shownBeatAdd = pixels(kWholeEditor);
    show(first);
    const std::vector<uint32_t> shownFirst = pixels(kWholeEditor);
    ASSERT_NE(shownFirst, shownBeatAdd);

    plugin.dispatch(opSetProgram, 0, 7);
    EXPECT_TRUE(showsSoon(kWholeEditor, shownBeatAdd)) << "program 7 is not shown";
    plugin.dispatch(opSetProgram, 0, 0);
    EXPECT_TRUE(showsSoon(kWholeEditor, shownFirst)) << "program 0 is not shown again";
}

TEST_F(LinuxEditorInput, HostWheelStepsTheControlUnderThePointer)
{
    // The wheel a host passes on through its vendor request, as hosts on
    // Windows do: the control under the pointer takes it, none elsewhere.
    struct Case { const char* name; Spot pointer; float distance; intptr_t answer; float pitch; };
    const Case cases[] = {
        {"over the Pitch knob", kPitchKnob, 1.0f, 1, 0.6f},
        {"down, over the Pitch knob", kPitchKnob, -2.0f, 1, 0.3f},
        {"over the backdrop", kBackdrop, 1.0f, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plugin.setParameter(kPitch, 0.5f);
        settle(50);
        int32_t sx = 0, sy = 0;
        at(c.pointer, sx, sy);
        display.moveTo(sx, sy);
        EXPECT_EQ(c.answer, plugin.dispatch(opVendorSpecific, fourCharCode("qzMW"),
                                            fourCharCode("Whee"), nullptr, c.distance));
        EXPECT_NEAR(c.pitch, plugin.parameter(kPitch), 1e-5f);
    }
}

TEST_F(LinuxEditorInput, CreditsCoverTheEditorUntilTheNextClick)
{
    // A click on the title shows the credits over the whole editor; while
    // they show, a click anywhere only hides them again and a drop is
    // refused.
    const std::vector<uint32_t> editor = pixels(kWholeEditor);
    click(Spot{234, 17});
    const std::vector<uint32_t> credits = pixels(kWholeEditor);
    size_t changed = 0;
    for (size_t i = 0; i < editor.size() && i < credits.size(); ++i)
        changed += editor[i] != credits[i];
    EXPECT_GT(changed, editor.size() / 2) << "the credits do not cover the editor";

    const xcb_window_t source = display.makeWindow(0, 0, 1, 1);
    const hostkit::DropOutcome outcome =
        hostkit::dragAndDrop(display, editorWindow(), source, {"UTF8_STRING"}, "x", idle());
    EXPECT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.taken);
    display.destroyWindow(source);

    library.clearCalls();
    click(kDepthKnob);
    EXPECT_TRUE(library.calls().empty()) << "the knob under the credits took the click";
    EXPECT_TRUE(showsSoon(kWholeEditor, editor)) << "the credits did not go away";
}

// -- Drag and drop -------------------------------------------------------------------

TEST_F(LinuxEditorInput, DropsAreOfferedButNoControlTakesThem)
{
    // As on Windows: the editor says it would take text and files (a move,
    // or a copy with control held), offers them to its controls at the
    // drop, and none of them takes one; nothing changes. While a field is
    // being edited the frame refuses the drop, and the edit goes on.
    const xcb_window_t editor = editorWindow();
    ASSERT_NE(xcb_window_t(XCB_WINDOW_NONE), editor);
    const xcb_window_t source = display.makeWindow(0, 0, 1, 1);
    int32_t sx = 0, sy = 0;
    at(kDepthKnob, sx, sy);
    display.moveTo(sx, sy);   // the drop lands at the pointer: on a knob
    settle(50);
    const std::vector<uint32_t> shown = pixels(kWholeEditor);

    struct Case { const char* name; std::vector<std::string> types; std::string data;
                  bool control; bool accepted; const char* action; };
    const Case cases[] = {
        {"text", {"UTF8_STRING"}, "0.5", false, true, "XdndActionMove"},
        {"files", {"text/uri-list"}, "file:///tmp/a.wav\r\n", false, true, "XdndActionMove"},
        {"text with control", {"UTF8_STRING"}, "0.5", true, true, "XdndActionCopy"},
        {"neither", {"image/png"}, "x", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.clearCalls();
        if (c.control)
            display.keyDown(kControl);
        const hostkit::DropOutcome outcome =
            hostkit::dragAndDrop(display, editor, source, c.types, c.data, idle());
        if (c.control)
            display.keyUp(kControl);
        EXPECT_TRUE(outcome.statusSeen);
        EXPECT_EQ(c.accepted, outcome.accepted);
        if (c.action) {
            EXPECT_EQ(display.atom(c.action), outcome.action);
        }
        EXPECT_TRUE(outcome.finished);
        EXPECT_FALSE(outcome.taken) << "a move reported for data nobody took deletes it";
        EXPECT_TRUE(library.calls().empty());
        settle(50);
        EXPECT_EQ(shown, pixels(kWholeEditor));
    }

    editDepth();
    const hostkit::DropOutcome outcome =
        hostkit::dragAndDrop(display, editor, source, {"UTF8_STRING"}, "0.5", idle());
    EXPECT_TRUE(outcome.accepted) << "the feedback is the same everywhere, as on Windows";
    EXPECT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.taken);
    asUser([](hostkit::Screen& user) {
        user.type("3");
        user.tap(kReturn);
    });
    expectSent(kDepth, 0.03f);
    display.destroyWindow(source);
}

}  // namespace
