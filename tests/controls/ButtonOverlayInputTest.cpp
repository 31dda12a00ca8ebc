// Toggle buttons and picture overlays under real clicks in a real window.
#include "ControlsWindow.h"
#include "TestBitmaps.h"

#include "controls/CaptionedPictureOverlay.h"
#include "controls/ToggleButton.h"
#include "host/Opcodes.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const Color kToggleOff(200, 40, 40);
const Color kToggleOn(40, 40, 200);
const Color kPicture(120, 0, 160);

Color backdropAt(int x, int y)
{
    return Color(static_cast<uint8_t>(x / 10 * 20), static_cast<uint8_t>(y / 10 * 25), 90);
}

class ButtonInput : public ::testing::Test {
protected:
    ButtonInput() : win(120, 100, kBackdropBitmap)
    {
        Bitmap* bitmap = new Bitmap(kToggleBitmap);
        button = win.add(new ToggleButton(Rect(4, 4, 10, 8), &win.listener, 8, bitmap));
        bitmap->release();
        win.show();
    }

    ControlsWindow win;
    ToggleButton* button = nullptr;
};

TEST_F(ButtonInput, OnlyTheLeftButtonFlipsItAndEveryClickIsReported)
{
    InputScript script([&](InputScript& s) {
        POINT p = win.screen(6, 5);
        clickAt(s, p, MouseRight);
        clickAt(s, p, MouseMiddle);
        // Presses are handled in order: once the left click is heard, the
        // two before it have been handled too.
        clickAt(s, p, MouseLeft, [&]() { return win.listener.count.load() == 1; });
        holdKey(s, "ctrl", true);
        // An ordinary click here.
        clickAt(s, p, MouseLeft, [&]() { return win.listener.count.load() == 2; });
        holdKey(s, "ctrl", false);
    });
    ASSERT_TRUE(script.runUntilDone());

    ASSERT_EQ(2u, win.listener.calls.size());
    EXPECT_EQ(1.0f, win.listener.calls[0].value);
    EXPECT_EQ(0.0f, win.listener.calls[1].value);
    EXPECT_EQ(8, win.listener.calls[0].tag);
    EXPECT_EQ(0, win.hostLog.count(reqBeginEdit)) << "no edit is announced for a click";
}

TEST_F(ButtonInput, HalfOnTurnsFullyOn)
{
    button->setValue(0.5f);
    InputScript script([&](InputScript& s) {
        clickAt(s, win.screen(6, 5), MouseLeft,
                [&]() { return win.listener.count.load() == 1; });
    });
    ASSERT_TRUE(script.runUntilDone());
    EXPECT_EQ(1.0f, button->getValue());
}

TEST_F(ButtonInput, ShowsTheUpperHalfOffAndTheLowerHalfOn)
{
    const struct {
        float value;
        Color color;
    } cases[] = {{0.0f, kToggleOff}, {1.0f, kToggleOn}, {0.5f, kToggleOn}, {0.0f, kToggleOff}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        button->setValue(c.value);
        win.idle();
        PixelImage image = win.pixels();
        EXPECT_EQ(rgbOf(c.color), image.at(4, 4));
        EXPECT_EQ(rgbOf(c.color), image.at(9, 7));
        EXPECT_EQ(rgbOf(backdropAt(10, 8)), image.at(10, 8)) << "nothing beyond the bounds";
    }
}

// The overlay's hot spot is at the top right; its picture covers the middle
// of the frame, so the toggle button at the top left stays outside it.
const Rect kHotSpot(90, 2, 118, 12);
const Rect kDisplay(40, 20, 110, 80);

class OverlayInput : public ButtonInput {
protected:
    OverlayInput()
    {
        Bitmap* picture = new Bitmap(kPictureBitmap);
        overlay = win.add(new PictureOverlay(kHotSpot, &win.listener, 2000, picture, kDisplay,
                                             Point(0, 0)));
        picture->release();
        win.show();
    }

    void click(int x, int y, int expectCalls)
    {
        InputScript script([&](InputScript& s) {
            clickAt(s, win.screen(x, y), MouseLeft,
                    [&]() { return win.listener.count.load() == expectCalls; });
        });
        ASSERT_TRUE(script.runUntilDone());
    }

    PictureOverlay* overlay = nullptr;
};

TEST_F(OverlayInput, OpensFromThePressTakesEveryClickAndClosesRepaintingAll)
{
    PixelImage whenOpened, whenClosed;
    win.listener.during = [&](Control*) {
        // Inside the press, before any idle could have drawn anything.
        if (overlay->getValue() != 0.0f)
            whenOpened = win.pixels();
        else
            whenClosed = win.pixels();
    };

    click(100, 5, 1);
    ASSERT_EQ(1.0f, overlay->getValue());
    ASSERT_GT(whenOpened.width, 0);
    EXPECT_EQ(rgbOf(kPicture), whenOpened.at(40, 20));
    EXPECT_EQ(rgbOf(kPicture), whenOpened.at(109, 79));
    EXPECT_EQ(rgbOf(backdropAt(39, 20)), whenOpened.at(39, 20));
    EXPECT_EQ(kDisplay.left, overlay->getBounds().left);
    EXPECT_EQ(win.frame()->getModalChild(), overlay);

    // The button lies outside the picture: the frame sends it nothing now.
    InputScript script([&](InputScript& s) {
        clickAt(s, win.screen(6, 5));
        // Presses are handled in order: once the click that closes the
        // overlay is heard, the one before it has been handled too.
        clickAt(s, win.screen(60, 50), MouseLeft,
                [&]() { return win.listener.count.load() == 2; });
    });
    ASSERT_TRUE(script.runUntilDone());

    EXPECT_EQ(0.0f, button->getValue()) << "a click outside the open overlay reached a control";
    ASSERT_EQ(2u, win.listener.calls.size());
    EXPECT_EQ(2000, win.listener.calls[1].tag);
    EXPECT_EQ(0.0f, overlay->getValue());
    EXPECT_EQ(nullptr, win.frame()->getModalChild());
    EXPECT_EQ(kHotSpot.left, overlay->getBounds().left);
    EXPECT_EQ(kHotSpot.bottom, overlay->getBounds().bottom);
    ASSERT_GT(whenClosed.width, 0);
    // The whole frame was painted over the picture from inside the press.
    EXPECT_EQ(rgbOf(backdropAt(60, 50)), whenClosed.at(60, 50));
    EXPECT_EQ(rgbOf(backdropAt(109, 79)), whenClosed.at(109, 79));
    EXPECT_EQ(rgbOf(kToggleOff), whenClosed.at(4, 4));
}

TEST_F(OverlayInput, RefusedAsModalItStaysClosedAtZero)
{
    Widget blocker(Rect(0, 0, 1, 1));
    ASSERT_TRUE(win.frame()->setModalChild(&blocker));

    // The frame routes presses to the modal child only, so the overlay is
    // pressed directly while the left button is really down.
    std::atomic<bool> pressedTwice{false};
    InputScript script([&](InputScript& s) {
        pressAt(s, win.screen(115, 95));
        s.waitFor([&]() { return pressedTwice.load(); });
        releaseButton(s);
    });
    ASSERT_TRUE(pumpUntil([]() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }));
    HDC dc = GetDC(win.frameWindow());
    Canvas* canvas =
        new Canvas(win.frame(), win32::toNative(dc), win32::toNative(win.frameWindow()));
    overlay->onButtonDown(canvas, Point(100, 5));
    EXPECT_EQ(0.0f, overlay->getValue()) << "refused: not open, so not open-valued";
    EXPECT_EQ(kHotSpot.right, overlay->getBounds().right);
    overlay->onButtonDown(canvas, Point(100, 5));
    EXPECT_EQ(0.0f, overlay->getValue());
    EXPECT_EQ(kHotSpot.right, overlay->getBounds().right) << "a second click keeps the hot spot";
    delete canvas;
    ReleaseDC(win.frameWindow(), dc);
    pressedTwice = true;
    ASSERT_TRUE(script.runUntilDone());
    EXPECT_TRUE(win.listener.calls.empty());
    EXPECT_EQ(&blocker, win.frame()->getModalChild());

    // Once the frame is free the overlay opens and closes as usual.
    ASSERT_TRUE(win.frame()->setModalChild(nullptr));
    click(100, 5, 1);
    EXPECT_EQ(1.0f, overlay->getValue());
    click(60, 50, 2);
    EXPECT_EQ(0.0f, overlay->getValue());
    EXPECT_EQ(kHotSpot.right, overlay->getBounds().right);
    EXPECT_EQ(kHotSpot.bottom, overlay->getBounds().bottom);
}

TEST(CaptionedOverlayInput, CaptionIsCentredInItsBand)
{
    ControlsWindow win(308, 214, 0);
    Bitmap* picture = new Bitmap(kPictureBitmap);
    CaptionedPictureOverlay* credits = win.add(new CaptionedPictureOverlay(
        Rect(174, 7, 294, 27), &win.listener, 2000, picture, Rect(0, 0, 308, 214), Point(0, 0),
        Point(0, 160), "Version 1.0"));
    picture->release();
    credits->setCaptionColor(ColorWhite);
    win.show();

    InputScript script([&](InputScript& s) {
        clickAt(s, win.screen(200, 15), MouseLeft,
                [&]() { return win.listener.count.load() == 1; });
    });
    ASSERT_TRUE(script.runUntilDone());
    ASSERT_EQ(1.0f, credits->getValue());
    Rect band = credits->captionRect();
    EXPECT_EQ(0, band.left);
    EXPECT_EQ(160, band.top);
    EXPECT_EQ(308, band.right);
    EXPECT_EQ(175, band.bottom);

    // Where the text's light pixels lie: only in the band, centred in it.
    PixelImage image = win.pixels();
    writeBmp(image, "controls_caption.bmp");
    int left = image.width, right = -1, outside = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            Color c = image.color(x, y);
            if (c.red < 200 || c.green < 200)
                continue;
            if (y < 160 || y >= 175) {
                ++outside;
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    EXPECT_EQ(0, outside);
    ASSERT_GE(right, left) << "no caption drawn";
    EXPECT_GT(right - left, 20) << "too narrow for Version 1.0";
    EXPECT_NEAR(154.0, (left + right) / 2.0, 3.0);
}

}  // namespace
