// What the opened editor shows on screen at a few known places.
#include "tests/editor/EditorTestSupport.h"

#include "controls/CaptionedPictureOverlay.h"
#include "effect/Parameters.h"
#include "toolkit/Frame.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kDarkBlue = 0x000f43;

// Pixels of the rectangle that differ from the background picture.
int differingPixels(EditorSession& s, const std::vector<uint32_t>& shot, const Rect& r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += s.pixel(shot, x, y) != resourcePixel(1001, x, y);
    return n;
}

void clickAt(EditorSession& s, int x, int y)
{
    POINT p = s.toScreen(x, y);
    runInput(s, [&] { input::click(p); });
}

TEST(EditorPixels, ShowsBackgroundButtonsFieldsAndKnobs)
{
    EditorSession s;
    s.setParam(kWaveForm, 0.25f);   // square lit
    s.setParam(kEnableSpeed, 1.0f);
    s.open();
    for (int i = 0; i < 3; ++i)
        s.idle();
    std::vector<uint32_t> shot = s.capture();

    // Plain background where no control lies.
    EXPECT_EQ(resourcePixel(1001, 300, 205), s.pixel(shot, 300, 205));
    EXPECT_EQ(resourcePixel(1001, 5, 5), s.pixel(shot, 5, 5));
    // The sine button unlit (upper half), the square button lit (lower half).
    for (int y : {3, 6, 9}) {
        EXPECT_EQ(resourcePixel(1011, 10, y), s.pixel(shot, 15 + 10, 120 + y)) << y;
        EXPECT_EQ(resourcePixel(1012, 10, 13 + y), s.pixel(shot, 55 + 10, 120 + y)) << y;
    }
    // The On button lit.
    EXPECT_EQ(resourcePixel(1006, 15, 13 + 6), s.pixel(shot, 175 + 15, 160 + 6));
    // Text fields: a dark blue box.
    EXPECT_EQ(kDarkBlue, s.pixel(shot, 14, 141));
    EXPECT_EQ(kDarkBlue, s.pixel(shot, 217, 32));
    // Knobs and slider handles differ from the background under them.
    EXPECT_GT(differingPixels(s, shot, Rect(19, 160, 51, 192)), 50);
    EXPECT_GT(differingPixels(s, shot, Rect(226, 45, 240, 192)), 50);
    // The pad draws curves over the display area.
    EXPECT_GT(differingPixels(s, shot, Rect(16, 33, 201, 111)), 100);
}

TEST(EditorPixels, TitleClickShowsTheCreditsAndASecondClickHidesThem)
{
    EditorSession s;
    s.open();
    clickAt(s, 234, 17);
    CaptionedPictureOverlay* credits = s.child<CaptionedPictureOverlay>(SlotCredits);
    ASSERT_EQ(1.0f, credits->getValue());
    s.idle();
    std::vector<uint32_t> shot = s.capture();
    // Away from the caption band, the picture as it is.
    for (int x : {10, 100, 250}) {
        for (int y : {20, 100, 200}) {
            EXPECT_EQ(resourcePixel(1010, x, y), s.pixel(shot, x, y)) << x << "," << y;
        }
    }
    // The version line is drawn in white in the band from row 160.
    int white = 0;
    for (int y = 160; y < 175; ++y)
        for (int x = 0; x < 308; ++x)
            white += s.pixel(shot, x, y) == 0xffffff && resourcePixel(1010, x, y) != 0xffffff;
    EXPECT_GT(white, 10);

    clickAt(s, 20, 200);   // anywhere on the picture closes it
    EXPECT_EQ(0.0f, credits->getValue());
    s.idle();
    shot = s.capture();
    EXPECT_EQ(resourcePixel(1001, 300, 205), s.pixel(shot, 300, 205));
    EXPECT_EQ(kDarkBlue, s.pixel(shot, 14, 141));
}

} // namespace
