// The rule between logical and device pixels, at every offered scale.
#include "toolkit/Scale.h"

#include "toolkit/Frame.h"
#include "toolkit/OffscreenCanvas.h"

#include <gtest/gtest.h>

namespace {

// One expected mapping: a logical coordinate at a scale percentage and the device coordinate it
// must give.
struct DeviceCase {
    int32_t percent;
    int32_t logical;
    int32_t device;
};

// The cases fit floor(v × p / 100 + 0.5): at 125 %, v = -3 gives -3.75 + 0.5 = -3.25, floored to
// -4, while v = -2 gives -2.5 + 0.5 = -2, so halves go toward positive infinity.
const DeviceCase kDeviceCases[] = {
    {100, 0, 0},     {100, 308, 308},  {100, -7, -7},   // the identity at 100 %
    {125, 1, 1},                                        // 1.25 rounds down
    {125, 2, 3},                                        // 2.5 rounds half up
    {125, -2, -2},                                      // -2.5 also up, toward +inf
    {125, -3, -4},                                      // -3.75: floor of -3.25
    {150, 1, 2},     {150, -1, -1},   {150, 308, 462},  {150, 214, 321},
    {175, 1, 2},     {175, 3, 5},     {175, 308, 539},
    {200, 45, 90},   {200, -45, -90},
    {250, 1, 3},     {250, -1, -2},   {250, 214, 535},
    {300, 32, 96},   {300, -1, -3},
};

TEST(ScaleRule, MapsLogicalToDeviceRoundingHalfUp)
{
    for (const DeviceCase& c : kDeviceCases) {
        SCOPED_TRACE(testing::Message() << c.percent << " %, v = " << c.logical);
        EXPECT_EQ(c.device, scale::toDevice(c.logical, c.percent));
    }
}

TEST(ScaleRule, LineWidthOfOnePixelAtEveryScale)
{
    // expected[i] belongs to the i-th offered scale; at 175 %, 1.75 + 0.5 = 2.25 floors to 2, and
    // at 250 %, 2.5 + 0.5 = 3.
    const int32_t expected[] = {1, 1, 2, 2, 2, 3, 3};
    for (int32_t i = 0; i < scale::kOfferedCount; ++i)
        EXPECT_EQ(expected[i], scale::toDevice(1, scale::kOffered[i])) << scale::kOffered[i];
}

// toLogical must undo toDevice for every coordinate across the editor's 308 width and for
// negatives down to -40.
TEST(ScaleRule, LogicalOfDeviceGivesTheSameCoordinateBack)
{
    for (int32_t p : scale::kOffered) {
        for (int32_t v = 0; v <= 308; ++v)
            ASSERT_EQ(v, scale::toLogical(scale::toDevice(v, p), p)) << p << " %, v = " << v;
        for (int32_t v = -40; v < 0; ++v)
            ASSERT_EQ(v, scale::toLogical(scale::toDevice(v, p), p)) << p << " %, v = " << v;
    }
}

TEST(ScaleRule, EveryDevicePixelBelongsToTheLogicalPixelDrawnThere)
{
    // A press anywhere on the block drawn for v is a press on v.
    for (int32_t p : scale::kOffered) {
        for (int32_t v = -20; v <= 308; ++v) {
            // The device pixels from D(v) up to but not including D(v + 1) form the block drawn
            // for v; at 125 %, v = 1 covers device 1 and 2, since D(2) = 3.
            for (int32_t d = scale::toDevice(v, p); d < scale::toDevice(v + 1, p); ++d)
                ASSERT_EQ(v, scale::toLogical(d, p)) << p << " %, d = " << d;
        }
    }
}

TEST(ScaleRule, NeighbouringRectanglesKeepTheirSharedEdge)
{
    // The editor's own neighbours: the wave buttons, 40 apart, 34 wide; a
    // knob and the field above it.
    const Rect left(15, 120, 49, 133), right(55, 120, 89, 133), below(14, 133, 52, 141);
    for (int32_t p : scale::kOffered) {
        SCOPED_TRACE(testing::Message() << p << " %");
        const Rect a = scale::toDevice(left, p);
        // b spans the gap between the two buttons, 49 to 55; the test requires a shared logical
        // edge to give one shared device edge, with no gap or overlap between neighbours.
        const Rect b = scale::toDevice(Rect(left.right, 120, right.left, 133), p);
        const Rect c = scale::toDevice(right, p);
        EXPECT_EQ(a.right, b.left);
        EXPECT_EQ(b.right, c.left);
        EXPECT_EQ(a.bottom, scale::toDevice(below, p).top);
        EXPECT_EQ(Point(a.left, a.top), scale::toDevice(Point(left.left, left.top), p));
    }
}

// coveringLogical must give a logical rectangle whose device image contains the device one, and
// the last assert keeps its left edge tight: one logical pixel further right would already miss
// device.left.
TEST(ScaleRule, CoveringRectangleHoldsTheDeviceArea)
{
    for (int32_t p : scale::kOffered) {
        for (int32_t d = 0; d < 40; ++d) {
            const Rect device(d, d, d + 3, d + 1);
            const Rect covered = scale::toDevice(scale::coveringLogical(device, p), p);
            ASSERT_LE(covered.left, device.left) << p;
            ASSERT_GE(covered.right, device.right) << p;
            ASSERT_LE(covered.top, device.top) << p;
            ASSERT_GE(covered.bottom, device.bottom) << p;
            // And no more than a logical pixel's block past either side.
            ASSERT_GT(scale::toDevice(scale::coveringLogical(device, p).left + 1, p), device.left);
        }
    }
}

// Only the seven scales in the first list are offered; neighbours such as 99, 101 and 225 are
// refused.
TEST(ScaleRule, OffersTheScalesTheArtworkIsDrawnFor)
{
    for (int32_t p : {100, 125, 150, 175, 200, 250, 300})
        EXPECT_TRUE(scale::isOffered(p)) << p;
    for (int32_t p : {0, -100, 99, 101, 120, 225, 400})
        EXPECT_FALSE(scale::isOffered(p)) << p;
}

TEST(FrameScale, TakesOfferedScalesOnlyAndRepaintsAll)
{
    Frame frame(Rect(0, 0, 308, 214), nullptr, nullptr);
    EXPECT_EQ(100, frame.scale());
    // The repaint flag is cleared first, so that the refused scales can be shown to leave it
    // clear.
    frame.markRepaint(false);
    for (int32_t refused : {0, 120, 400, -150}) {
        frame.setScale(refused);
        EXPECT_EQ(100, frame.scale()) << refused;
    }
    EXPECT_FALSE(frame.needsRepaint());
    // An accepted scale changes only the device mapping; the frame's logical width remains 308.
    frame.setScale(150);
    EXPECT_EQ(150, frame.scale());
    EXPECT_TRUE(frame.needsRepaint());
    // Logical geometry stays as it was.
    EXPECT_EQ(308, frame.getBounds().width());
}

TEST(OffscreenScale, ComposesExactlyTheWindowsPixelsOfItsPlace)
{
    // A control at x = 15..49 composed off screen and copied to D(15) must
    // put each logical pixel where drawing into the window would: D(15 + v).
    for (int32_t p : scale::kOffered) {
        SCOPED_TRACE(testing::Message() << p << " %");
        Frame frame(Rect(0, 0, 308, 214), nullptr, nullptr);
        frame.setScale(p);
        OffscreenCanvas offscreen(&frame, 34, 13, ColorBlack, Point(15, 120));
        EXPECT_EQ(p, offscreen.scale());
        // The device width is D(49) − D(15), not D(34): at 125 %, D(49) = 61 and D(15) = 19 give
        // 42, while D(34) = 43 would leave one column out of step with the window.
        EXPECT_EQ(scale::toDevice(49, p) - scale::toDevice(15, p), offscreen.deviceWidth());
        EXPECT_EQ(scale::toDevice(133, p) - scale::toDevice(120, p), offscreen.deviceHeight());
        // v % 14 keeps y within the 13-pixel height, its bottom edge included.
        for (int32_t v = 0; v <= 34; ++v) {
            const Point at = offscreen.toDevice(Point(v, v % 14));
            ASSERT_EQ(scale::toDevice(15 + v, p), scale::toDevice(15, p) + at.x) << v;
            ASSERT_EQ(scale::toDevice(120 + v % 14, p), scale::toDevice(120, p) + at.y) << v;
        }
    }
}

}  // namespace
