// Gyre.so end to end: loaded through its exported main as a host loads it,
// its editor opened in a window of the test's own, driven with real X input
// (XTest), and the host's requests and the parameters checked afterwards.
#include "tests/linux/EditorOnScreen.h"

#include <cstdlib>

namespace {

using namespace editor_on_screen;

using LinuxEditor = EditorOnScreen;

TEST_F(LinuxEditor, KnobDragAnnouncesTheEditAndMovesTheValue)
{
    plugin.dispatch(opSetKnobMode, 0, 2);   // linear: up raises by 1/200 a pixel
    const float before = plugin.parameter(kDepth);
    int32_t sx = 0, sy = 0;
    at(85, 176, sx, sy);
    ASSERT_TRUE(hostkit::runAsUser(
        [&] {
            hostkit::Screen user;
            user.moveTo(sx, sy);
            user.buttonDown(1);
            // The knob follows the pointer in a loop of its own; each step
            // waits for it to have polled at least once.
            for (int step = 1; step <= 4; ++step) {
                pause(60);
                user.moveTo(sx, sy - 10 * step);
            }
            pause(60);
            user.buttonUp(1);
        },
        idle()));
    hostkit::idleUntil([&] { return countFor(reqEndEdit, kDepth) == 1; }, idle());

    EXPECT_EQ(1, countFor(reqBeginEdit, kDepth));
    EXPECT_EQ(1, countFor(reqEndEdit, kDepth));
    EXPECT_GT(countFor(reqAutomate, kDepth), 0);
    EXPECT_NEAR(before + 0.2f, plugin.parameter(kDepth), 0.011f);
    // The begin comes first and the end last.
    const std::vector<hostkit::Request> calls = library.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(reqBeginEdit, calls.front().code);
    EXPECT_EQ(reqEndEdit, calls.back().code);
}

TEST_F(LinuxEditor, WheelOverAKnobStepsItWithoutAnEdit)
{
    plugin.setParameter(kPitch, 0.5f);
    hostkit::idleUntil([] { return false; }, idle(), 50);
    int32_t sx = 0, sy = 0;
    at(35, 176, sx, sy);
    ASSERT_TRUE(hostkit::runAsUser(
        [&] {
            hostkit::Screen user;
            user.moveTo(sx, sy);
            user.wheel(1);
        },
        idle()));
    EXPECT_TRUE(hostkit::idleUntil([&] { return plugin.parameter(kPitch) > 0.55f; }, idle()));
    EXPECT_NEAR(0.6f, plugin.parameter(kPitch), 1e-5f);
    EXPECT_EQ(0, countFor(reqBeginEdit, kPitch));
}

TEST_F(LinuxEditor, RareIdlesLoseNothingAndLeaveNothingQueued)
{
    // Some hosts idle the editor a few times a second. What the user did in
    // between is all handled at the next idle, in order, and one idle after
    // a long burst leaves nothing behind for the next.
    // The wheel and quick clicks act where the pointer was, and clicks
    // count though the button is up again when they are read.
    plugin.setParameter(kPitch, 0.1f);
    plugin.setParameter(kDepth, 0.9f);
    plugin.setParameter(kWaveForm, 0.0f);
    plugin.setParameter(kMonoStereo, 0.0f);
    settle(50);
    int32_t px = 0, py = 0, dx = 0, dy = 0, wx = 0, wy = 0, mx = 0, my = 0;
    at(kPitchKnob, px, py);
    at(kDepthKnob, dx, dy);
    at(waveButton(1), wx, wy);
    at(kMonoButton, mx, my);
    asUser(
        [&](hostkit::Screen& user) {
            for (int round = 0; round < 2; ++round) {
                for (int i = 0; i < 1000; ++i)
                    user.moveTo(px + i % 200, py - i % 150);
                user.moveTo(px, py);
                user.wheel(2);
                user.moveTo(dx, dy);
                user.wheel(-1);
            }
            user.moveTo(wx, wy);
            user.click();
            user.moveTo(mx, my);
            user.click();
            user.moveTo(0, 0);
            user.sync();
        },
        [&] {
            pause(250);
            plugin.idle();
        });
    display.sync();
    plugin.idle();
    EXPECT_NEAR(0.5f, plugin.parameter(kPitch), 1e-5f);
    EXPECT_NEAR(0.7f, plugin.parameter(kDepth), 1e-5f);
    EXPECT_EQ(0.25f, plugin.parameter(kWaveForm));
    EXPECT_EQ(1.0f, plugin.parameter(kMonoStereo));
}

TEST_F(LinuxEditor, TextFieldTakesTheKeyboardAndGivesItBack)
{
    // The host's window has the keyboard, as a host's window would.
    xcb_set_input_focus(display.xcb(), XCB_INPUT_FOCUS_PARENT, host, XCB_CURRENT_TIME);
    display.sync();
    startEdit(33, 146, host);
    ASSERT_NE(host, display.focus()) << "the edit box did not take the keyboard";

    ASSERT_TRUE(hostkit::runAsUser(
        [&] {
            hostkit::Screen user;
            user.type("440");
            user.tap(0xff1b);   // Escape: the box ignores it, as the system's does
            user.tap(0xff0d);   // Return ends the edit
        },
        idle()));
    ASSERT_TRUE(hostkit::idleUntil([&] { return countFor(reqAutomate, kPitch) > 0; }, idle()));
    EXPECT_NEAR(439.0f * 0.00020004001f, plugin.parameter(kPitch), 1e-6f);
    EXPECT_TRUE(hostkit::idleUntil([&] { return display.focus() == host; }, idle()))
        << "the keyboard did not come back";
}

TEST_F(LinuxEditor, ClickAwayEndsTheEditWithWhatWasTyped)
{
    const xcb_window_t had = display.focus();
    startEdit(83, 146, had);   // the depth field
    ASSERT_TRUE(hostkit::runAsUser([&] { hostkit::Screen().type("25"); }, idle()));
    // A press on the backdrop ends the edit and gives the keyboard back.
    pressUntil(200, 20, [had](hostkit::Screen& user) { return user.focus() == had; });
    ASSERT_TRUE(hostkit::idleUntil([&] { return countFor(reqAutomate, kDepth) > 0; }, idle()));
    EXPECT_NEAR(0.25f, plugin.parameter(kDepth), 1e-6f);
}

TEST_F(LinuxEditor, NoteMenuChoiceWithKeys)
{
    plugin.setParameter(kSync, 1.0f);   // the menu lies over the speed field
    hostkit::idleUntil([] { return false; }, idle(), 100);
    useMenu([](hostkit::Screen& user, Spot) {
        for (int i = 0; i < 9; ++i)
            user.tap(0xff54);   // Down: nine light raw entry 9, counted 8
        user.tap(0xff0d);
    });
    ASSERT_TRUE(hostkit::idleUntil([&] { return countFor(reqAutomate, kSpeed) > 0; }, idle()));
    EXPECT_NEAR(8 * kNoteStep, plugin.parameter(kSpeed), 1e-6f);
}

TEST_F(LinuxEditor, EscapeClosesTheMenuAndChangesNothing)
{
    plugin.setParameter(kSync, 1.0f);
    plugin.setParameter(kSpeed, 0.0f);
    hostkit::idleUntil([] { return false; }, idle(), 100);
    library.clearCalls();
    useMenu([](hostkit::Screen& user, Spot) {
        user.tap(0xff54);
        user.tap(0xff1b);
    });
    hostkit::idleUntil([] { return false; }, idle(), 100);
    EXPECT_EQ(0, countFor(reqAutomate, kSpeed));
    EXPECT_EQ(0.0f, plugin.parameter(kSpeed));
}

TEST_F(LinuxEditor, HostDestroyingItsWindowFirstEndsNothingButTheEditor)
{
    display.destroyWindow(host);
    hostkit::idleUntil([] { return false; }, idle(), 100);
    plugin.closeEditor();
    // Open again in a new window: the editor works as before.
    host = display.makeWindow(40, 40, width, height);
    ASSERT_EQ(1, plugin.openEditor(host));
    EXPECT_TRUE(hostkit::idleUntil(
        [&] { return display.grab(host, 1, 1).at(0, 0) != 0x303030u; }, idle()));
}

TEST_F(LinuxEditor, OpeningTwiceKeepsOneEditorWindow)
{
    ASSERT_EQ(1, plugin.openEditor(host));
    hostkit::idleUntil([] { return false; }, idle(), 100);
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(display.xcb(), xcb_query_tree(display.xcb(), host), nullptr);
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(1, xcb_query_tree_children_length(tree));
    std::free(tree);
}

TEST(LinuxEditorFaults, WindowIdThatNamesNothingOpensNothingAndEndsNothing)
{
    hostkit::Screen display;
    ASSERT_TRUE(display.ok());
    hostkit::Plugin library(GYRE_SO_PATH, hostkit::Plugin::Recording::AllButIdles);
    hostkit::Effect plugin(library, hostkit::Effect::Start::Ready);
    ASSERT_TRUE(plugin.ok()) << library.error();
    plugin.openEditor(xcb_generate_id(display.xcb()));
    for (int i = 0; i < 5; ++i)
        plugin.idle();
    plugin.closeEditor();
    EXPECT_TRUE(display.windowExists(display.root()));
}

}  // namespace
