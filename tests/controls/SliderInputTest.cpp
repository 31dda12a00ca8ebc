// Sliders under real input in a real window, and the handle's look.
#include "ControlsWindow.h"
#include "TestBitmaps.h"

#include "controls/VerticalSlider.h"
#include "host/Opcodes.h"
#include "toolkit/Bitmap.h"

#include <gtest/gtest.h>

namespace {

// Every listener call in the first test must carry this tag, and so must the index of the first
// host request.
constexpr int kSliderTag = 6;
// Track 5 to 65 (60 pixels), handle 14 x 27, value 0 at the bottom.
const Rect kSliderRect(70, 5, 84, 92);
// This is the middle column of the 70 to 84 slider rectangle, so each press and move in these
// tests falls inside the handle's width.
constexpr int kGripX = 77;
// A free click puts the handle's centre (row 13, less one) under the mouse:
// the anchor is 5 + 12, so y = 47 reads 1 - 30 / 60.
constexpr int kMiddleY = 47;

// This matches the handle bitmap's fill colour listed in TestBitmaps.h, so a pixel of this colour
// means the handle was drawn there.
const Color kHandleColor(10, 200, 200);

// Gives the colour expected at window pixel (x, y) from the backdrop's 10 x 10 blocks; for
// example, (75, 62) gives (7 * 20, 6 * 25, 90) = (140, 150, 90).
Color backdropAt(int x, int y)
{
    return Color(static_cast<uint8_t>(x / 10 * 20), static_cast<uint8_t>(y / 10 * 25), 90);
}

class SliderInput : public ::testing::Test {
protected:
    SliderInput() : win(120, 100, kBackdropBitmap)
    {
        Bitmap* handle = new Bitmap(kHandleBitmap);
        Bitmap* backdrop = new Bitmap(kBackdropBitmap);
        slider = win.add(new VerticalSlider(kSliderRect, &win.listener, kSliderTag, 5, 65,
                                            handle, backdrop, Point(70, 5), 0x40));
        handle->release();
        backdrop->release();
        // A default of 1.0 and a start of 0.8 differ from every value the drags produce, so the
        // control-click test can only pass by restoring the default.
        slider->setDefaultValue(1.0f);
        slider->setValue(0.8f);
        win.show();
    }

    // The press is held until the host has logged exactly one begin-edit, so the slider's drag is
    // under way before `moves` runs; the whole script must end within 20 seconds.
    void drag(int y, const std::function<void(InputScript&)>& moves)
    {
        InputScript script([&](InputScript& s) {
            EXPECT_TRUE(pressUntilSeen(s, win.screen(kGripX, y),
                                       [&]() { return win.hostLog.beginEdits.load() == 1; }));
            win.waitPasses(s);
            moves(s);
            releaseButton(s);
            EXPECT_TRUE(s.waitFor([&]() { return win.hostLog.endEdits.load() == 1; }));
        });
        ASSERT_TRUE(script.runUntilDone(20000));
    }

    // Waiting for the window's passes after the move means a following getValue reads the value
    // the slider set for that move.
    void moveAndWait(InputScript& s, int y)
    {
        POINT p = win.screen(kGripX, y);
        s.moveTo(p.x, p.y);
        win.waitPasses(s);
    }

    ControlsWindow win;
    VerticalSlider* slider = nullptr;
};

TEST_F(SliderInput, FreeClickJumpsAndDragFollowsWithinBounds)
{
    float atPress = 0, halfway = 0;
    drag(kMiddleY, [&](InputScript& s) {
        atPress = slider->getValue();
        // The move is 15 pixels down a 60-pixel track, a quarter of the range, so 0.5 drops to
        // 0.25.
        moveAndWait(s, kMiddleY + 15);
        halfway = slider->getValue();
        moveAndWait(s, kMiddleY + 200);   // far past the bottom
    });
    EXPECT_NEAR(0.5f, atPress, 1e-6f) << "the handle's centre jumps under the mouse";
    EXPECT_NEAR(0.25f, halfway, 1e-6f);
    EXPECT_EQ(0.0f, slider->getValue()) << "held at the bound";
    // handleRect is in the slider's own coordinates: at value 0 its top is 60, which is window row
    // 65, the bottom of the track.
    Rect handle = slider->handleRect();
    EXPECT_EQ(60, handle.top);
    EXPECT_LE(handle.bottom, slider->getMaxHandlePos()) << "the handle stays inside its limits";

    // Each value once, in order, with the tag.
    ASSERT_EQ(3u, win.listener.calls.size());
    EXPECT_NEAR(0.5f, win.listener.calls[0].value, 1e-6f);
    EXPECT_NEAR(0.25f, win.listener.calls[1].value, 1e-6f);
    EXPECT_EQ(0.0f, win.listener.calls[2].value);
    for (const WindowListener::Call& c : win.listener.calls)
        EXPECT_EQ(kSliderTag, c.tag);
    ASSERT_EQ(1, win.hostLog.count(reqBeginEdit));
    ASSERT_EQ(1, win.hostLog.count(reqEndEdit));
    EXPECT_EQ(kSliderTag, win.hostLog.requests.front().index);
    EXPECT_GE(win.hostLog.count(reqIdle), 1);
}

TEST_F(SliderInput, ShiftDragIsATenthAsFastAndLettingGoReturnsUnderTheMouse)
{
    float atShift = 0, shifted = 0;
    drag(kMiddleY, [&](InputScript& s) {
        holdKey(s, "shift", true);
        win.waitPasses(s);
        atShift = slider->getValue();
        // With shift down, 30 pixels is half the track but moves only a tenth of that, 0.05, so
        // the value is 0.45.
        moveAndWait(s, kMiddleY + 30);   // coarse would be 0
        shifted = slider->getValue();
        holdKey(s, "shift", false);
        win.waitPasses(s);
    });
    EXPECT_NEAR(0.5f, atShift, 1e-6f) << "shift going down moved the handle";
    EXPECT_NEAR(0.45f, shifted, 1e-5f) << "a tenth of the way from 0.5 to 0";
    // Once shift is up, the mouse 30 pixels below kMiddleY reads 0.5 - 30 / 60 = 0.
    EXPECT_EQ(0.0f, slider->getValue()) << "shift let go: back under the mouse";
    // Only the last call, made after shift came up, may drop below 0.45.
    for (size_t i = 0; i + 1 < win.listener.calls.size(); ++i)
        EXPECT_GE(win.listener.calls[i].value, 0.45f - 1e-5f) << "a jump while shift was down";
}

TEST_F(SliderInput, ControlClickSetsTheDefaultWithoutADrag)
{
    // Ctrl stays down for the whole scope, so the click at row 80 should reset the slider rather
    // than jump it.
    HeldModifier ctrl("ctrl", VK_CONTROL);
    InputScript script([&](InputScript& s) {
        clickAt(s, win.screen(kGripX, 80), MouseLeft,
                [&]() { return win.listener.count.load() == 1; });
    });
    ASSERT_TRUE(script.runUntilDone());
    EXPECT_EQ(1.0f, slider->getValue());
    EXPECT_EQ(0, win.hostLog.count(reqBeginEdit));
    // No paced idles and no begin-edit show that no drag started.
    EXPECT_EQ(0, win.editor->pacedIdles.load());
}

TEST_F(SliderInput, HandleIsDrawnAtItsPositionOverTheBackdrop)
{
    // Handle top 30 plus the slider's top 5 gives window row 35, and its 27 rows end at row 61.
    slider->setValue(0.5f);   // handle top 30: window rows 35 to 61
    win.idle();
    PixelImage image = win.pixels();
    EXPECT_EQ(rgbOf(kHandleColor), image.at(75, 40));
    // Column 83 (70 + 14 - 1) and row 61 are the handle's last column and last row.
    EXPECT_EQ(rgbOf(kHandleColor), image.at(83, 61));
    // The handle bitmap's white top-left pixel lands here and must show the backdrop.
    EXPECT_EQ(rgbOf(backdropAt(70, 35)), image.at(70, 35)) << "the handle's key pixel";
    EXPECT_EQ(rgbOf(backdropAt(75, 34)), image.at(75, 34)) << "above the handle";
    EXPECT_EQ(rgbOf(backdropAt(75, 62)), image.at(75, 62)) << "below it";

    slider->setValue(1.0f);
    win.idle();
    image = win.pixels();
    // At value 1 the handle's top is at window row 5, the top of the track.
    EXPECT_EQ(rgbOf(kHandleColor), image.at(75, 5));
    EXPECT_EQ(rgbOf(backdropAt(75, 40)), image.at(75, 40)) << "the old place is backdrop again";
}

}  // namespace
