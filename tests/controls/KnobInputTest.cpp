// Knobs under real input in a real window: the drag loop polls the mouse and
// the keys while a second thread moves, presses and holds modifiers.
#include "ControlsWindow.h"
#include "TestBitmaps.h"

#include "controls/BufferedFilmstripKnob.h"
#include "host/Opcodes.h"
#include "toolkit/Bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr int kKnobTag = 1;
const Rect kKnobRect(20, 10, 52, 42);   // centre (36, 26)

class KnobInput : public ::testing::Test {
protected:
    // Wide enough that a 100-pixel drag to the right stays over the window.
    KnobInput() : win(240, 100, kBackdropBitmap)
    {
        Bitmap* strip = new Bitmap(kStripBitmap);
        Bitmap* backdrop = new Bitmap(kBackdropBitmap);
        knob = win.add(new BufferedFilmstripKnob(kKnobRect, &win.listener, kKnobTag, 4, 32,
                                                 strip, Point(0, 0), backdrop));
        strip->release();
        backdrop->release();
        knob->setValue(0.2f);
        win.show();
    }

    POINT at(int x, int y) const { return win.screen(x, y); }

    // Presses at (x, y), waits until the knob's loop has begun, then runs
    // `moves`, releases and waits until the edit has ended.
    void drag(int x, int y, const std::function<void(InputScript&)>& moves)
    {
        InputScript script([&](InputScript& s) {
            EXPECT_TRUE(pressUntilSeen(s, at(x, y),
                                       [&]() { return win.hostLog.beginEdits.load() == 1; }));
            win.waitPasses(s);
            moves(s);
            releaseButton(s);
            EXPECT_TRUE(s.waitFor([&]() { return win.hostLog.endEdits.load() == 1; }));
        });
        ASSERT_TRUE(script.runUntilDone(20000));
    }

    // Moves to (x, y) in window coordinates and waits until the loop has
    // computed from there.
    void moveAndWait(InputScript& s, int x, int y)
    {
        POINT p = at(x, y);
        s.moveTo(p.x, p.y);
        win.waitPasses(s);
    }

    // The edit was announced once each way, with the tag, in that order,
    // and the loop kept the host served.
    void expectOneEdit()
    {
        ASSERT_EQ(1, win.hostLog.count(reqBeginEdit));
        ASSERT_EQ(1, win.hostLog.count(reqEndEdit));
        int begin = -1, end = -1;
        for (size_t i = 0; i < win.hostLog.requests.size(); ++i) {
            const HostLog::Request& r = win.hostLog.requests[i];
            if (r.code == reqBeginEdit) {
                begin = static_cast<int>(i);
                EXPECT_EQ(kKnobTag, r.index);
            } else if (r.code == reqEndEdit) {
                end = static_cast<int>(i);
                EXPECT_EQ(kKnobTag, r.index);
            }
        }
        EXPECT_LT(begin, end);
        EXPECT_GT(win.editor->pacedIdles.load(), 0);
        EXPECT_GE(win.hostLog.count(reqIdle), 1) << "the paced idle reached the host";
    }

    ControlsWindow win;
    BufferedFilmstripKnob* knob = nullptr;
};

// Knob mode 2 drags linearly. Mode 0 with alt would be the other way in, but
// alt held through xdotool does not reach Wine's key state on this set-up;
// the choice of drag by mode and alt is pinned by the KnobDragMode table.
struct LinearSetup {
    int knobMode;
    bool alt;
    int dx, dy;   // per step, ten steps
};

class KnobLinearInput : public KnobInput, public ::testing::WithParamInterface<LinearSetup> {};

TEST_P(KnobLinearInput, HundredPixelsRaiseByHalf)
{
    const LinearSetup& setup = GetParam();
    win.editor->selectKnobMode(setup.knobMode);
    std::unique_ptr<HeldModifier> alt;
    if (setup.alt)
        alt.reset(new HeldModifier("alt", VK_MENU));
    drag(36, 26, [&](InputScript& s) {
        for (int step = 1; step <= 10; ++step)
            moveAndWait(s, 36 + setup.dx * step, 26 + setup.dy * step);
    });
    alt.reset();

    EXPECT_NEAR(0.7f, knob->getValue(), 1e-5f);
    // Every processed position was reported, and only changes.
    ASSERT_EQ(10u, win.listener.calls.size());
    for (size_t i = 0; i < win.listener.calls.size(); ++i) {
        EXPECT_EQ(kKnobTag, win.listener.calls[i].tag);
        EXPECT_NEAR(0.2f + 0.05f * (i + 1), win.listener.calls[i].value, 1e-5f) << i;
    }
    expectOneEdit();
}

// Mode 2 drags linearly; mode 0 does with alt held. Alt is held at the X
// level, which needs the pointer over the window: that drag goes right.
INSTANTIATE_TEST_SUITE_P(Modes, KnobLinearInput,
                         ::testing::Values(LinearSetup{2, false, 0, -10},
                                           LinearSetup{0, true, 10, 0}));

TEST_F(KnobInput, ShiftMidDragIsFinerWithoutAJump)
{
    // Moving right raises the value like moving up, and keeps the pointer
    // over the window, where X delivers the modifier keys.
    win.editor->selectKnobMode(2);
    float beforeShift = 0, afterNudge = 0, fine = 0, afterRelease = 0;
    drag(36, 26, [&](InputScript& s) {
        moveAndWait(s, 46, 26);   // 10 right: 0.25
        moveAndWait(s, 56, 26);   // 20 right: 0.3
        beforeShift = knob->getValue();
        holdKey(s, "shift", true);
        win.waitPasses(s);
        // The first move with shift down is still scaled as before; from
        // there on 30 pixels are worth what 20 were.
        moveAndWait(s, 57, 26);
        afterNudge = knob->getValue();
        moveAndWait(s, 87, 26);
        fine = knob->getValue();
        holdKey(s, "shift", false);
        win.waitPasses(s);
        moveAndWait(s, 88, 26);
        afterRelease = knob->getValue();
        moveAndWait(s, 108, 26);
    });

    EXPECT_NEAR(0.3f, beforeShift, 1e-5f);
    EXPECT_NEAR(0.305f, afterNudge, 1e-5f) << "shift going down made the value jump";
    EXPECT_NEAR(afterNudge + 0.1f, fine, 1e-5f) << "30 pixels with shift: 0.1";
    // The pixel at the switch still counts fine: no jump back either.
    EXPECT_NEAR(fine + 1.0f / 300.0f, afterRelease, 1e-5f);
    EXPECT_NEAR(afterRelease + 0.1f, knob->getValue(), 1e-5f) << "coarse again";
    for (size_t i = 1; i < win.listener.calls.size(); ++i)
        EXPECT_LE(std::fabs(win.listener.calls[i].value - win.listener.calls[i - 1].value),
                  0.1f + 1e-5f)
            << "jump at call " << i;
    expectOneEdit();
}

TEST_F(KnobInput, CircularDragHoldsTheEndThroughTheDeadZone)
{
    win.editor->selectKnobMode(0);
    // Knob-local (28, 24): about 0.958, just short of the end.
    drag(20 + 28, 10 + 24, [&](InputScript& s) {
        moveAndWait(s, 20 + 18, 10 + 30);   // dead zone, the end's half
        moveAndWait(s, 20 + 14, 10 + 30);   // across the vertical
        moveAndWait(s, 20 + 2, 10 + 28);    // into the low end of the sweep
    });

    EXPECT_EQ(1.0f, knob->getValue());
    ASSERT_FALSE(win.listener.calls.empty());
    EXPECT_NEAR(0.958f, win.listener.calls.front().value, 0.001f)
        << "the first pass takes the pointer's angle";
    for (const WindowListener::Call& c : win.listener.calls)
        EXPECT_GT(c.value, 0.9f) << "the value must not fall to the start";
    expectOneEdit();
}

TEST_F(KnobInput, ControlClickResetsWithoutADrag)
{
    HeldModifier ctrl("ctrl", VK_CONTROL);
    InputScript script([&](InputScript& s) {
        clickAt(s, at(36, 26), MouseLeft, [&]() { return win.listener.count.load() == 1; });
    });
    ASSERT_TRUE(script.runUntilDone());

    EXPECT_EQ(0.5f, knob->getValue());
    ASSERT_EQ(1u, win.listener.calls.size());
    EXPECT_EQ(0.5f, win.listener.calls[0].value);
    EXPECT_EQ(0, win.hostLog.count(reqBeginEdit));
    EXPECT_EQ(0, win.hostLog.count(reqEndEdit));
    EXPECT_EQ(0, win.editor->pacedIdles.load());
}

TEST_F(KnobInput, WheelThroughTheFrameStepsATenthWithShift)
{
    POINT p = at(36, 26);
    SetCursorPos(p.x, p.y);
    knob->setValue(0.5f);
    ASSERT_TRUE(win.editor->wheelTurned(1.0f));
    EXPECT_NEAR(0.6f, knob->getValue(), 1e-6f);
    {
        HeldModifier shift("shift", VK_SHIFT);
        ASSERT_TRUE(win.editor->wheelTurned(1.0f));
    }
    EXPECT_NEAR(0.61f, knob->getValue(), 1e-6f);
    ASSERT_EQ(2u, win.listener.calls.size());
    EXPECT_EQ(0, win.hostLog.count(reqBeginEdit)) << "wheel steps announce no edit";
}

Color backdropAt(int x, int y)
{
    return Color(static_cast<uint8_t>(x / 10 * 20), static_cast<uint8_t>(y / 10 * 25), 90);
}

TEST_F(KnobInput, ShowsTheStripFrameKeyedOverTheBackdrop)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float value;
        Color frame;
        const char* why;
    } cases[] = {
        {0.0f, Color(250, 0, 0), "first frame"},
        {0.5f, Color(0, 250, 0), "48 rows down: frame 1"},
        {1.0f, Color(250, 250, 0), "last frame"},
        {1.5f, Color(250, 250, 0), "above 1: still the last frame, not past the strip"},
        {nan, Color(250, 0, 0), "NaN: the first frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        knob->setValue(c.value);
        win.idle();
        PixelImage image = win.pixels();
        EXPECT_EQ(rgbOf(c.frame), image.at(30, 20));
        EXPECT_EQ(rgbOf(c.frame), image.at(51, 41));
        // The strip's white columns let the backdrop under the knob through.
        EXPECT_EQ(rgbOf(backdropAt(20, 15)), image.at(20, 15));
        EXPECT_EQ(rgbOf(backdropAt(21, 35)), image.at(21, 35));
        EXPECT_EQ(rgbOf(backdropAt(52, 20)), image.at(52, 20)) << "right of the knob";
    }
}

}  // namespace
