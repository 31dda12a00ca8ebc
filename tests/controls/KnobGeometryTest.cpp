// The knob arithmetic without a window: needle points, values from points,
// the circular drag across the dead zone, the linear drag and its fine
// scaling, film-strip frames and the needle inset.
#include "Recording.h"
#include "TestBitmaps.h"

#include "controls/FilmstripKnob.h"
#include "toolkit/Bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const Rect kKnobBounds(0, 0, 32, 32);   // radius 16, centre (16, 16)

// Each row pairs a value with the pixel valueToPoint must give and that pixel's direction from the
// centre; (16, 3) for 0.5 is 13 pixels above the centre, the radius of 16 less the plain knob's
// inset of 3 checked in KnobInset.
struct NeedleCase {
    float value;
    Point point;
    float degrees;   // direction from the centre, y up
};

// The three angles place the sweep: 225 degrees at 0, 90 at 0.5 and -45 (315) at 1, so the needle
// turns 270 degrees clockwise from lower left, 135 degrees per half of the range.
const NeedleCase kNeedleCases[] = {
    {0.0f, Point(7, 25), 225.0f},   // lower left
    {0.5f, Point(16, 3), 90.0f},    // straight up
    {1.0f, Point(25, 25), -45.0f},  // lower right
};

TEST(KnobNeedle, PointsAlongTheSweepForValue)
{
    for (const NeedleCase& c : kNeedleCases) {
        SCOPED_TRACE(c.value);
        ReplayKnob knob(kKnobBounds);
        knob.setValue(c.value);
        Point p;
        knob.valueToPoint(p);
        EXPECT_EQ(c.point, p) << p.x << "," << p.y;
        // Both directions brought into 0..360 degrees before comparing.
        double degrees = std::atan2(16.0 - p.y, p.x - 16.0) * 180.0 / 3.141592653589793;
        double wanted = c.degrees;
        // For the value 0 point (7, 25), atan2(-9, -9) is -135 degrees and becomes 225; the
        // table's -45 for value 1 becomes 315, so both sides are compared in one range.
        if (degrees < 0.0)
            degrees += 360.0;
        if (wanted < 0.0)
            wanted += 360.0;
        EXPECT_NEAR(wanted, degrees, 3.0);   // whole pixels on a 13-pixel needle
    }
}

TEST(KnobNeedle, NanValueStaysAPointInsideTheKnob)
{
    ReplayKnob knob(kKnobBounds);
    knob.setValue(std::numeric_limits<float>::quiet_NaN());
    // Starting from (-7, -7) shows that valueToPoint wrote the point rather than leaving it as it
    // was.
    Point p(-7, -7);
    knob.valueToPoint(p);   // no undefined conversion: NaN pixels become 0
    EXPECT_EQ(Point(0, 0), p);
}

struct PointCase {
    Point where;
    float value;
    const char* why;
};

// Angles from the centre, y up: (2, 30) lies at 225 degrees, the start; (0, 16) at 180, 45 degrees
// on, so 45 / 270; (32, 16) at 0, 225 degrees on. Points straight below the centre at x 14 and 18
// lie between 225 and 315 through 270, outside the sweep, and are split by the side they are on.
const PointCase kPointCases[] = {
    {Point(14, 30), 0.0f, "dead zone, left of the vertical: the start's half"},
    {Point(18, 30), 1.0f, "dead zone, right of the vertical: the end's half"},
    {Point(2, 30), 0.0f, "exactly at the start of the sweep"},
    {Point(30, 30), 1.0f, "exactly at the end of the sweep"},
    {Point(16, 0), 0.5f, "straight up"},
    {Point(0, 16), 45.0f / 270.0f, "pointing left, 45 degrees into the sweep"},
    {Point(32, 16), 225.0f / 270.0f, "pointing right"},
};

TEST(KnobValueFromPoint, LinearInTheSweepAndSplitInTheDeadZone)
{
    for (const PointCase& c : kPointCases) {
        SCOPED_TRACE(c.why);
        ReplayKnob knob(kKnobBounds);
        Point where = c.where;
        EXPECT_NEAR(c.value, knob.valueFromPoint(where), 1e-5f);
    }
}

struct DragStep {
    Point mouse;
    float value;
    const char* why;
};

TEST(KnobCircularDrag, HoldsTheEndItLeftThroughTheDeadZone)
{
    // The press at (28, 24) reads about 0.958 (-33.7 degrees, 258.7 of 270 along). A reading more
    // than half the range from the current value is ignored: from 1, the readings 0, about 0.016
    // and 0.167 are held off, while 0.5 is exactly half and is followed.
    const DragStep steps[] = {
        {Point(18, 30), 1.0f, "into the dead zone next to the end"},
        {Point(14, 30), 1.0f, "across the vertical: would read 0"},
        {Point(2, 28), 1.0f, "on into the low end of the sweep"},
        {Point(0, 16), 1.0f, "still more than half the range away"},
        {Point(16, 0), 0.5f, "within half the range again: follows"},
        {Point(28, 24), 0.958f, "and keeps following"},
    };
    ReplayKnob knob(kKnobBounds);
    ReplayKnob::Drag drag;
    knob.startDrag(drag, ReplayKnob::DragMode::Circular, Point(28, 24), MouseLeft);
    for (const DragStep& s : steps) {
        SCOPED_TRACE(s.why);
        knob.followDrag(drag, s.mouse, MouseLeft);
        EXPECT_NEAR(s.value, knob.getValue(), 0.001f);
    }
}

TEST(KnobLinearDrag, UpAndRightAddAndPastTheEndMustComeBack)
{
    // Pressed at (100, 100) with the value 0.2, each step reads the press's value plus (pixels
    // right + pixels up from the press) / 200, then clamps. At (100, -60) that is 0.2 + 160 / 200
    // = 1.0, and at (100, 40) 0.2 + 60 / 200 = 0.5, so the time spent past the top adds nothing.
    const DragStep steps[] = {
        {Point(100, 0), 0.7f, "100 up raise a 0..1 knob by 0.5"},
        {Point(0, 0), 0.2f, "100 up and 100 left cancel out"},
        {Point(200, 100), 0.7f, "100 right is as good as 100 up"},
        {Point(100, -300), 1.0f, "far past the top: held at the bound"},
        {Point(100, -60), 1.0f, "the base is not clamped: still past the end"},
        {Point(100, 40), 0.5f, "back below the end, from the press's base"},
    };
    ReplayKnob knob(kKnobBounds);
    knob.setValue(0.2f);
    ReplayKnob::Drag drag;
    knob.startDrag(drag, ReplayKnob::DragMode::Linear, Point(100, 100), MouseLeft);
    for (const DragStep& s : steps) {
        SCOPED_TRACE(s.why);
        knob.followDrag(drag, s.mouse, MouseLeft);
        EXPECT_NEAR(s.value, knob.getValue(), 1e-5f);
    }
}

TEST(KnobLinearDrag, ShiftIsOneAndAHalfTimesFinerWithoutAJump)
{
    ReplayKnob knob(kKnobBounds);
    ReplayKnob::Drag drag;
    knob.startDrag(drag, ReplayKnob::DragMode::Linear, Point(100, 100), MouseLeft);
    // 40 pixels up at 200 per range from a fresh knob give 0.2.
    knob.followDrag(drag, Point(100, 60), MouseLeft);
    EXPECT_NEAR(0.2f, knob.getValue(), 1e-5f);
    // Shift goes down where the mouse is: nothing moves.
    knob.followDrag(drag, Point(100, 60), MouseLeft | KeyShift);
    EXPECT_NEAR(0.2f, knob.getValue(), 1e-5f);
    // 150 pixels at 300 per range.
    knob.followDrag(drag, Point(100, -90), MouseLeft | KeyShift);
    EXPECT_NEAR(0.7f, knob.getValue(), 1e-5f);
    // Shift let go: again no jump, then the coarse speed.
    knob.followDrag(drag, Point(100, -90), MouseLeft);
    EXPECT_NEAR(0.7f, knob.getValue(), 1e-5f);
    // 20 more up at the coarse 200 per range add 0.1 to the value at the switch.
    knob.followDrag(drag, Point(100, -110), MouseLeft);
    EXPECT_NEAR(0.8f, knob.getValue(), 1e-5f);
}

TEST(KnobLinearDrag, ShiftFromThePressMakesTheFullRangeIn300Pixels)
{
    ReplayKnob knob(kKnobBounds);
    ReplayKnob::Drag drag;
    knob.startDrag(drag, ReplayKnob::DragMode::Linear, Point(0, 300),
                   MouseLeft | KeyShift);
    // With shift from the press the drag uses 300 pixels per range from the start: 150 up is half,
    // 300 up the whole range.
    knob.followDrag(drag, Point(0, 150), MouseLeft | KeyShift);
    EXPECT_NEAR(0.5f, knob.getValue(), 1e-5f);
    knob.followDrag(drag, Point(0, 0), MouseLeft | KeyShift);
    EXPECT_NEAR(1.0f, knob.getValue(), 1e-5f);
}

struct ModeCase {
    int knobMode;
    ButtonState state;
    ReplayKnob::DragMode mode;
};

TEST(KnobDragMode, AltPicksTheOtherDrag)
{
    using Mode = ReplayKnob::DragMode;
    // Modes 0 and 1 drag circularly and alt switches them to linear; mode 2 is the reverse.
    const ModeCase cases[] = {
        {0, MouseLeft, Mode::Circular},
        {0, MouseLeft | KeyAlt, Mode::Linear},
        {1, MouseLeft, Mode::Circular},
        {1, MouseLeft | KeyAlt, Mode::Linear},
        {2, MouseLeft, Mode::Linear},
        {2, MouseLeft | KeyAlt, Mode::Circular},
        {7, MouseLeft | KeyAlt, Mode::Linear},   // any other mode acts like 0
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.knobMode);
        // Both traces are kept so a failing row shows its mode and its button state together.
        SCOPED_TRACE(c.state);
        EXPECT_EQ(c.mode, ReplayKnob::dragModeFor(c.knobMode, c.state));
    }
}

struct FrameCase {
    float value;
    int frame;
    const char* why;
};

TEST(FilmstripFrame, WholeFramesWithinTheStrip)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Frames start 32 rows apart and 62 is the last, so a value is scaled over 62 * 32 = 1984 rows
    // and rounded down to a frame start: 0.5 gives 992, frame 31, and 0.99 gives 1964, frame 61 at
    // 1952.
    const FrameCase cases[] = {
        {0.0f, 0, "minimum"},
        {0.5f, 31, "992 pixels down"},
        {0.99f, 61, "1964 pixels: rounded down to a whole frame"},
        {1.0f, 62, "the last frame, only at 1"},
        {-0.2f, 0, "negative: the first frame"},
        {1.5f, 62, "above 1 stays on the last frame, not past the strip"},
        {inf, 62, "infinity as well"},
        {nan, 0, "NaN shows the first frame"},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.why);
        // A new knob for each row, so no value carries over from the row before.
        FilmstripKnob knob(kKnobBounds, nullptr, 0, 63, 32, nullptr, Point(0, 0));
        knob.setValue(c.value);
        EXPECT_EQ(c.frame * 32, knob.frameOffset());
    }
}

TEST(FilmstripFrame, StripWithoutHeightAddressesRowZero)
{
    // A strip that failed to load gives a frame height of 0.
    FilmstripKnob knob(kKnobBounds, nullptr, 0, 63, 0, nullptr, Point(0, 0));
    // Even at 0.5, a frame height of 0 puts every frame start at row 0.
    knob.setValue(0.5f);
    EXPECT_EQ(0, knob.frameOffset());
}

TEST(KnobInset, FromTheHandleWidthOrFixed)
{
    // One handle, 10 pixels wide, serves both knobs below.
    Bitmap* handle = new Bitmap(kKnobHandleBitmap);
    ASSERT_EQ(10, handle->width());

    ReplayKnob withHandle(kKnobBounds, nullptr, handle);
    EXPECT_EQ(7, withHandle.getInset());   // 10 * 0.5 + 2.5, truncated

    ReplayKnob plain(kKnobBounds);
    EXPECT_EQ(3, plain.getInset());
    // Setting a handle later recomputes the inset from its width, the same 7 the constructor gave.
    plain.setHandleBitmap(handle);
    EXPECT_EQ(7, plain.getInset());
    plain.setHandleBitmap(nullptr);
    EXPECT_EQ(7, plain.getInset());   // a null handle leaves the inset alone

    FilmstripKnob strip(kKnobBounds, nullptr, 0, 63, 32, nullptr, Point(0, 0));
    // The film-strip knob gets no inset, unlike the plain knob's 3.
    EXPECT_EQ(0, strip.getInset());

    handle->release();
}

}  // namespace
