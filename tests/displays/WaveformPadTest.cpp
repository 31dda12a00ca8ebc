// The pad's curve arithmetic, its drawing, and drags with real input.
#include "DisplayHarness.h"

#include "controls/WaveformPad.h"
#include "host/Opcodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The editor's pad: 185 by 78 pixels.
const Rect kPadRect(16, 33, 201, 111);
// Turns on both curves and the zero line; every test but the one without a zero line builds its
// pad with these flags.
constexpr int kAllFlags = PadShowCurve0 | PadShowCurve1 | PadShowZeroLine;

// A vector of `count` copies of `sample`, passed to setCurve as its samples.
std::vector<float> filled(int count, float sample) { return std::vector<float>(count, sample); }

}  // namespace

TEST(WaveformPadCurves, SamplesSpanTheHeightLessOnePixelEachSide)
{
    WaveformPad pad(kPadRect, nullptr, 9999, nullptr, kAllFlags);
    // One point for each of the 185 pixel columns of the rect.
    EXPECT_EQ(185, pad.getPointCount());
    EXPECT_EQ(39, pad.getCenterY());
    EXPECT_FLOAT_EQ(39.0f, pad.curvePoint(0, 0));   // half the height before any curve

    // 184 samples, one fewer than the points, so they fill points 0 to 183.
    auto up = filled(184, 1.0f);
    auto down = filled(184, -1.0f);
    pad.setCurve(0, up.data(), 184);
    pad.setCurve(7, down.data(), 184);   // any index but 0 is curve 1
    // The first, a middle and the last filled point.
    for (int i : {0, 100, 183}) {
        EXPECT_FLOAT_EQ(-38.0f, pad.curvePoint(0, i)) << i;
        EXPECT_FLOAT_EQ(38.0f, pad.curvePoint(1, i)) << i;
    }
    EXPECT_FLOAT_EQ(0.0f, pad.curvePoint(0, 184));   // the last point is always 0
    EXPECT_FLOAT_EQ(0.0f, pad.curvePoint(1, 184));
    // drawnY adds 0.5 to the point and then truncates: -38 + 0.5 = -37.5 gives -37, and 39 - 37 is
    // row 2.
    EXPECT_EQ(2, pad.drawnY(-38.0f));    // -37.5 truncates toward zero
    EXPECT_EQ(77, pad.drawnY(38.0f));    // 38.5 truncates to 38
    // The scale multiplies the point before drawnY rounds it, so -38 becomes -19.
    pad.setCurveScale(0.5f);
    // 39 - 18 = 21.
    EXPECT_EQ(21, pad.drawnY(-38.0f));   // -19 + 0.5 truncates to -18
}

TEST(WaveformPadCurves, MoreSamplesThanPointsFillOnlyThePoints)
{
    WaveformPad pad(kPadRect, nullptr, 9999, nullptr, kAllFlags);
    auto many = filled(400, 0.5f);
    // Only the first 184 of the 400 samples are used; point 184 keeps its 0.
    pad.setCurve(0, many.data(), 400);
    // 0.5 of the 38-pixel reach, upward.
    EXPECT_FLOAT_EQ(-19.0f, pad.curvePoint(0, 0));
    EXPECT_FLOAT_EQ(-19.0f, pad.curvePoint(0, 183));
    EXPECT_FLOAT_EQ(0.0f, pad.curvePoint(0, 184));
    EXPECT_FLOAT_EQ(39.0f, pad.curvePoint(1, 0));   // the other curve untouched

    // A shorter set writes only as many points as it has samples, starting at point 0.
    auto few = filled(10, 1.0f);
    pad.setCurve(0, few.data(), 10);
    EXPECT_FLOAT_EQ(-38.0f, pad.curvePoint(0, 9));
    EXPECT_FLOAT_EQ(-19.0f, pad.curvePoint(0, 10));   // earlier points stay
}

// After the flag is cleared, the same scale, padX, padY and the edit tags leave it clear. A new
// scale, a curve color or any setCurve sets it again.
TEST(WaveformPadCurves, SettersMarkForRepaintAsTheirValuesSay)
{
    WaveformPad pad(kPadRect, nullptr, 9999, nullptr, kAllFlags);
    // Clears the flag, so only the calls that follow can set it.
    pad.markRepaint(false);
    pad.setCurveScale(1.0f);   // the current scale
    pad.setPadX(0.3f);
    pad.setPadY(0.7f);
    pad.setEditTags(0, 1);
    EXPECT_FALSE(pad.needsRepaint());
    EXPECT_FLOAT_EQ(0.3f, pad.padX);
    pad.setCurveScale(0.25f);
    EXPECT_TRUE(pad.needsRepaint());
    pad.markRepaint(false);
    pad.setCurveColor(0, Color(1, 2, 3));
    EXPECT_TRUE(pad.needsRepaint());
    pad.markRepaint(false);
    auto one = filled(1, 0.0f);
    // Even a single zero sample marks the pad for repaint.
    pad.setCurve(0, one.data(), 1);
    EXPECT_TRUE(pad.needsRepaint());
}

// Row 2 is drawnY(-38) and row 77 is drawnY(38), both counted from the pad's top. The zero line
// lies on the center row, 39.
TEST(WaveformPadDrawing, CurvesAndZeroLineLieOnTheExpectedRows)
{
    DisplayWindow window;
    // Not deleted here; once added, the window's frame holds it.
    auto* pad = new WaveformPad(kPadRect, nullptr, 9999, nullptr, kAllFlags);
    window.frame()->addChild(pad);
    const Color top(121, 207, 240);
    const Color bottom(60, 140, 180);
    pad->setCurveColor(0, top);
    pad->setCurveColor(1, bottom);
    auto up = filled(184, 1.0f);
    auto down = filled(184, -1.0f);
    pad->setCurve(0, up.data(), 184);
    pad->setCurve(1, down.data(), 184);

    // The surface starts white, so any pixel the pad leaves unpainted reads as white.
    PixelSurface surface(window.frame(), RGB(255, 255, 255));
    pad->paint(surface.canvas());
    const COLORREF topRef = RGB(121, 207, 240);
    const COLORREF bottomRef = RGB(60, 140, 180);
    // Columns 1 to 182 avoid column 0, where curve 0 climbs from the zero line, and the last
    // point, which is 0.
    for (int x : {1, 50, 120, 182}) {
        SCOPED_TRACE(x);
        const int column = kPadRect.left + x;
        EXPECT_EQ(topRef, surface.pixel(column, kPadRect.top + 2));
        EXPECT_EQ(bottomRef, surface.pixel(column, kPadRect.top + 77));
        EXPECT_EQ(bottomRef, surface.pixel(column, kPadRect.top + 39));   // zero line
        // The background is black; row 20 lies between the top curve and the zero line, and row 1
        // lies above the top curve.
        EXPECT_EQ(RGB(0, 0, 0), surface.pixel(column, kPadRect.top + 20));   // black behind
        EXPECT_EQ(RGB(0, 0, 0), surface.pixel(column, kPadRect.top + 1));
    }
    // Curve 0 starts on the zero line and runs up the first column to row 2.
    EXPECT_EQ(topRef, surface.pixel(kPadRect.left, kPadRect.top + 20));
    // The pad covers its width and height, no more.
    EXPECT_EQ(RGB(255, 255, 255), surface.pixel(kPadRect.right, kPadRect.top + 39));
    // right (201) and bottom (111) are one past the pad, which covers columns 16 to 200 and rows
    // 33 to 110.
    EXPECT_EQ(RGB(255, 255, 255), surface.pixel(kPadRect.left + 50, kPadRect.bottom));
}

// Without PadShowZeroLine, column 0 has no climb up from row 39 and row 39 has no line. Only curve
// 0 is flagged, so only row 2 carries color.
TEST(WaveformPadDrawing, WithoutZeroLineCurvesStartAtTheirFirstPoint)
{
    DisplayWindow window;
    auto* pad = new WaveformPad(kPadRect, nullptr, 9999, nullptr, PadShowCurve0);
    window.frame()->addChild(pad);
    pad->setCurveColor(0, Color(121, 207, 240));
    auto up = filled(184, 1.0f);
    pad->setCurve(0, up.data(), 184);
    PixelSurface surface(window.frame(), RGB(255, 255, 255));
    pad->paint(surface.canvas());
    EXPECT_EQ(RGB(0, 0, 0), surface.pixel(kPadRect.left, kPadRect.top + 20));
    EXPECT_EQ(RGB(0, 0, 0), surface.pixel(kPadRect.left + 50, kPadRect.top + 39));
    EXPECT_EQ(RGB(121, 207, 240), surface.pixel(kPadRect.left + 50, kPadRect.top + 2));
}

// -- Dragging with real input ------------------------------------------------

class WaveformPadDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The listener gets the pad's value reports; the drags wait on its last values.
        pad = new WaveformPad(kPadRect, &listener, 9999, nullptr, kAllFlags);
        // Tags 0 and 1 are the ids that the begin and end edit calls carry, as the expected list
        // in the first drag test shows.
        pad->setEditTags(0, 1);
        window.frame()->addChild(pad);
        // The edit calls are read through the class, not through an instance, so they are cleared
        // before each test; press and release wait on their count.
        RecordingEffect::clearEditCalls();
    }

    // Presses at `start` and waits until the pad's loop has announced its edits.
    bool press(UserScript& user, POINT start)
    {
        user.moveTo(start.x, start.y);
        user.leftDown();
        // Two calls, the begin edit for tag 0 and for tag 1, show that the press reached the pad.
        return user.waitFor([] { return RecordingEffect::editCalls().size() == 2; },
                            "the begin of both edits");
    }

    // The pad's values come from float division, so they are compared within 1e-5 rather than
    // exactly.
    static bool closeTo(float a, float b) { return std::fabs(a - b) < 1e-5f; }

    // Drags to `to` and waits until the listener has seen both values.
    void dragAndWait(UserScript& user, POINT to, float x, float y)
    {
        user.dragTo(to.x, to.y);
        user.waitFor([&] { return closeTo(listener.lastPadX, x) && closeTo(listener.lastPadY, y); },
                     "the pad values");
    }

    void release(UserScript& user)
    {
        user.leftUp();
        // Four calls: the two begins followed by the two ends.
        user.waitFor([] { return RecordingEffect::editCalls().size() == 4; },
                     "the end of both edits");
    }

    DisplayWindow window;
    RecordingListener listener;
    WaveformPad* pad = nullptr;   // the frame's
    // (60, 90) lies inside the pad, which covers 16 to 200 and 33 to 110. Values move by the
    // distance dragged from here, not by where the pointer sits.
    const POINT start{60, 90};
};

// From padX and padY at 0, each moves by the pixels dragged over the pad's width (185) or height
// (78). Upward counts as positive, and both are held within 0 to 1.
TEST_F(WaveformPadDrag, FullWidthAndHeightMakeTheFullRange)
{
    auto failures = runUserScript(window, [&](UserScript& user) {
        if (!press(user, start))
            return;
        dragAndWait(user, {start.x + 37, start.y}, 0.2f, 0.0f);        // 37 / 185
        dragAndWait(user, {start.x + 37, start.y - 39}, 0.2f, 0.5f);   // 39 / 78 upward
        // 185 / 185 and 78 / 78, both 1.
        dragAndWait(user, {start.x + 185, start.y - 78}, 1.0f, 1.0f);
        // 300 / 185 and 85 / 78 pass 1 and are held there.
        dragAndWait(user, {start.x + 300, start.y - 85}, 1.0f, 1.0f);  // held at the top
        // -10 / 185 and -5 / 78 fall below 0 and are held there.
        dragAndWait(user, {start.x - 10, start.y + 5}, 0.0f, 0.0f);    // and at the bottom
        release(user);
    });
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_FLOAT_EQ(0.0f, pad->padX);
    EXPECT_FLOAT_EQ(0.0f, pad->padY);
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {reqBeginEdit, 0}, {reqBeginEdit, 1}, {reqEndEdit, 0}, {reqEndEdit, 1}};
    EXPECT_EQ(expected, RecordingEffect::editCalls());
    // Every value the listener heard came from this pad.
    for (const auto& call : listener.snapshot())
        EXPECT_EQ(pad, call.control);
}

// With Shift, three times the distance makes the full range: 3 × 185 = 555 pixels across, 3 × 78 =
// 234 pixels up.
TEST_F(WaveformPadDrag, ShiftMakes555PixelsTheFullWidth)
{
    auto failures = runUserScript(window, [&](UserScript& user) {
        user.xdotool("keydown shift");
        if (!press(user, start))
            return;
        dragAndWait(user, {start.x + 111, start.y}, 0.2f, 0.0f);   // 111 / 555
        // 26 / 234 = 0.1111.
        dragAndWait(user, {start.x + 111, start.y - 26}, 0.2f, 0.11111111f);
        // Letting go of shift rescales the whole way from the press.
        user.xdotool("keyup shift");
        // Without Shift, the same press point gives 112 / 185 ≈ 0.605 across and 26 / 78 = 1/3 up.
        dragAndWait(user, {start.x + 112, start.y - 26}, 112.0f / 185.0f, 1.0f / 3.0f);
        release(user);
    });
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_NEAR(112.0f / 185.0f, pad->padX, 1e-5f);
}

TEST_F(WaveformPadDrag, AltHoldsTheHorizontalValueAndControlTheVertical)
{
    struct Case {
        const char* key;
        float x;
        float y;
    };
    // From (0.5, 0.5), 37 pixels right and 39 up.
    const Case cases[] = {{"alt", 0.5f, 1.0f}, {"ctrl", 0.7f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case starts from 0.5, 0.5, and the edit calls are cleared because press waits for
        // exactly two of them.
        pad->setPadX(0.5f);
        pad->setPadY(0.5f);
        RecordingEffect::clearEditCalls();
        auto failures = runUserScript(window, [&](UserScript& user) {
            user.xdotool((std::string("keydown ") + c.key).c_str());
            if (press(user, start))
                dragAndWait(user, {start.x + 37, start.y - 39}, c.x, c.y);
            // Runs even when the press times out, so the button is not left held.
            release(user);
            user.xdotool((std::string("keyup ") + c.key).c_str());
        });
        ASSERT_TRUE(failures.empty()) << failures.front();
        EXPECT_NEAR(c.x, pad->padX, 1e-5f);
        EXPECT_NEAR(c.y, pad->padY, 1e-5f);
    }
}

TEST_F(WaveformPadDrag, AltAndControlTogetherMoveNothingAndTellNobody)
{
    pad->setPadX(0.5f);
    pad->setPadY(0.5f);
    auto failures = runUserScript(window, [&](UserScript& user) {
        user.xdotool("keydown alt");
        user.xdotool("keydown ctrl");
        if (press(user, start)) {
            // Plain drags, because with both keys held the listener never reports values to wait
            // for.
            user.dragTo(start.x + 37, start.y - 39);
            user.dragTo(start.x + 50, start.y - 20);
        }
        release(user);
        user.xdotool("keyup ctrl");
        user.xdotool("keyup alt");
    });
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(0, listener.count());
    EXPECT_FLOAT_EQ(0.5f, pad->padX);
    EXPECT_FLOAT_EQ(0.5f, pad->padY);
    // Both begins and both ends are still sent, though no value moved.
    EXPECT_EQ(4u, RecordingEffect::editCalls().size());
}
