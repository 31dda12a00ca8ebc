/*
 * Checks the Widget base on its own and inside a Frame: hit tests treat right and bottom edges as
 * inside and rectangles touching at an edge or corner as overlapping. setBounds marks a repaint
 * while touchArea still gives the bounds the widget was built with, the count destroys on the last
 * release and ignores a release at zero, and a widget that takes no mouse gets neither presses nor
 * drops yet is still painted.
 */
#include "RecordingWidget.h"
#include "toolkit/Frame.h"

#include <gtest/gtest.h>

namespace {

// Reaches the count directly, to put a widget at zero without destroying it.
class CountedWidget : public Widget {
public:
    explicit CountedWidget(bool* destroyed) : Widget(Rect(0, 0, 1, 1)), destroyed(destroyed) {}
    ~CountedWidget() override { *destroyed = true; }
    // refs is the base class's count; writing it directly reaches states retain and release
    // cannot, such as zero while alive.
    void setCount(int n) { refs = n; }
    bool* destroyed;
};

}  // namespace

TEST(WidgetHitTest, AllFourCornersAreInside)
{
    Widget w(Rect(10, 20, 30, 40));
    const struct {
        Point p;
        bool inside;
    } cases[] = {
        {{10, 20}, true}, {{30, 20}, true}, {{10, 40}, true}, {{30, 40}, true},
        {{9, 20}, false}, {{31, 40}, false}, {{30, 41}, false}, {{20, 19}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, w.contains(c.p)) << c.p.x << "," << c.p.y;
}

TEST(WidgetHitTest, RectanglesSharingOnlyAnEdgeOverlap)
{
    Widget w(Rect(10, 10, 20, 20));
    EXPECT_TRUE(w.overlaps(Rect(20, 0, 30, 10)));   // corner to corner
    EXPECT_TRUE(w.overlaps(Rect(0, 12, 10, 14)));   // left edge
    EXPECT_FALSE(w.overlaps(Rect(21, 10, 30, 20)));
    EXPECT_FALSE(w.overlaps(Rect(10, 0, 20, 9)));
}

TEST(WidgetState, SetBoundsMarksAndKeepsTheTouchArea)
{
    Widget w(Rect(0, 0, 5, 5));
    EXPECT_FALSE(w.needsRepaint());
    w.setBounds(Rect(1, 2, 3, 4));
    EXPECT_TRUE(w.needsRepaint());
    EXPECT_EQ(3, w.getBounds().right);
    Rect touch;
    // touchArea fills the rectangle passed in and returns that same object; its right of 5 is the
    // bounds from construction, not the new 3.
    EXPECT_EQ(&touch, &w.touchArea(touch));
    EXPECT_EQ(5, touch.right);
    EXPECT_EQ(0, touch.left);
}

TEST(WidgetState, NewWidgetHasNoEditorAndTheDefaults)
{
    Widget w(Rect(0, 0, 5, 5));
    EXPECT_EQ(nullptr, w.editor());
    EXPECT_EQ(1, w.refCount());
    EXPECT_TRUE(w.acceptsMouse());
    EXPECT_FALSE(w.seeThrough());
    EXPECT_EQ(nullptr, w.editBox());
    Frame frame(Rect(0, 0, 10, 10), nullptr, nullptr);
    frame.addChild(new Widget(Rect(0, 0, 1, 1)));
    EXPECT_EQ(nullptr, frame.childAt(0)->editor()) << "a frame without editor";
}

TEST(WidgetRefs, LastReleaseDestroysAndReleaseAtZeroDoesNothing)
{
    bool destroyed = false;
    CountedWidget* w = new CountedWidget(&destroyed);
    w->retain();
    w->release();
    EXPECT_FALSE(destroyed);
    // At zero a release leaves the count at zero and the widget alive.
    w->setCount(0);
    w->release();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(0, w->refCount());
    w->setCount(1);
    w->release();
    EXPECT_TRUE(destroyed);
}

TEST(WidgetMouse, WidgetThatTakesNoMouseIsStillPainted)
{
    Frame frame(Rect(0, 0, 50, 50), nullptr, nullptr);
    RecordingWidget* w = new RecordingWidget(Rect(0, 0, 20, 20));
    w->setAcceptsMouse(false);
    w->dropAnswer = true;
    frame.addChild(w);
    frame.onButtonDown(nullptr, Point(5, 5));
    EXPECT_FALSE(frame.acceptDrop(nullptr, 0, DropFiles, Point(5, 5)));
    EXPECT_EQ(0, w->presses);
    EXPECT_EQ(0, w->drops);
    frame.paint(nullptr);
    // paint and paintArea each reach the widget's paint once, hence two paints.
    frame.paintArea(nullptr, Rect(0, 0, 50, 50));
    EXPECT_EQ(2, w->paints);
}
