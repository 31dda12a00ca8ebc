// The frame's logic without a window: its child list, the modal and focus
// children, where presses and drops go. Platform-free: it runs in the Windows
// builds and natively, where the toolkit links no window system at all.
#include "FrameWindowAccess.h"
#include "RecordingWidget.h"
#include "TestBitmaps.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Frame.h"
#include "toolkit/FrameOwner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>

namespace {

// Read and cleared by the nothrow array new below; it is atomic so that a set from the test is
// seen there.
std::atomic<bool> failNextArrayAllocation(false);

}  // namespace

// Lets a test make the frame's next list growth fail. Everything else is
// the ordinary array allocation, so its delete[] matches.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    // exchange clears the flag, so exactly one allocation fails and later ones go through.
    if (failNextArrayAllocation.exchange(false))
        return nullptr;
    try {
        // Forwards to the throwing array new and turns any throw into nullptr, as the nothrow form
        // requires.
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// Entries written by RecordingWidget and RecordingOwner.
typedef std::vector<std::string> Log;

}  // namespace

// Capacity starts at 10 and doubles to 20 when the eleventh child arrives. Each child keeps its
// place, is attached once, and keeps the single reference it was made with.
TEST(FrameChildren, EleventhChildGrowsTheListFrom10To20InOrder)
{
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    RecordingWidget* added[11];
    for (int i = 0; i < 11; ++i) {
        added[i] = new RecordingWidget(Rect(i, i, i + 5, i + 5));
        ASSERT_TRUE(frame.addChild(added[i]));
        EXPECT_EQ(i < 10 ? 10 : 20, FrameWindowAccess::capacity(frame)) << "after child " << i;
    }
    ASSERT_EQ(11, frame.childCount());
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(added[i], frame.childAt(i));
        EXPECT_EQ(&frame, added[i]->getOwnerFrame());
        EXPECT_EQ(1, added[i]->attaches);
        EXPECT_EQ(1, added[i]->refCount()) << "the frame takes over the creator's reference";
    }
    EXPECT_EQ(nullptr, frame.childAt(11));
    EXPECT_EQ(nullptr, frame.childAt(-1));
}

TEST(FrameChildren, ListThatCannotGrowKeepsEveryChild)
{
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    RecordingWidget* added[10];
    for (int i = 0; i < 10; ++i) {
        added[i] = new RecordingWidget(Rect(0, 0, 5, 5));
        frame.addChild(added[i]);
    }
    RecordingWidget* extra = new RecordingWidget(Rect(0, 0, 5, 5));
    // The next growth of the list fails. addChild returns false, leaves extra unattached, and
    // keeps the ten children.
    failNextArrayAllocation = true;
    EXPECT_FALSE(frame.addChild(extra));
    EXPECT_EQ(0, extra->attaches);
    EXPECT_EQ(nullptr, extra->getOwnerFrame());
    ASSERT_EQ(10, frame.childCount());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(added[i], frame.childAt(i));
    for (int i = 0; i < 10; ++i)
        added[i]->markRepaint(true);   // every entry still reachable and alive
    EXPECT_TRUE(frame.anyNeedsRepaint());

    // The flag was used up by the failed attempt, so this growth succeeds and the capacity goes to
    // 20.
    EXPECT_TRUE(frame.addChild(extra)) << "a later attempt may succeed";
    EXPECT_EQ(11, frame.childCount());
    EXPECT_EQ(20, FrameWindowAccess::capacity(frame));
}

TEST(FrameChildren, RemovingANonChildChangesNothing)
{
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    RecordingWidget* a = new RecordingWidget(Rect(0, 0, 5, 5));
    frame.addChild(a);
    // A stack widget never added: removing it still returns true, with no detach and no release.
    RecordingWidget stranger(Rect(0, 0, 5, 5));
    EXPECT_TRUE(frame.removeChild(&stranger, true));
    EXPECT_EQ(1, frame.childCount());
    EXPECT_EQ(a, frame.childAt(0));
    EXPECT_EQ(0, stranger.detaches);
    EXPECT_EQ(1, stranger.refCount());
}

TEST(FrameChildren, RemoveChildDetachesAndReleasesOnlyWhenAsked)
{
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    // Each flag is set when its widget is destroyed, which shows whether a release freed it.
    bool aGone = false, bGone = false;
    RecordingWidget* a = new RecordingWidget(Rect(0, 0, 5, 5));
    RecordingWidget* b = new RecordingWidget(Rect(0, 0, 5, 5));
    RecordingWidget* c = new RecordingWidget(Rect(0, 0, 5, 5));
    a->destroyed = &aGone;
    b->destroyed = &bGone;
    frame.addChild(a);
    frame.addChild(b);
    frame.addChild(c);

    // With release false, b is detached but kept alive. Its owner pointer is left in place, and
    // the test releases b at the end.
    EXPECT_TRUE(frame.removeChild(b, false));
    EXPECT_FALSE(bGone);
    EXPECT_EQ(1, b->detaches);
    EXPECT_EQ(&frame, b->getOwnerFrame()) << "left as it was";
    ASSERT_EQ(2, frame.childCount());
    EXPECT_EQ(c, frame.childAt(1));

    // With release true, a is freed, and c moves down to index 0.
    EXPECT_TRUE(frame.removeChild(a, true));
    EXPECT_TRUE(aGone);
    EXPECT_EQ(c, frame.childAt(0));
    b->release();
}

TEST(FrameChildren, DestroyingTheFrameReleasesChildrenAndBackdrop)
{
    bool gone = false;
    // new gives the backdrop one reference and the frame adds one, making 2. Destroying the frame
    // brings it back to 1.
    Bitmap* backdrop = new Bitmap(kTestBackdrop);
    {
        Frame frame(Rect(0, 0, 40, 30), nullptr, nullptr);
        RecordingWidget* w = new RecordingWidget(Rect(0, 0, 5, 5));
        w->destroyed = &gone;
        frame.addChild(w);
        frame.setBackdrop(backdrop);
        EXPECT_EQ(2, backdrop->refCount());
    }
    EXPECT_TRUE(gone);
    EXPECT_EQ(1, backdrop->refCount());
    backdrop->release();
}

TEST(FrameChildren, SettingTheSameBackdropAgainKeepsIt)
{
    Bitmap* backdrop = new Bitmap(kTestBackdrop);
    const int32_t width = backdrop->width();   // 40 where the platform loads it
    Frame frame(Rect(0, 0, 40, 30), nullptr, nullptr);
    frame.setBackdrop(backdrop);
    // Setting the pointer the frame already holds must keep the count at 1 and the bitmap loaded.
    // A release before the retain would drop the last reference here.
    backdrop->release();   // the frame's reference is now the only one
    frame.setBackdrop(backdrop);
    ASSERT_EQ(backdrop, frame.getBackdrop());
    EXPECT_EQ(1, backdrop->refCount());
    EXPECT_EQ(width, frame.getBackdrop()->width()) << "still the image as loaded";
}

TEST(FrameChildren, ReleasedModalOrFocusChildIsForgotten)
{
    Log log;   // outlives the frame, whose destruction still logs detaches
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    RecordingWidget* modal = new RecordingWidget(Rect(0, 0, 5, 5), &log, "m");
    RecordingWidget* focus = new RecordingWidget(Rect(0, 0, 5, 5), &log, "f");
    frame.addChild(modal);
    frame.addChild(focus);
    frame.setModalChild(modal);
    frame.setFocusChild(focus);
    // Removing the focus child clears focus but not the modal child. removeAllChildren then clears
    // the modal child too.
    frame.removeChild(focus, true);
    EXPECT_EQ(nullptr, frame.getFocusChild());
    EXPECT_EQ(modal, frame.getModalChild());
    frame.removeAllChildren(true);
    EXPECT_EQ(nullptr, frame.getModalChild());
    EXPECT_EQ(0, frame.childCount());
    frame.onButtonDown(nullptr, Point(1, 1));   // reaches nobody, touches nothing freed
}

TEST(FrameModal, PressOutsideTheModalChildReachesNobody)
{
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    RecordingWidget* under = new RecordingWidget(Rect(0, 0, 50, 50));
    // The modal child covers 60..80. The press at (10,10) falls inside under but outside the
    // modal, so it reaches neither.
    RecordingWidget* modal = new RecordingWidget(Rect(60, 60, 80, 80));
    frame.addChild(under);
    frame.addChild(modal);
    ASSERT_TRUE(frame.setModalChild(modal));
    frame.onButtonDown(nullptr, Point(10, 10));
    EXPECT_EQ(0, under->presses);
    EXPECT_EQ(0, modal->presses);
    frame.onButtonDown(nullptr, Point(80, 80));   // the modal's corner is inside
    EXPECT_EQ(1, modal->presses);
    EXPECT_EQ(0, under->presses);
}

TEST(FrameModal, SecondModalChildIsRefusedUntilTheFirstIsCleared)
{
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    // Neither widget is ever added as a child. setModalChild alone attaches, and clearing it
    // detaches.
    RecordingWidget a(Rect(0, 0, 5, 5)), b(Rect(0, 0, 5, 5));
    ASSERT_TRUE(frame.setModalChild(&b));
    EXPECT_EQ(1, b.attaches);
    EXPECT_FALSE(frame.setModalChild(&a));
    EXPECT_EQ(&b, frame.getModalChild());
    EXPECT_EQ(0, a.attaches);
    EXPECT_TRUE(frame.setModalChild(nullptr));
    EXPECT_EQ(1, b.detaches);
    EXPECT_TRUE(frame.setModalChild(nullptr)) << "clearing always succeeds";
    EXPECT_TRUE(frame.setModalChild(&a));
    EXPECT_EQ(&a, frame.getModalChild());
    // Cleared before the scope ends, because a and b are declared after the frame and are
    // destroyed before it.
    frame.setModalChild(nullptr);
}

TEST(FramePress, EndsTheFocusChildsEditBeforeThePress)
{
    Log log;   // outlives the frame, whose destruction still logs detaches
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    RecordingWidget* field = new RecordingWidget(Rect(0, 0, 20, 20), &log, "field");
    RecordingWidget* other = new RecordingWidget(Rect(30, 30, 40, 40), &log, "other");
    frame.addChild(field);
    frame.addChild(other);
    // Drops the entries addChild logged, so only focus and press events follow.
    log.clear();
    frame.setFocusChild(field);
    EXPECT_TRUE(log.empty()) << "the new focus child is not told";

    // The press on the focused field logs focusLost first, then the press itself, and leaves no
    // focus child.
    frame.onButtonDown(nullptr, Point(5, 5));
    EXPECT_EQ((Log{"field:focusLost", "field:press"}), log);
    EXPECT_EQ(nullptr, frame.getFocusChild());

    log.clear();
    frame.setFocusChild(field);
    frame.setFocusChild(other);
    EXPECT_EQ((Log{"field:focusLost"}), log) << "the one replaced is told";
    frame.setFocusChild(nullptr);
}

TEST(FramePress, LaterChildWinsWhereTwoOverlap)
{
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    RecordingWidget* lower = new RecordingWidget(Rect(0, 0, 30, 30));
    RecordingWidget* upper = new RecordingWidget(Rect(10, 10, 40, 40));
    frame.addChild(lower);
    frame.addChild(upper);
    // Children are searched from the last added down, so upper takes the overlap at (20,20).
    frame.onButtonDown(nullptr, Point(20, 20));
    EXPECT_EQ(1, upper->presses);
    EXPECT_EQ(0, lower->presses);
    frame.onButtonDown(nullptr, Point(5, 5));
    EXPECT_EQ(1, lower->presses);

    // Once upper takes no mouse, the press at (20,20) falls through to lower.
    upper->setAcceptsMouse(false);
    frame.onButtonDown(nullptr, Point(20, 20));
    EXPECT_EQ(2, lower->presses) << "a child that takes no mouse is passed over";
    EXPECT_EQ(1, upper->presses);
    frame.onButtonDown(nullptr, Point(90, 90));   // on no child: nowhere
    EXPECT_EQ(2, lower->presses);
}

TEST(FrameDrop, RefusedWhileATextEditOrAModalWidgetIsOpen)
{
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    RecordingWidget* taker = new RecordingWidget(Rect(0, 0, 50, 50));
    taker->dropAnswer = true;
    frame.addChild(taker);
    char text[] = "dropped";
    void* data[] = {text};

    frame.setFocusChild(taker);
    // While a focus child exists, the drop is refused before any child is asked.
    EXPECT_FALSE(frame.acceptDrop(data, 8, DropText, Point(10, 10)));
    EXPECT_EQ(0, taker->drops);
    frame.setFocusChild(nullptr);

    frame.setModalChild(taker);
    EXPECT_FALSE(frame.acceptDrop(data, 8, DropText, Point(10, 10)));
    EXPECT_EQ(0, taker->drops);
    frame.setModalChild(nullptr);

    // (50,50) is taker's bottom-right corner and counts as inside. The size is 8: "dropped" plus
    // its terminating NUL.
    EXPECT_TRUE(frame.acceptDrop(data, 8, DropText, Point(50, 50)));
    EXPECT_EQ(1, taker->drops);
    EXPECT_EQ(8, taker->lastDropSize);
    EXPECT_EQ(DropText, taker->lastDropType);
}

TEST(FrameDrop, RefusingChildDoesNotEndTheSearch)
{
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    RecordingWidget* lower = new RecordingWidget(Rect(0, 0, 50, 50));
    RecordingWidget* refuser = new RecordingWidget(Rect(0, 0, 50, 50));
    RecordingWidget* deaf = new RecordingWidget(Rect(0, 0, 50, 50));
    lower->dropAnswer = true;
    deaf->dropAnswer = true;
    deaf->setAcceptsMouse(false);
    frame.addChild(lower);
    frame.addChild(refuser);
    frame.addChild(deaf);
    // From the last child down: deaf is skipped, refuser is asked and refuses, and lower accepts.
    // At (70,70) no child lies under the point, so the drop is refused.
    EXPECT_TRUE(frame.acceptDrop(nullptr, 0, DropFiles, Point(5, 5)));
    EXPECT_EQ(0, deaf->drops);
    EXPECT_EQ(1, refuser->drops);
    EXPECT_EQ(1, lower->drops);
    EXPECT_FALSE(frame.acceptDrop(nullptr, 0, DropFiles, Point(70, 70)));
}

namespace {

// An owner that answers from fields and writes every call into a log.
class RecordingOwner : public FrameOwner {
public:
    // Answers ticks and knobMode from the public fields now and mode.
    uint32_t ticks() override { return now; }
    void pacedIdle() override { log.push_back("idle"); }
    int knobMode() override { return mode; }
    void beginParamEdit(int index) override { log.push_back("begin " + std::to_string(index)); }
    void endParamEdit(int index) override { log.push_back("end " + std::to_string(index)); }
    void pressedOnBackground(Canvas*, const Point& where) override
    {
        log.push_back("background " + std::to_string(where.x) + "," + std::to_string(where.y));
    }

    uint32_t now = 0;
    int mode = 0;
    Log log;
};

}  // namespace

TEST(FrameOwnerCalls, TheFrameAndItsWidgetsReachTheOwnerTheFrameWasGiven)
{
    RecordingOwner owner;
    Frame frame(Rect(0, 0, 100, 100), nullptr, &owner);
    // A bare Widget has no owner until it joins a frame. After that it reaches the frame's owner.
    Widget* child = new Widget(Rect(0, 0, 10, 10));
    EXPECT_EQ(nullptr, child->editor()) << "outside a frame";
    frame.addChild(child);
    EXPECT_EQ(&owner, frame.editor());
    EXPECT_EQ(&owner, child->editor());

    // A value near the top of uint32_t must come through unchanged.
    owner.now = 0xFFFFFFF0u;
    owner.mode = 2;
    EXPECT_EQ(0xFFFFFFF0u, frame.ticks());
    EXPECT_EQ(2, frame.knobMode());
    // The log order shows each call reaching the owner as soon as it is made.
    frame.beginParamEdit(4);
    frame.pacedIdle();
    frame.endParamEdit(4);
    EXPECT_EQ((Log{"begin 4", "idle", "end 4"}), owner.log);
}

TEST(FrameOwnerCalls, APressNoChildTakesGoesToTheOwner)
{
    RecordingOwner owner;
    Frame frame(Rect(0, 0, 100, 100), nullptr, &owner);
    Widget* child = new Widget(Rect(10, 10, 30, 30));
    Widget* deaf = new Widget(Rect(50, 50, 70, 70));
    deaf->setAcceptsMouse(false);
    frame.addChild(child);
    frame.addChild(deaf);
    // A press the child takes is not passed on. The presses on empty space and on the deaf child
    // reach the owner at the frame coordinates given.
    frame.onButtonDown(nullptr, Point(15, 15));   // the child's
    frame.onButtonDown(nullptr, Point(80, 5));
    frame.onButtonDown(nullptr, Point(55, 55));   // on a child that takes no press
    EXPECT_EQ((Log{"background 80,5", "background 55,55"}), owner.log);
    owner.log.clear();
    frame.setModalChild(child);
    frame.onButtonDown(nullptr, Point(80, 5));   // a modal child takes every press or none
    EXPECT_TRUE(owner.log.empty());
    frame.setModalChild(nullptr);
}

TEST(FrameOwnerCalls, WithoutAnOwnerTheWayBackAnswersZeroAndDoesNothing)
{
    // With no owner, ticks and knobMode answer 0, and the three calls return without effect.
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    EXPECT_EQ(nullptr, frame.editor());
    EXPECT_EQ(0u, frame.ticks());
    EXPECT_EQ(0, frame.knobMode());
    frame.beginParamEdit(1);
    frame.pacedIdle();
    frame.endParamEdit(1);
}
