/*
 * Drives a Frame through a real Win32 child window and checks what the window layer does with it:
 * the per-module window class name and its shared registration, the child window's size and user
 * data, how button, paint and edit-colour messages reach the frame's children, and what happens
 * when the window or its user data goes away first. Later groups cover cursor changes, the
 * drop-target switch, idle and immediate repaints, paint order, and wheel routing under the real
 * mouse. Most tests build a TestWindow parent, hang a Frame on it, add RecordingWidget children
 * and then compare the widgets' counters and last arguments.
 */
#include "FrameWindowAccess.h"
#include "RecordingWidget.h"
#include "TestBitmaps.h"
#include "tests/support/GuiTestSupport.h"
#include "toolkit/Bitmap.h"
#include "toolkit/EditBox.h"
#include "toolkit/Frame.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

// Asks the toolkit for the frame class name of the module it is linked into. The 32-byte buffer is
// ample for the names checked below, which are six letters, eight hex digits and a terminator: 15
// bytes.
std::string className()
{
    char name[32] = {};
    win32::frameClassName(win32::moduleHandle(), name, sizeof name);
    return name;
}

// True while some frame holds the class registered. GetClassInfoA returns zero when no class by
// that name exists in the module, so tests can watch registration appear and disappear.
bool classRegistered()
{
    WNDCLASSA info;
    return GetClassInfoA(win32::moduleHandle(), className().c_str(), &info) != 0;
}

// A frame in a visible parent window, painted once so that idle repaints run.
struct WindowedFrame {
    // The frame covers the whole parent, w by h. It is heap-allocated so the destructor body can
    // delete it before the parent member is destroyed; the frame then closes its own window
    // instead of losing it in the parent's teardown.
    explicit WindowedFrame(int w = 120, int h = 90) : parent(w, h)
    {
        frame = new Frame(Rect(0, 0, w, h), parent.handle(), nullptr);
    }
    ~WindowedFrame() { delete frame; }
    // UpdateWindow sends the pending first WM_PAINT straight to the frame's window, and pumping
    // then handles whatever else is queued. Tests that need idle repaints call this first, because
    // idleRefresh paints nothing until that first paint has happened (see FrameIdle below).
    void paintOnce()
    {
        UpdateWindow(win32::windowOf(frame));
        pumpMessages();
    }
    TestWindow parent;
    Frame* frame;
};

}  // namespace

// Each case feeds a raw handle value and expects the prefix followed by the value as eight
// zero-padded lower-case hex digits. For example, 0x2A0000 becomes 002a0000, and the null handle
// still gives eight zeros.
TEST(FrameWindowClass, NameIsEightLowerCaseHexDigitsOfTheModule)
{
    const struct {
        uintptr_t handle;
        const char* name;
    } cases[] = {
        {0x2A0000, "Plugin002a0000"},       // zero-padded, lower case
        {0xABCDEF00, "Pluginabcdef00"},
        {0x0, "Plugin00000000"},
    };
    for (const auto& c : cases) {
        char name[32] = {};
        // The handles are plain integers cast to HINSTANCE; the expected names show that only
        // their numeric value shapes the result.
        win32::frameClassName(reinterpret_cast<HINSTANCE>(c.handle), name, sizeof name);
        EXPECT_STREQ(c.name, name);
    }
}

TEST(FrameWindowClass, TheModuleIsTheOneTheToolkitIsLinkedInto)
{
    // This program: its resources hold the test bitmaps, as the DLL's hold
    // the product's.
    EXPECT_EQ(GetModuleHandleA(nullptr), win32::moduleHandle());
}

// Two frames on one parent share one class. Deleting the first leaves it registered and deleting
// the second unregisters it, so registration lasts as long as any windowed frame does.
TEST(FrameWindowClass, FramesShareOneClassAndTheLastCloseUnregistersIt)
{
    TestWindow parent(100, 80);
    // Precondition: no earlier test may have left a frame holding the class, or this check fails
    // before the sharing is exercised.
    ASSERT_FALSE(classRegistered());
    Frame* first = new Frame(Rect(0, 0, 50, 40), parent.handle(), nullptr);
    Frame* second = new Frame(Rect(0, 0, 50, 40), parent.handle(), nullptr);
    ASSERT_NE(nullptr, win32::windowOf(first));
    ASSERT_NE(nullptr, win32::windowOf(second));
    char name[32];
    GetClassNameA(win32::windowOf(first), name, sizeof name);
    EXPECT_EQ(className(), name);
    EXPECT_TRUE(classRegistered());
    delete first;
    EXPECT_TRUE(classRegistered());
    delete second;
    EXPECT_FALSE(classRegistered());
}

// A frame built with a null parent has no native window. A later createNativeWindow with a null
// parent returns false, and the class stays unregistered.
TEST(FrameWindowClass, WindowlessFrameRegistersNothing)
{
    Frame frame(Rect(0, 0, 50, 40), nullptr, nullptr);
    EXPECT_EQ(nullptr, win32::windowOf(&frame));
    EXPECT_FALSE(frame.createNativeWindow(nullptr));
    EXPECT_FALSE(classRegistered());
}

// The client area equals the frame rectangle, 64 by 48, and the window is a visible child of the
// parent. GWLP_USERDATA holds the Frame pointer, which is how the message procedure finds its
// frame (see the tests that clear it).
TEST(FrameWindow, ChildWindowCoversTheFrameBounds)
{
    TestWindow parent(100, 80);
    Frame frame(Rect(0, 0, 64, 48), parent.handle(), nullptr);
    RECT r;
    GetClientRect(win32::windowOf(&frame), &r);
    EXPECT_EQ(64, r.right);
    EXPECT_EQ(48, r.bottom);
    EXPECT_EQ(parent.handle(), GetParent(win32::windowOf(&frame)));
    EXPECT_TRUE(IsWindowVisible(win32::windowOf(&frame)));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&frame),
              GetWindowLongPtrA(win32::windowOf(&frame), GWLP_USERDATA));
}

// Sends left, right and middle button-down directly. Each must return 0 and reach the widget at
// client point (12, 25), raising its press count by one per message. The canvas handed to onPress
// carries windowOrigin, which must equal the parent's client top-left in screen coordinates, since
// the frame sits at the parent's (0, 0).
TEST(FrameWindowMessages, EveryButtonPressReachesTheWidget)
{
    TestWindow parent(100, 80);
    Frame frame(Rect(0, 0, 100, 80), parent.handle(), nullptr);
    RecordingWidget* w = new RecordingWidget(Rect(10, 10, 30, 30));
    Canvas* seen = nullptr;
    Point origin;
    w->onPress = [&](Canvas* canvas, const Point&) {
        seen = canvas;
        origin = canvas->windowOrigin;
    };
    frame.addChild(w);
    const UINT messages[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    int presses = 0;
    for (UINT m : messages) {
        EXPECT_EQ(0, SendMessageA(win32::windowOf(&frame), m, 0, MAKELPARAM(12, 25)));
        EXPECT_EQ(++presses, w->presses) << "message " << m;
        EXPECT_EQ(Point(12, 25), w->lastWhere);
    }
    ASSERT_NE(nullptr, seen);
    const POINT topLeft = parent.toScreen(0, 0);
    EXPECT_EQ(Point(topLeft.x, topLeft.y), origin);
}

// The lParam 0x8001FFFF holds 0xFFFF in its low word and 0x8001 in its high word. Read as unsigned
// 16-bit halves they give x = 65535 and y = 32769; signed halves would give -1 and -32767. The
// 70000-pixel widget makes sure the unsigned point falls inside it.
TEST(FrameWindowMessages, PressPositionHalvesAreUnsigned)
{
    TestWindow parent(100, 80);
    Frame frame(Rect(0, 0, 100, 80), parent.handle(), nullptr);
    RecordingWidget* everywhere = new RecordingWidget(Rect(0, 0, 70000, 70000));
    frame.addChild(everywhere);
    SendMessageA(win32::windowOf(&frame), WM_LBUTTONDOWN, 0, static_cast<LPARAM>(0x8001FFFF));
    ASSERT_EQ(1, everywhere->presses);
    EXPECT_EQ(Point(65535, 32769), everywhere->lastWhere);
}

// Takes one mouse-button flag as its parameter, so the same real-input path runs for left, right
// and middle.
class RealPress : public ::testing::TestWithParam<int> {};

// Uses synthesised input instead of SendMessage, so the press path runs while the button is really
// held down and the handler can poll it as a control's drag loop would.
TEST_P(RealPress, ReachesTheWidgetWhicheverButtonWentDown)
{
    const int button = GetParam();
    TestWindow parent(120, 90, 300, 200);
    Frame frame(Rect(0, 0, 120, 90), parent.handle(), nullptr);
    RecordingWidget* w = new RecordingWidget(Rect(20, 20, 60, 60));
    std::atomic<int> buttonsSeen(0);
    std::atomic<bool> pressed(false);
    // Like a control's drag loop: poll the buttons until they are up.
    w->onPress = [&](Canvas* canvas, const Point&) {
        // Records the button state as the canvas reports it at the moment of the press, before the
        // loop waits for the release.
        buttonsSeen = canvas->readButtonState();
        pressed = true;
        // Returns only once the tested button reads as up, which the script's release step
        // provides after the handler has set pressed.
        while (canvas->readButtonState() & button)
            Sleep(2);
    };
    frame.addChild(w);
    // Lets the parent and frame windows finish showing before input is aimed at them.
    pumpMessages();
    const POINT at = parent.toScreen(40, 35);
    // Moves the cursor to client point (40, 35) inside the widget, holds the button until the
    // handler has flagged the press, and only then releases. The handler's poll therefore sees the
    // button down first and up afterwards.
    InputScript script([&](InputScript& s) {
        s.moveTo(at.x, at.y);
        s.pressUntil(button, [&]() { return pressed.load(); });
        s.release(button);
    });
    ASSERT_TRUE(script.runUntilDone());
    EXPECT_EQ(1, w->presses);
    EXPECT_EQ(Point(40, 35), w->lastWhere);
    // Masks to the three button bits so that other flags in the state do not matter; exactly the
    // pressed button must have been down.
    EXPECT_EQ(button, buttonsSeen & (MouseLeft | MouseMiddle | MouseRight));
}

INSTANTIATE_TEST_SUITE_P(Buttons, RealPress, ::testing::Values(MouseLeft, MouseRight, MouseMiddle));

// Validates the whole window, then invalidates only (0,0)-(10,10). The widget inside that area
// gets one area paint with exactly that rectangle, and the widget at (30,20) outside it gets none.
TEST(FrameWindowMessages, PaintCopiesOnlyTheUpdateRectangle)
{
    TestWindow parent(40, 30);
    Frame frame(Rect(0, 0, 40, 30), parent.handle(), nullptr);
    Bitmap* backdrop = new Bitmap(kTestBackdrop);
    frame.setBackdrop(backdrop);
    // The test's own reference is dropped at once, so from here on the backdrop stays alive only
    // through whatever hold setBackdrop took.
    backdrop->release();
    RecordingWidget* inside = new RecordingWidget(Rect(2, 2, 8, 8));
    RecordingWidget* outside = new RecordingWidget(Rect(30, 20, 38, 28));
    frame.addChild(inside);
    frame.addChild(outside);
    // Clears the window's pending first paint so that the next update covers the invalidated part
    // alone.
    ValidateRect(win32::windowOf(&frame), nullptr);
    RECT part = {0, 0, 10, 10};
    InvalidateRect(win32::windowOf(&frame), &part, FALSE);
    UpdateWindow(win32::windowOf(&frame));
    EXPECT_EQ(1, inside->areaPaints);
    EXPECT_EQ(0, outside->areaPaints);
    const Rect& area = inside->lastArea;
    EXPECT_EQ(0, area.left);
    EXPECT_EQ(0, area.top);
    EXPECT_EQ(10, area.right);
    EXPECT_EQ(10, area.bottom);
}

// With an empty update region, a sent WM_PAINT must return what the default procedure returns and
// paint no widget. No real paint has run, so the first-paint flag stays set and idleRefresh still
// skips the marked widget.
TEST(FrameWindowMessages, PaintWithNothingToUpdatePaintsNothing)
{
    TestWindow parent(40, 30);
    Frame frame(Rect(0, 0, 40, 30), parent.handle(), nullptr);
    RecordingWidget* w = new RecordingWidget(Rect(0, 0, 40, 30));
    frame.addChild(w);
    ValidateRect(win32::windowOf(&frame), nullptr);
    EXPECT_EQ(DefWindowProcA(win32::windowOf(&frame), WM_PAINT, 0, 0),
              SendMessageA(win32::windowOf(&frame), WM_PAINT, 0, 0));
    EXPECT_EQ(0, w->areaPaints);
    EXPECT_EQ(0, w->paints);
    w->markRepaint(true);
    frame.idleRefresh();
    EXPECT_EQ(0, w->paints) << "still waiting for the first real paint";
}

// Destroying the parent takes the frame's child window with it while the Frame object still
// exists. The frame must then report its window closed, forget its parent, and paint nothing on
// idle or direct refresh. Deleting it afterwards must still end its hold on the window class.
TEST(FrameWindowMessages, HostClosingItsWindowFirstClosesTheFrame)
{
    TestWindow* parent = new TestWindow(40, 30);
    Frame* frame = new Frame(Rect(0, 0, 40, 30), parent->handle(), nullptr);
    RecordingWidget* w = new RecordingWidget(Rect(0, 0, 20, 20));
    frame->addChild(w);
    UpdateWindow(win32::windowOf(frame));
    ASSERT_TRUE(frame->isWindowOpen());
    ASSERT_EQ(parent->handle(), frame->getParentWindow());

    delete parent;   // destroys the frame's window with it
    EXPECT_FALSE(frame->isWindowOpen());
    EXPECT_EQ(nullptr, frame->getParentWindow());
    const int paints = w->paints;
    w->markRepaint(true);
    frame->idleRefresh();
    EXPECT_EQ(paints, w->paints);
    frame->refresh(nullptr);
    EXPECT_EQ(paints, w->paints);

    delete frame;
    EXPECT_FALSE(classRegistered()) << "its use of the class ends all the same";
}

namespace {

// A child window of the frame that, while it is destroyed with the frame's
// window, reads what the frame window's user data holds by then.
LONG_PTR userDataAtChildDestroy = -1;

// On its own WM_DESTROY, which arrives while the frame's window is being torn down, it records the
// frame window's user data and sends that window a press and an edit-colour query. The starting
// value of -1 lets the test tell that the read really took place.
LRESULT CALLBACK lateChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        HWND frameWindow = GetParent(window);
        userDataAtChildDestroy = GetWindowLongPtrA(frameWindow, GWLP_USERDATA);
        SendMessageA(frameWindow, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
        SendMessageA(frameWindow, WM_CTLCOLOREDIT, 0, 0);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Registers a helper class, places one child under the frame's window and deletes the frame. The
// user data must already read 0 when the child is destroyed, so the late messages the child sends
// go to the default procedure and never reach the Frame being deleted.
TEST(FrameWindowMessages, LateMessagesAfterTheFrameLetGoGoToTheDefault)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = lateChildProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "GyreLateChild";
    RegisterClassA(&wc);
    TestWindow parent(40, 30);
    Frame* frame = new Frame(Rect(0, 0, 40, 30), parent.handle(), nullptr);
    CreateWindowExA(0, "GyreLateChild", "", WS_CHILD, 0, 0, 5, 5, win32::windowOf(frame), nullptr,
                    GetModuleHandleA(nullptr), nullptr);
    delete frame;
    EXPECT_EQ(0, userDataAtChildDestroy);
    UnregisterClassA("GyreLateChild", GetModuleHandleA(nullptr));
}

// With the user data cleared, the window procedure has no Frame to route to and the press reaches
// no widget. Putting the pointer back restores delivery, which shows that the procedure finds its
// frame through GWLP_USERDATA.
TEST(FrameWindowMessages, WindowWithoutFrameUsesTheDefaultProcedure)
{
    TestWindow parent(40, 30);
    Frame frame(Rect(0, 0, 40, 30), parent.handle(), nullptr);
    RecordingWidget* w = new RecordingWidget(Rect(0, 0, 40, 30));
    frame.addChild(w);
    SetWindowLongPtrA(win32::windowOf(&frame), GWLP_USERDATA, 0);
    SendMessageA(win32::windowOf(&frame), WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(0, w->presses);
    SetWindowLongPtrA(win32::windowOf(&frame), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&frame));
    SendMessageA(win32::windowOf(&frame), WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(1, w->presses);
}

// WM_CTLCOLOREDIT gets the default answer until the frame has a focus child whose box field is
// set. From then on, the owner's colours are written to the edit's DC and the box's brush is
// returned.
TEST(FrameWindowMessages, EditColoursComeFromTheFocusChild)
{
    struct Owner : EditBoxOwner {
        void editBoxColors(Color& text, Color& back) override
        {
            text = Color(1, 2, 3);
            back = Color(9, 9, 9);
        }
        void editBoxDone(EditBox*) override {}
    } owner;
    TestWindow parent(40, 30);
    Frame frame(Rect(0, 0, 40, 30), parent.handle(), nullptr);
    RecordingWidget* field = new RecordingWidget(Rect(0, 0, 40, 30));
    frame.addChild(field);
    EditBox* box = EditBox::open(&frame, Rect(0, 0, 30, 12), "", FontArial12, AlignLeft, &owner);
    ASSERT_NE(nullptr, box);
    HWND edit = win32::editWindowOf(box);
    HWND frameWindow = win32::windowOf(&frame);
    HDC dc = GetDC(edit);
    // The default procedure's answer for this edit and DC is the baseline that the first two
    // queries must match.
    const LRESULT plain = DefWindowProcA(frameWindow, WM_CTLCOLOREDIT,
                                         reinterpret_cast<WPARAM>(dc),
                                         reinterpret_cast<LPARAM>(edit));
    const auto ask = [&]() {
        return SendMessageA(frameWindow, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                            reinterpret_cast<LPARAM>(edit));
    };
    EXPECT_EQ(plain, ask()) << "no focus child";

    frame.setFocusChild(field);
    EXPECT_EQ(plain, ask()) << "a focus child without an edit box";

    field->box = box;
    const LRESULT brush = ask();
    EXPECT_NE(0, brush);
    EXPECT_EQ(reinterpret_cast<LRESULT>(win32::editBrushOf(box)), brush);
    EXPECT_EQ(RGB(1, 2, 3), GetTextColor(dc));
    EXPECT_EQ(RGB(9, 9, 9), GetBkColor(dc));
    // Detaches focus and the box link before closing, so the frame holds no path to the closed
    // edit box.
    frame.setFocusChild(nullptr);
    field->box = nullptr;
    ReleaseDC(edit, dc);
    box->close();
}

// Value 7 is outside the named cursor types and leaves the current cursor unchanged, whatever it
// is. CursorDefault, and also destruction of the frame, bring back the arrow that was current
// before the frame changed anything.
TEST(FrameCursor, UnknownTypeChangesNothingAndDefaultRestoresTheFirst)
{
    HCURSOR arrow = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    HCURSOR wait = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
    HCURSOR sizeAll = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZEALL));
    SetCursor(arrow);
    {
        Frame frame(Rect(0, 0, 10, 10), nullptr, nullptr);
        frame.showCursor(static_cast<CursorType>(7));
        EXPECT_EQ(arrow, GetCursor());
        frame.showCursor(CursorWait);
        EXPECT_EQ(wait, GetCursor());
        frame.showCursor(static_cast<CursorType>(7));
        EXPECT_EQ(wait, GetCursor());
        frame.showCursor(CursorMove);
        EXPECT_EQ(sizeAll, GetCursor());
        frame.showCursor(CursorDefault);
        EXPECT_EQ(arrow, GetCursor());
        frame.showCursor(CursorWait);
    }
    EXPECT_EQ(arrow, GetCursor()) << "a frame's destruction restores the cursor";
}

// On a frame without a window, turning the drop target off returns true and turning it on returns
// false.
TEST(FrameDropTarget, NothingIsRegisteredYet)
{
    Frame windowless(Rect(0, 0, 10, 10), nullptr, nullptr);
    EXPECT_TRUE(windowless.enableDropTarget(false));
    EXPECT_FALSE(windowless.enableDropTarget(true));
}

// The frame's logic where it needs its window: idle and immediate repaints,
// painting order on screen, and the wheel under the real mouse.

TEST(FrameModal, IdleRefreshRepaintsOnlyTheModalChild)
{
    // With a modal child set, idleRefresh repaints that child alone. A marked child under it is
    // not painted and keeps its mark, while a marked modal child is painted once and its mark is
    // cleared.
    WindowedFrame w;
    RecordingWidget* under = new RecordingWidget(Rect(0, 0, 50, 50));
    RecordingWidget* modal = new RecordingWidget(Rect(60, 60, 80, 80));
    w.frame->addChild(under);
    w.frame->addChild(modal);
    w.frame->setModalChild(modal);
    w.paintOnce();
    // Guards the premise: without the first paint, idleRefresh would paint nothing at all, and the
    // counts below would prove nothing about the modal rule.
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

// Children are painted in the order they were added, so the second child's colour covers the
// overlap at (20, 20). The point (5, 5) shows only the first child and (35, 35) only the second.
// repaintNow draws at once, so the capture is current.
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

// idleRefresh waits for the window's first WM_PAINT: before it, a marked child is neither painted
// nor cleared. The first paint draws the child through its area path but leaves the mark, so the
// next idleRefresh paints it once and clears it.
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

// Marking the frame itself makes anyNeedsRepaint true and makes the next idleRefresh paint every
// child exactly once, after which nothing reports a pending repaint.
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

// repaintNow(nullptr) paints every child once, marked or not, then paints the modal child a second
// time on top, and leaves all marks as they were. Passed one child, it repaints that child alone.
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
    // Delivers the first paint, so the baseline counts below are taken after it.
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
    // Clears the modal link before the frame and its children are torn down.
    w.frame->setModalChild(nullptr);
}

// The wheel goes to the topmost child under the real cursor, even one that refuses mouse presses;
// the point passed to onScroll plays no part in choosing. The child gets the cursor in window
// coordinates and a canvas with a DC, and its return value becomes onScroll's. With the cursor
// over no child, onScroll returns false and nothing scrolls, even though the passed (30, 25) lies
// inside a child.
TEST(FrameWheel, GoesToTheChildUnderTheMouseEvenWithoutMouse)
{
    WindowedFrame w;
    RecordingWidget* lower = new RecordingWidget(Rect(0, 0, 60, 60));
    RecordingWidget* upper = new RecordingWidget(Rect(20, 20, 40, 40));
    upper->setAcceptsMouse(false);
    w.frame->addChild(lower);
    w.frame->addChild(upper);
    // (30, 25) lies inside both children; upper was added later, so it is the one on top.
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
