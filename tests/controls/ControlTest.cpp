// The control base: the repaint rule, clamping, the wheel handler and the
// references a control holds on its bitmaps.
#include "Recording.h"
#include "TestBitmaps.h"

#include "controls/BufferedFilmstripKnob.h"
#include "controls/Control.h"
#include "toolkit/Bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// A bare control for the tests: paint does nothing but clear the repaint mark, so the repaint
// state can be watched without drawing anything.
class PlainControl : public Control {
public:
    explicit PlainControl(ValueListener* listener = nullptr)
        : Control(Rect(0, 0, 10, 10), listener, 5, nullptr)
    {
    }
    void paint(Canvas*) override { markRepaint(false); }
};

TEST(ControlRepaint, FollowsTheValueAndTheMark)
{
    PlainControl control;
    EXPECT_TRUE(control.needsRepaint()) << "new: drawn value 1, value 0";
    control.markRepaint(false);
    EXPECT_FALSE(control.needsRepaint());
    control.setValue(0.3f);
    EXPECT_TRUE(control.needsRepaint()) << "a new value alone asks for a repaint";
    control.markRepaint(false);
    EXPECT_FLOAT_EQ(0.3f, control.getDrawnValue());
    // Marking sets the drawn value to -1, which differs from the value 0.3, so a repaint is asked
    // for.
    control.markRepaint(true);
    EXPECT_TRUE(control.needsRepaint()) << "marked, value unchanged";
    EXPECT_FLOAT_EQ(-1.0f, control.getDrawnValue());
}

// When the value itself is -1, marking cannot use -1 to force a difference, so it picks 0 instead.
TEST(ControlRepaint, MarkOnMinusOneUsesZero)
{
    PlainControl control;
    control.setValue(-1.0f);
    control.markRepaint(true);
    EXPECT_EQ(0.0f, control.getDrawnValue());
    // Clearing the mark makes the drawn value equal the value -1 again.
    control.markRepaint(false);
    EXPECT_FALSE(control.needsRepaint());
    // Still different after the mark is cleared by hand: the drawn value decides.
    control.markRepaint(true);
    // The memcmp compares bit patterns, so it passes for +0.0f only; EXPECT_EQ would also accept
    // -0.0f, since -0.0f == 0.0f.
    const float zero = 0.0f;
    float drawn = control.getDrawnValue();
    EXPECT_EQ(0, std::memcmp(&zero, &drawn, sizeof drawn));
}

class DraggedControl : public PlainControl {
public:
    using PlainControl::PlainControl;
    // Writes the field directly, skipping setValue, then reports as a drag loop does, against the
    // last value the listener was told.
    void pass(float v, float& lastTold)
    {
        value = v;
        notifyDuringDrag(nullptr, lastTold);
    }
};

// Before the idle repaint catches up, the pointer may come back to the value
// last painted; the listener must still hear it, or the effect keeps the
// value the pointer left.
TEST(ControlDrag, ListenerHearsAReturnToTheDrawnValue)
{
    RecordingListener heard;
    DraggedControl control(&heard);
    control.setValue(0.5f);
    control.markRepaint(false);
    // The last told value starts equal to the painted 0.5, so the first pass is no change.
    float lastTold = 0.5f;
    control.pass(0.5f, lastTold);
    EXPECT_TRUE(heard.calls.empty()) << "nothing changed";
    control.pass(0.6f, lastTold);
    // Heard only because the previous pass updated lastTold to 0.6; the drawn value is still 0.5
    // and is not what decides.
    control.pass(0.5f, lastTold);
    ASSERT_EQ(2u, heard.calls.size());
    EXPECT_EQ(0.6f, heard.calls[0].value);
    EXPECT_EQ(0.5f, heard.calls[1].value);
}

TEST(ControlClamp, KeepsTheValueUntilAskedThenLimitsIt)
{
    struct Case {
        float set;
        float clamped;
    };
    // Values beyond both ends are held as set, and only clampValue brings them to 0 or 1; values
    // already in range pass unchanged.
    const Case cases[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        PlainControl control;
        control.setValue(c.set);
        EXPECT_EQ(c.set, control.getValue()) << "setValue does not clamp";
        control.clampValue();
        EXPECT_EQ(c.clamped, control.getValue());
    }
}

struct WheelCase {
    float value;
    float distance;
    float after;
    bool told;
    const char* why;
};

// With the default step of 0.1, 0.5 + 1 step gives 0.6 and 0.5 - 2 steps gives 0.3; 0.95 + 0.1 =
// 1.05 clamps to 1.0, which still differs from 0.95.
const WheelCase kWheelCases[] = {
    {0.5f, 1.0f, 0.6f, true, "one unit is the wheel step"},
    {0.5f, -2.0f, 0.3f, true, "down as well"},
    {0.95f, 1.0f, 1.0f, true, "clamped at the top, still a change"},
    {1.0f, 1.0f, 1.0f, false, "already at the bound: nobody is told"},
    {0.0f, -3.0f, 0.0f, false, "at the bottom too"},
};

TEST(ControlWheel, StepsByWheelStepWithinBounds)
{
    for (const WheelCase& c : kWheelCases) {
        SCOPED_TRACE(c.why);
        RecordingListener listener;
        ReplayKnob knob(Rect(0, 0, 32, 32), &listener);
        knob.setValue(c.value);
        knob.markRepaint(false);   // as if painted
        // No canvas: no keys are down.
        EXPECT_TRUE(knob.onScroll(nullptr, Point(0, 0), c.distance));
        EXPECT_NEAR(c.after, knob.getValue(), 1e-6f);
        EXPECT_EQ(c.told ? 1u : 0u, listener.calls.size());
    }
}

TEST(ControlWheel, RefusedWhileMouseInactiveAndForNan)
{
    RecordingListener listener;
    ReplayKnob knob(Rect(0, 0, 32, 32), &listener);
    knob.setValue(0.5f);
    knob.markRepaint(false);
    // A NaN from the host would pass the clamp and land in the effect.
    EXPECT_FALSE(knob.onScroll(nullptr, Point(0, 0), std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(0.5f, knob.getValue());
    knob.setAcceptsMouse(false);
    EXPECT_FALSE(knob.onScroll(nullptr, Point(0, 0), 1.0f));
    EXPECT_EQ(0.5f, knob.getValue());
    EXPECT_TRUE(listener.calls.empty());
}

TEST(ControlWheel, SpeedKnobStepIsOneNoteValue)
{
    ReplayKnob knob(Rect(0, 0, 32, 32));
    // A step of 1/18: from the initial 0, two notches give 2/18, about 0.111.
    knob.setWheelStep(0.055555556f);
    knob.onScroll(nullptr, Point(0, 0), 2.0f);
    EXPECT_NEAR(2.0f / 18.0f, knob.getValue(), 1e-6f);
}

TEST(ControlBitmapRefs, BackgroundRetainedOnceReleasedOnce)
{
    Bitmap* first = new Bitmap(kMissingBitmap);
    Bitmap* second = new Bitmap(kMissingBitmap);
    Control* control = new ReplayKnob(Rect(0, 0, 32, 32));
    // A new bitmap holds one reference, the test's own; setBackground adds one, so the count
    // becomes 2.
    control->setBackground(first);
    EXPECT_EQ(2, first->refCount());
    control->setBackground(second);
    EXPECT_EQ(1, first->refCount()) << "the old one released exactly once";
    EXPECT_EQ(2, second->refCount());
    // Setting the bitmap already held keeps the count at 2, neither adding a reference nor
    // dropping one.
    control->setBackground(second);   // the same again survives
    EXPECT_EQ(2, second->refCount());
    // The control's release also gives up its background, so the second bitmap drops back to the
    // test's single reference.
    control->release();   // the last reference: destroys the control
    EXPECT_EQ(1, second->refCount());
    first->release();
    second->release();
}

TEST(ControlBitmapRefs, KnobsAndSlidersReleaseEveryBitmapTheyHold)
{
    Bitmap* strip = new Bitmap(kMissingBitmap);
    Bitmap* backdrop = new Bitmap(kMissingBitmap);
    Bitmap* handle = new Bitmap(kMissingBitmap);

    // The knob retains both its strip and its backdrop, and the slider retains the same backdrop
    // again, bringing it to 3.
    Control* knob = new BufferedFilmstripKnob(Rect(0, 0, 32, 32), nullptr, 0, 63, 32, strip,
                                              Point(0, 0), backdrop);
    EXPECT_EQ(2, strip->refCount());
    EXPECT_EQ(2, backdrop->refCount());
    Control* slider = new VerticalSlider(Rect(0, 0, 14, 147), nullptr, 6, 0, 120, handle,
                                         backdrop, Point(0, 0), 0x40);
    EXPECT_EQ(2, handle->refCount());
    EXPECT_EQ(3, backdrop->refCount());
    Control* needle = new ReplayKnob(Rect(0, 0, 32, 32), nullptr, handle);
    EXPECT_EQ(3, handle->refCount());

    knob->release();
    slider->release();
    needle->release();
    // Every count is back to 1 once all three controls are released; the test's own references go
    // last.
    EXPECT_EQ(1, strip->refCount());
    EXPECT_EQ(1, backdrop->refCount());
    EXPECT_EQ(1, handle->refCount());
    strip->release();
    backdrop->release();
    handle->release();
}

}  // namespace
