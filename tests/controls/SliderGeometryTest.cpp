// The slider arithmetic without a window, on the editor's output slider:
// bounds (226, 45, 240, 192), track 45 to 165, handle 14 x 27, style 0x42.
#include "Recording.h"
#include "TestBitmaps.h"

#include "toolkit/Bitmap.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class EditorSlider : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle = new Bitmap(kHandleBitmap);
        ASSERT_EQ(14, handle->width());
        ASSERT_EQ(27, handle->height());
        slider = new ReplaySlider(Rect(226, 45, 240, 192), 45, 165, handle, 0x40);
    }
    void TearDown() override
    {
        slider->release();
        handle->release();
    }

    Bitmap* handle = nullptr;
    ReplaySlider* slider = nullptr;
};

TEST_F(EditorSlider, TakesTheVerticalBitAndDerivesItsLimits)
{
    EXPECT_EQ(0x42, slider->getStyle());
    EXPECT_EQ(120, slider->getTrackLength());
    EXPECT_EQ(0, slider->getMinHandlePos());
    EXPECT_EQ(147, slider->getMaxHandlePos());   // 120 of track plus the handle
}

TEST_F(EditorSlider, HandleTopForValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        int top;
        const char* why;
    };
    const Case cases[] = {
        {1.0f, 0, "value 1 at the top"},
        {0.0f, 120, "value 0 at the bottom"},
        {0.5f, 60, "half way"},
        {nan, 0, "NaN: no undefined conversion, a handle inside the limits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        slider->setValue(c.value);
        Rect r = slider->handleRect();
        EXPECT_EQ(c.top, r.top);
        EXPECT_EQ(c.top + 27, r.bottom);
        EXPECT_EQ(0, r.left);
        EXPECT_EQ(14, r.right);
    }
}

TEST_F(EditorSlider, FreeClickPutsTheHandleCentreUnderTheMouse)
{
    int32_t anchor = 0;
    ASSERT_TRUE(slider->gripAnchor(Point(230, 45 + 80), anchor));
    EXPECT_EQ(45 + 12, anchor);   // 27 / 2 - 1
    float v = slider->valueAt(45 + 80, anchor, 0.0f, MouseLeft);
    EXPECT_NEAR(0.4333f, v, 1e-4f);   // 1 - 68 / 120
    slider->setValue(v);
    // 120 times the float just below 0.567 truncates to 67.
    EXPECT_EQ(67, slider->handleRect().top);
}

TEST_F(EditorSlider, ShiftMovesATenthAsFarFromTheBase)
{
    int32_t anchor = 0;
    ASSERT_TRUE(slider->gripAnchor(Point(230, 105), anchor));
    // 72 pixels below the grip read 0.4; with shift only a tenth of the way
    // from a base of 0.5 to there.
    EXPECT_NEAR(0.4f, slider->valueAt(anchor + 72, anchor, 0.5f, MouseLeft), 1e-5f);
    EXPECT_NEAR(0.49f, slider->valueAt(anchor + 72, anchor, 0.5f, MouseLeft | KeyShift), 1e-5f);
}

TEST_F(EditorSlider, WithoutFreeClickOnlyTheHandleGrips)
{
    slider->setFreeClick(false);
    slider->setValue(0.5f);   // handle rows 105 to 132 in the window
    int32_t anchor = 0;
    EXPECT_FALSE(slider->gripAnchor(Point(230, 100), anchor)) << "above the handle";
    EXPECT_FALSE(slider->gripAnchor(Point(241, 110), anchor)) << "beside it";
    ASSERT_TRUE(slider->gripAnchor(Point(230, 132), anchor)) << "its lower edge counts";
    // The grip point stays: the first pass gives the value it had.
    EXPECT_NEAR(0.5f, slider->valueAt(132, anchor, 0.5f, MouseLeft), 1e-6f);
}

}  // namespace
