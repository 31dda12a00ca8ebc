// Real clicks, drags and typing in the visible editor window, and what the
// host receives for them.
#include "tests/editor/EditorTestSupport.h"

#include "controls/CaptionedPictureOverlay.h"
#include "controls/PopupMenuControl.h"
#include "controls/TextField.h"
#include "effect/Parameters.h"
#include "host/Opcodes.h"
#include "toolkit/Frame.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string textOf(EditorSession& s, int slot)
{
    char text[256] = {};
    s.child<TextField>(slot)->getText(text);
    return text;
}

float valueOf(EditorSession& s, int slot) { return s.child<Control>(slot)->getValue(); }

void clickAt(EditorSession& s, int x, int y)
{
    POINT p = s.toScreen(x, y);
    runInput(s, [&] { input::click(p); });
}

TEST(EditorInput, KnobDragSendsPitchWithBeginAndEnd)
{
    EditorSession s;
    s.setParam(kPitch, 0.0f);
    s.open();
    s.host.clearCalls();
    // The Pitch knob's centre is (35, 176). A circular drag takes the
    // pointer's angle: straight above the centre is the middle of the range.
    // Each position is new, and the drag loop's paced idle gets time to
    // repaint between moves.
    POINT start = s.toScreen(22, 182);
    POINT side = s.toScreen(24, 165);
    POINT top = s.toScreen(35, 150);
    runInput(s, [&] {
        input::moveTo(start);
        input::buttonDown();
        waitFor([&] { return s.host.count(reqBeginEdit) > 0; });
        Sleep(120);
        input::moveTo(side);
        Sleep(120);
        input::moveTo(top);
        Sleep(120);
        input::buttonUp();
        waitFor([&] { return s.host.count(reqEndEdit) > 0; });
    });
    std::vector<RequestCall> begins = requestsOf(s.host, reqBeginEdit);
    std::vector<RequestCall> ends = requestsOf(s.host, reqEndEdit);
    std::vector<RequestCall> sent = requestsOf(s.host, reqAutomate);
    ASSERT_EQ(1u, begins.size());
    EXPECT_EQ(kPitch, begins[0].index);
    ASSERT_EQ(1u, ends.size());
    EXPECT_EQ(kPitch, ends[0].index);
    ASSERT_FALSE(sent.empty());
    for (const RequestCall& call : sent)
        EXPECT_EQ(kPitch, call.index);
    EXPECT_NEAR(0.5f, sent.back().opt, 0.01f);
    EXPECT_EQ(sent.back().opt, s.param(kPitch));
    EXPECT_EQ(s.param(kPitch), valueOf(s, SlotPitchKnob));
    EXPECT_EQ(pitchText(s.param(kPitch)), textOf(s, SlotPitchField));
}

TEST(EditorInput, WaveButtonClickSelectsTheShapeAndALitOneStaysLit)
{
    EditorSession s;
    s.setParam(kWaveForm, 0.0f);
    s.open();
    s.host.clearCalls();
    clickAt(s, 112, 126);   // rising saw, the third button
    std::vector<RequestCall> sent = requestsOf(s.host, reqAutomate);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(kWaveForm, sent[0].index);
    EXPECT_FLOAT_EQ(0.5f, sent[0].opt);
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(n == 2 ? 1.0f : 0.0f, valueOf(s, SlotWaveFirst + n)) << n;

    s.host.clearCalls();
    clickAt(s, 112, 126);
    EXPECT_EQ(0, s.host.count(reqAutomate));
    EXPECT_EQ(1.0f, valueOf(s, SlotWaveFirst + 2));
}

TEST(EditorInput, TypingInTheDepthFieldSendsDepth)
{
    EditorSession s;
    s.setParam(kDepth, 0.1f);
    s.open();
    s.host.clearCalls();
    HWND frameWindow = win32::windowOf(s.frame());
    POINT field = s.toScreen(83, 146);
    runInput(s, [&] {
        input::click(field);
        waitFor([&] { return FindWindowExA(frameWindow, nullptr, "EDIT", nullptr) != nullptr; });
        input::typeText("50");
        input::key(VK_RETURN);
        waitFor([&] { return s.host.count(reqAutomate) > 0; });
    });
    std::vector<RequestCall> sent = requestsOf(s.host, reqAutomate);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(kDepth, sent[0].index);
    EXPECT_FLOAT_EQ(0.5f, sent[0].opt);
    EXPECT_EQ("50%", textOf(s, SlotDepthField));
    EXPECT_FLOAT_EQ(0.5f, valueOf(s, SlotDepthKnob));
}

TEST(EditorInput, SyncClickBringsTheNoteMenuWhichChoosesTheSpeed)
{
    EditorSession s;
    s.setParam(kSync, 0.0f);
    s.open();
    s.host.clearCalls();
    clickAt(s, 159, 147);   // the Sync button
    ASSERT_FLOAT_EQ(1.0f, s.param(kSync));
    ASSERT_TRUE(s.frame()->hasChild(s.editor->noteMenuControl()));
    EXPECT_EQ("1/1", textOf(s, SlotSpeedField));

    // A click on the speed text now opens the menu; the third entry is 1/4.
    // The menu opens over the pointer: the button goes up away from it, so
    // the release chooses nothing and the keys do.
    s.host.clearCalls();
    POINT field = s.toScreen(136, 146);
    POINT away = s.toScreen(290, 200);
    runInput(s, [&] {
        input::moveTo(field);
        input::buttonDown();
        waitFor([] {
            HWND menu = FindWindowA("#32768", nullptr);
            return menu && IsWindowVisible(menu);
        });
        input::moveTo(away);
        input::buttonUp();
        input::key(VK_DOWN);
        input::key(VK_DOWN);
        input::key(VK_DOWN);
        input::key(VK_RETURN);
        waitFor([&] { return s.host.count(reqAutomate) > 0; });
    });
    std::vector<RequestCall> sent = requestsOf(s.host, reqAutomate);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(kSpeed, sent[0].index);
    EXPECT_FLOAT_EQ(2 * 0.05882353f, sent[0].opt);
    EXPECT_EQ("1/4", textOf(s, SlotSpeedField));
}

} // namespace
