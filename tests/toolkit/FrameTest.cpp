#include "RecordingWidget.h"
#include "TestBitmaps.h"
#include "tests/support/GuiTestSupport.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Frame.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The one class Frame lets look at its private state: the tests read the
// list's capacity and the paint and open flags through it.
class FrameWindowAccess {
public:
    static int capacity(Frame& f) { return f.childCapacity; }
    static bool awaitingFirstPaint(Frame& f) { return f.awaitingFirstPaint; }
};

namespace {

std::atomic<bool> failNextArrayAllocation(false);

}  // namespace

// Lets a test make the frame's next list growth fail.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (failNextArrayAllocation.exchange(false))
        return nullptr;
    return std::malloc(size ? size : 1);
}

namespace {

typedef std::vector<std::string> Log;

// A frame in a visible parent window, painted once so that idle repaints run.
struct WindowedFrame {
    explicit WindowedFrame(int w = 120, int h = 90) : parent(w, h)
    {
        frame = new Frame(Rect(0, 0, w, h), parent.handle(), nullptr);
    }
    ~WindowedFrame() { delete frame; }
    void paintOnce()
    {
        UpdateWindow(win32::windowOf(frame));
        pumpMessages();
    }
    TestWindow parent;
    Frame* frame;
};

}  // namespace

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

    EXPECT_TRUE(frame.addChild(extra)) << "a later attempt may succeed";
    EXPECT_EQ(11, frame.childCount());
    EXPECT_EQ(20, FrameWindowAccess::capacity(frame));
}

TEST(FrameChildren, RemovingANonChildChangesNothing)
{
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    RecordingWidget* a = new RecordingWidget(Rect(0, 0, 5, 5));
    frame.addChild(a);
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
    bool aGone = false, bGone = false;
    RecordingWidget* a = new RecordingWidget(Rect(0, 0, 5, 5));
    RecordingWidget* b = new RecordingWidget(Rect(0, 0, 5, 5));
    RecordingWidget* c = new RecordingWidget(Rect(0, 0, 5, 5));
    a->destroyed = &aGone;
    b->destroyed = &bGone;
    frame.addChild(a);
    frame.addChild(b);
    frame.addChild(c);

    EXPECT_TRUE(frame.removeChild(b, false));
    EXPECT_FALSE(bGone);
    EXPECT_EQ(1, b->detaches);
    EXPECT_EQ(&frame, b->getOwnerFrame()) << "left as it was";
    ASSERT_EQ(2, frame.childCount());
    EXPECT_EQ(c, frame.childAt(1));

    EXPECT_TRUE(frame.removeChild(a, true));
    EXPECT_TRUE(aGone);
    EXPECT_EQ(c, frame.childAt(0));
    b->release();
}

TEST(FrameChildren, DestroyingTheFrameReleasesChildrenAndBackdrop)
{
    bool gone = false;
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
    Frame frame(Rect(0, 0, 40, 30), nullptr, nullptr);
    frame.setBackdrop(backdrop);
    backdrop->release();   // the frame's reference is now the only one
    frame.setBackdrop(backdrop);
    ASSERT_EQ(backdrop, frame.getBackdrop());
    EXPECT_EQ(1, backdrop->refCount());
    EXPECT_EQ(40, frame.getBackdrop()->width());
}

TEST(FrameChildren, ReleasedModalOrFocusChildIsForgotten)
{
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    Log log;
    RecordingWidget* modal = new RecordingWidget(Rect(0, 0, 5, 5), &log, "m");
    RecordingWidget* focus = new RecordingWidget(Rect(0, 0, 5, 5), &log, "f");
    frame.addChild(modal);
    frame.addChild(focus);
    frame.setModalChild(modal);
    frame.setFocusChild(focus);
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
    frame.setModalChild(nullptr);
}

TEST(FrameModal, IdleRefreshRepaintsOnlyTheModalChild)
{
    WindowedFrame w;
    RecordingWidget* under = new RecordingWidget(Rect(0, 0, 50, 50));
    RecordingWidget* modal = new RecordingWidget(Rect(60, 60, 80, 80));
    w.frame->addChild(under);
    w.frame->addChild(modal);
    w.frame->setModalChild(modal);
    w.paintOnce();
    ASSERT_FALSE(FrameWindowAccess::awaitingFirstPaint(*w.frame));
    const int underPaints = under->paints, modalPaints = modal->paints;

    under->markRepaint(true);
    w.frame->idleRefresh();
    EXPECT_EQ(underPaints, under->paints);
    EXPECT_EQ(modalPaints, modal->paints) << "the modal child is not marked";
    EXPECT_TRUE(under->needsRepaint());

    modal->markRepaint(true);
    w.frame->idleRefresh();
    EXPECT_EQ(modalPaints + 1, modal->paints);
    EXPECT_FALSE(modal->needsRepaint());
    EXPECT_EQ(underPaints, under->paints);
}

TEST(FramePress, EndsTheFocusChildsEditBeforeThePress)
{
    Frame frame(Rect(0, 0, 100, 100), nullptr, nullptr);
    Log log;
    RecordingWidget* field = new RecordingWidget(Rect(0, 0, 20, 20), &log, "field");
    RecordingWidget* other = new RecordingWidget(Rect(30, 30, 40, 40), &log, "other");
    frame.addChild(field);
    frame.addChild(other);
    log.clear();
    frame.setFocusChild(field);
    EXPECT_TRUE(log.empty()) << "the new focus child is not told";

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
    frame.onButtonDown(nullptr, Point(20, 20));
    EXPECT_EQ(1, upper->presses);
    EXPECT_EQ(0, lower->presses);
    frame.onButtonDown(nullptr, Point(5, 5));
    EXPECT_EQ(1, lower->presses);

    upper->setAcceptsMouse(false);
    frame.onButtonDown(nullptr, Point(20, 20));
    EXPECT_EQ(2, lower->presses) << "a child that takes no mouse is passed over";
    EXPECT_EQ(1, upper->presses);
    frame.onButtonDown(nullptr, Point(90, 90));   // on no child: nowhere
    EXPECT_EQ(2, lower->presses);
}

TEST(FramePress, LaterChildIsPaintedOverTheEarlierOne)
{
    WindowedFrame w;
    w.frame->addChild(new RecordingWidget(Rect(0, 0, 30, 30), nullptr, "lower", ColorRed));
    w.frame->addChild(new RecordingWidget(Rect(10, 10, 40, 40), nullptr, "upper", ColorBlue));
    w.frame->repaintNow(nullptr);
    const PixelImage image = captureWindow(win32::windowOf(w.frame));
    EXPECT_EQ(0xFF0000u, image.at(5, 5));
    EXPECT_EQ(0x0000FFu, image.at(20, 20));
    EXPECT_EQ(0x0000FFu, image.at(35, 35));
}

TEST(FrameIdle, NothingIsRepaintedBeforeTheFirstWindowPaint)
{
    WindowedFrame w;
    RecordingWidget* child = new RecordingWidget(Rect(0, 0, 20, 20));
    w.frame->addChild(child);
    child->markRepaint(true);
    w.frame->idleRefresh();   // the window's first WM_PAINT is still queued
    EXPECT_EQ(0, child->paints);
    EXPECT_TRUE(child->needsRepaint());

    w.paintOnce();
    EXPECT_EQ(1, child->areaPaints);
    EXPECT_TRUE(child->needsRepaint()) << "a window paint does not clear the mark";
    const int paints = child->paints;
    w.frame->idleRefresh();
    EXPECT_EQ(paints + 1, child->paints);
    EXPECT_FALSE(child->needsRepaint());
}

TEST(FrameIdle, MarkedFrameRepaintsEverythingOnce)
{
    WindowedFrame w;
    RecordingWidget* a = new RecordingWidget(Rect(0, 0, 20, 20));
    RecordingWidget* b = new RecordingWidget(Rect(30, 0, 50, 20));
    w.frame->addChild(a);
    w.frame->addChild(b);
    w.paintOnce();
    const int aPaints = a->paints, bPaints = b->paints;
    EXPECT_FALSE(w.frame->anyNeedsRepaint());
    w.frame->markRepaint(true);
    EXPECT_TRUE(w.frame->anyNeedsRepaint());
    w.frame->idleRefresh();
    EXPECT_EQ(aPaints + 1, a->paints);
    EXPECT_EQ(bPaints + 1, b->paints);
    EXPECT_FALSE(w.frame->anyNeedsRepaint());
}

TEST(FrameIdle, RepaintNowPaintsEverythingAndLeavesTheMarks)
{
    WindowedFrame w(40, 30);
    Bitmap* backdrop = new Bitmap(kTestBackdrop);
    w.frame->setBackdrop(backdrop);
    backdrop->release();
    RecordingWidget* marked = new RecordingWidget(Rect(0, 0, 5, 5));
    RecordingWidget* clean = new RecordingWidget(Rect(6, 0, 10, 5));
    RecordingWidget* modal = new RecordingWidget(Rect(20, 20, 25, 25));
    w.frame->addChild(marked);
    w.frame->addChild(clean);
    w.frame->addChild(modal);
    w.frame->setModalChild(modal);
    marked->markRepaint(true);
    pumpMessages();
    const int markedPaints = marked->paints, cleanPaints = clean->paints,
              modalPaints = modal->paints;

    w.frame->repaintNow(nullptr);
    EXPECT_EQ(markedPaints + 1, marked->paints);
    EXPECT_EQ(cleanPaints + 1, clean->paints);
    EXPECT_EQ(modalPaints + 2, modal->paints) << "as a child and again on top";
    EXPECT_TRUE(marked->needsRepaint());
    EXPECT_FALSE(clean->needsRepaint());
    const PixelImage image = captureWindow(win32::windowOf(w.frame));
    EXPECT_EQ(0x3264C8u, image.at(30, 5)) << "backdrop, upper right quadrant";

    w.frame->repaintNow(clean);   // one child alone
    EXPECT_EQ(cleanPaints + 2, clean->paints);
    EXPECT_EQ(markedPaints + 1, marked->paints);
    w.frame->setModalChild(nullptr);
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
    EXPECT_FALSE(frame.acceptDrop(data, 8, DropText, Point(10, 10)));
    EXPECT_EQ(0, taker->drops);
    frame.setFocusChild(nullptr);

    frame.setModalChild(taker);
    EXPECT_FALSE(frame.acceptDrop(data, 8, DropText, Point(10, 10)));
    EXPECT_EQ(0, taker->drops);
    frame.setModalChild(nullptr);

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
    EXPECT_TRUE(frame.acceptDrop(nullptr, 0, DropFiles, Point(5, 5)));
    EXPECT_EQ(0, deaf->drops);
    EXPECT_EQ(1, refuser->drops);
    EXPECT_EQ(1, lower->drops);
    EXPECT_FALSE(frame.acceptDrop(nullptr, 0, DropFiles, Point(70, 70)));
}

TEST(FrameWheel, GoesToTheChildUnderTheMouseEvenWithoutMouse)
{
    WindowedFrame w;
    RecordingWidget* lower = new RecordingWidget(Rect(0, 0, 60, 60));
    RecordingWidget* upper = new RecordingWidget(Rect(20, 20, 40, 40));
    upper->setAcceptsMouse(false);
    w.frame->addChild(lower);
    w.frame->addChild(upper);
    const POINT over = w.parent.toScreen(30, 25);
    SetCursorPos(over.x, over.y);

    EXPECT_EQ(upper, w.frame->childUnderMouse());
    EXPECT_TRUE(w.frame->onScroll(nullptr, Point(0, 0), -2.5f));
    EXPECT_EQ(1, upper->scrolls);
    EXPECT_EQ(0, lower->scrolls);
    EXPECT_FLOAT_EQ(-2.5f, upper->lastDistance);
    EXPECT_EQ(Point(30, 25), upper->lastWhere) << "the mouse in window coordinates";
    EXPECT_TRUE(upper->scrollCanvasHadDc);

    upper->scrollAnswer = false;
    EXPECT_FALSE(w.frame->onScroll(nullptr, Point(0, 0), 1.0f)) << "the child's answer";

    const POINT away = w.parent.toScreen(100, 80);
    SetCursorPos(away.x, away.y);
    EXPECT_FALSE(w.frame->onScroll(nullptr, Point(30, 25), 1.0f));
    EXPECT_EQ(2, upper->scrolls);
}
