/*
 * Tests GuiEditor against a fake host and a hand-stepped clock. recordingHost logs every request
 * and can run a hook inside one, QuietEffect wires that host in, and CountingEditor counts
 * updateContents calls and opens a Frame on demand. The fixture installs the fake clock before
 * each test and removes it afterwards. The tests cover rectangle queries, the shared knob mode,
 * wheel routing, update coalescing, re-entrant idle, the paced-idle timetable and the frame's path
 * to the host.
 */
#include "RecordingWidget.h"
#include "editor/GuiEditor.h"
#include "host/ExtendedEffect.h"
#include "host/Opcodes.h"
#include "tests/support/GuiTestSupport.h"
#include "toolkit/Frame.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct HostCall {
    int32_t code;
    int32_t index;
};

// The host: records every request and may act inside one.
std::vector<HostCall> hostCalls;
// Hook that runs inside each host request, so a test can make the host call back into the editor
// while the editor is still waiting on that request.
std::function<void(int32_t code)> duringRequest;

// Logs the code and index of every request, runs the hook if one is set, and answers 1 to
// everything.
intptr_t recordingHost(EffectRecord*, int32_t code, int32_t index, intptr_t, void*, float)
{
    hostCalls.push_back({code, index});
    if (duringRequest)
        duringRequest(code);
    return 1;
}

int hostCount(int32_t code)
{
    int n = 0;
    for (const HostCall& c : hostCalls)
        n += c.code == code;
    return n;
}

class QuietEffect : public ExtendedEffect {
public:
    // Passes recordingHost, so every request the effect or its editor makes is logged.
    QuietEffect() : ExtendedEffect(recordingHost, 1, 2) {}
    void renderAdd(float**, float**, int32_t) override {}
};

// Counts updates and opens a frame of its own, as a product editor would.
class CountingEditor : public GuiEditor {
public:
    explicit CountingEditor(ExtendedEffect* effect) : GuiEditor(effect) {}
    // Also deletes the frame on destruction. After closeWindow the pointer is null, and deleting
    // null does nothing.
    ~CountingEditor() override { closeWindow(); }

    void updateContents() override { ++updates; }
    void closeWindow() override
    {
        delete frame;
        frame = nullptr;
    }
    // Calls openWindow first, so the editor records the parent and asks for an update, then builds
    // a Frame on the same window with this editor as its owner.
    Frame* open(HWND parent, int w = 80, int h = 60)
    {
        openWindow(parent);
        frame = new Frame(Rect(0, 0, w, h), parent, this);
        return frame;
    }
    uint32_t nextTick() const { return nextIdleTick; }
    void* parent() const { return parentWindow; }
    bool updateWaiting() const { return updatePending != 0; }

    int updates = 0;
};

// A clock the test steps by hand; sleeps are counted, not slept.
uint32_t fakeNow = 0;
std::vector<uint32_t> sleeps;
uint32_t fakeTicks() { return fakeNow; }
void fakeSleep(uint32_t ms) { sleeps.push_back(ms); }

class GuiEditorTest : public ::testing::Test {
protected:
    // Resets every shared static before each test and sets the clock to 1000 before any editor
    // exists.
    void SetUp() override
    {
        hostCalls.clear();
        duringRequest = nullptr;
        sleeps.clear();
        fakeNow = 1000;
        GuiEditor::setClock(fakeTicks, fakeSleep);
        effect = new QuietEffect;
        editor = new CountingEditor(effect);   // the effect owns it
    }
    void TearDown() override
    {
        // Deleting the effect also deletes the editor it owns, and that closes the editor's frame.
        delete effect;
        GuiEditor::setClock(nullptr, nullptr);
        duringRequest = nullptr;
        // knobMode is a global that every editor shares; putting it back to 0 keeps one test's
        // setting from leaking into the next.
        knobMode = 0;
    }
    QuietEffect* effect = nullptr;
    CountingEditor* editor = nullptr;
};

}  // namespace

// queryRect returns 1 and hands out the same rectangle every time; before anything is opened it is
// empty.
TEST_F(GuiEditorTest, QueryRectHandsOutItsOwnRectangle)
{
    EditorRect* first = nullptr;
    EditorRect* second = nullptr;
    EXPECT_EQ(1, editor->queryRect(&first));
    EXPECT_EQ(1, editor->queryRect(&second));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(0, first->right);
    EXPECT_EQ(0, first->bottom);
}

// Setting the mode through one editor changes the global knobMode, which a frame opened by a
// different editor then reads.
TEST_F(GuiEditorTest, KnobModeIsSharedByEveryEditor)
{
    QuietEffect other;
    CountingEditor* second = new CountingEditor(&other);
    EXPECT_EQ(1, editor->selectKnobMode(2));
    EXPECT_EQ(2, knobMode);
    TestWindow parent(80, 60);
    Frame* frame = second->open(parent.handle());
    EXPECT_EQ(2, frame->knobMode());
    EXPECT_EQ(1, second->selectKnobMode(1));
    EXPECT_EQ(1, frame->knobMode());
}

TEST_F(GuiEditorTest, WheelOnAClosedEditorIsNotTaken)
{
    EXPECT_FALSE(editor->wheelTurned(1.0f));
}

// The parent's client origin is at screen (100, 100), so the cursor at (115, 118) becomes window
// point (15, 18), which lies inside the knob.
TEST_F(GuiEditorTest, WheelGoesToTheChildUnderTheMouse)
{
    TestWindow parent(80, 60, 100, 100);
    Frame* frame = editor->open(parent.handle());
    RecordingWidget* knob = new RecordingWidget(Rect(10, 10, 30, 30));
    frame->addChild(knob);
    SetCursorPos(115, 118);
    EXPECT_TRUE(editor->wheelTurned(3.0f));
    EXPECT_EQ(1, knob->scrolls);
    EXPECT_FLOAT_EQ(3.0f, knob->lastDistance);
    EXPECT_EQ(Point(15, 18), knob->lastWhere);
}

// openWindow accepts any pointer as the parent, returns 0, stores the pointer and leaves an update
// pending; no real window is needed.
TEST_F(GuiEditorTest, OpenAsksForAnUpdateAndKeepsTheParent)
{
    int dummy = 0;
    EXPECT_EQ(0, editor->openWindow(&dummy));
    EXPECT_EQ(&dummy, editor->parent());
    EXPECT_TRUE(editor->updateWaiting());
}

// Two parameter changes before idle yield a single updateContents call, and a second idle with
// nothing pending adds none.
TEST_F(GuiEditorTest, ParameterChangeIsOneUpdateAtTheNextIdle)
{
    editor->parameterChanged(3, 0.25f);
    editor->parameterChanged(4, 0.5f);
    EXPECT_EQ(0, editor->updates);
    editor->onIdle();
    EXPECT_EQ(1, editor->updates);
    editor->onIdle();
    EXPECT_EQ(1, editor->updates);
}

// onIdle repaints a marked widget once. redrawNow paints the widget again but does not clear its
// mark.
TEST_F(GuiEditorTest, IdleRepaintsMarkedWidgetsOfTheFrame)
{
    TestWindow parent(80, 60);
    Frame* frame = editor->open(parent.handle());
    RecordingWidget* w = new RecordingWidget(Rect(0, 0, 10, 10));
    frame->addChild(w);
    UpdateWindow(win32::windowOf(frame));
    const int paints = w->paints;
    w->markRepaint(true);
    editor->onIdle();
    EXPECT_EQ(paints + 1, w->paints);

    editor->redrawNow(nullptr);
    EXPECT_EQ(paints + 2, w->paints);
    w->markRepaint(true);
    editor->redrawNow(nullptr);
    EXPECT_TRUE(w->needsRepaint()) << "a redraw leaves the marks";
}

// The host's reply to the idle request changes a parameter and re-enters onIdle, and that nested
// call must not update. The pending update survives, and the next top-level onIdle performs it
// exactly once.
TEST_F(GuiEditorTest, IdleFromTheHostDuringPacedIdleDoesNothing)
{
    duringRequest = [this](int32_t code) {
        if (code != reqIdle)
            return;
        editor->parameterChanged(0, 1.0f);
        editor->onIdle();   // the host idles the editor inside its own idle
    };
    editor->pacedIdle();
    EXPECT_EQ(1, hostCount(reqIdle));
    EXPECT_EQ(0, editor->updates);
    EXPECT_TRUE(editor->updateWaiting());
    duringRequest = nullptr;
    editor->onIdle();
    EXPECT_EQ(1, editor->updates);
}

struct PaceCase {
    uint32_t start;    // tick of the first pass, which runs at once
    uint32_t later;    // ticks after `start` of the second call
    bool sleeps;       // the second call sleeps 4 ms first
    bool runs;         // and then does the idle work
    uint32_t next;     // nextIdleTick afterwards
};

// The rows follow one rule, with every comparison unsigned. After a pass the target is now + 100.
// A call made before the target sleeps 4 ms and adds 4 to its reading; if that reading is below
// target - 50 it returns, otherwise it runs and sets the target to the reading + 100. A call at or
// past the target runs at once. Example: a start of 1000 with later 46 reads 1050 after the sleep,
// which reaches 1100 - 50, so it runs and sets 1150.
const PaceCase kPaceCases[] = {
    {1000, 0, true, false, 1100},
    {1000, 45, true, false, 1100},   // 1049 is still below 1100 - 50
    {1000, 46, true, true, 1150},    // 1050 reaches it: run, counting the 4 ms slept
    {1000, 99, true, true, 1203},
    {1000, 100, false, true, 1200},  // due: runs without sleeping
    {1000, 5000, false, true, 6100},
    // The target wrapped past zero but the counter has not: unsigned, the
    // counter already looks late and the pass runs at once.
    {0xFFFFFFF0u, 10, false, true, 0xFFFFFFFAu + 100u},
    // Both wrapped; target minus 50 did not wrap: paced as usual.
    {0xFFFFFFF0u, 32, true, false, 0x54},
    {0xFFFFFFF0u, 80, true, true, 0x44 + 100},
    // Target minus 50 wraps back above the counter: the call only sleeps,
    // even 70 ms after the last pass.
    {0xFFFFFFBCu, 70, true, false, 0x20},
    // The run itself sets a target that wraps.
    {0xFFFFFF80u, 98, true, true, 0x4A},
};

class PacedIdle : public GuiEditorTest, public ::testing::WithParamInterface<PaceCase> {};

// The first pass at start runs without sleeping and sets the target to start + 100. For the row
// with start 0xFFFFFFBC and later 70, the target wraps to 0x20 and the counter to 0x02. The call
// sleeps and reads 0x06, and target - 50 wraps to 0xFFFFFFEE, which 0x06 is below, so nothing
// runs.
TEST_P(PacedIdle, SleepsAndRunsByTheUnsignedTickTable)
{
    const PaceCase& c = GetParam();
    fakeNow = c.start;
    QuietEffect fresh;
    CountingEditor* paced = new CountingEditor(&fresh);
    paced->pacedIdle();
    ASSERT_EQ(c.start + 100u, paced->nextTick());
    ASSERT_TRUE(sleeps.empty());
    // Drops the first pass's idle request, so the counts below see only the second pass.
    hostCalls.clear();

    // Makes work pending, so that a run shows up as exactly one updateContents call.
    paced->requestUpdate();
    fakeNow = c.start + c.later;
    paced->pacedIdle();
    EXPECT_EQ(c.sleeps ? std::vector<uint32_t>{4} : std::vector<uint32_t>{}, sleeps);
    EXPECT_EQ(c.runs ? 1 : 0, hostCount(reqIdle));
    EXPECT_EQ(c.runs ? 1 : 0, paced->updates);
    EXPECT_EQ(c.next, paced->nextTick());
}

INSTANTIATE_TEST_SUITE_P(Table, PacedIdle, ::testing::ValuesIn(kPaceCases));

// Both windows are invalidated, and one paced idle pass must dispatch exactly one of their paints,
// leaving the other still dirty.
TEST_F(GuiEditorTest, PacedIdleDispatchesOnePendingPaint)
{
    TestWindow a(30, 30, 10, 10), b(30, 30, 60, 10);
    // Delivers the windows' first paints, so only the invalidations below are pending.
    pumpMessages();
    InvalidateRect(a.handle(), nullptr, FALSE);
    InvalidateRect(b.handle(), nullptr, FALSE);
    editor->pacedIdle();
    const int stillDirty = (GetUpdateRect(a.handle(), nullptr, FALSE) ? 1 : 0) +
                           (GetUpdateRect(b.handle(), nullptr, FALSE) ? 1 : 0);
    EXPECT_EQ(1, stillDirty);
}

// Edits begun and ended on the frame reach the host as begin and end requests carrying parameter
// index 4, and ticks reads the clock installed on GuiEditor. A frame with no editor reports 0
// ticks and sends nothing to the host for edits or paced idle.
TEST_F(GuiEditorTest, FrameReachesTheHostAndTheClockThroughTheEditor)
{
    TestWindow parent(80, 60);
    Frame* frame = editor->open(parent.handle());
    frame->beginParamEdit(4);
    frame->endParamEdit(4);
    ASSERT_EQ(2u, hostCalls.size());
    EXPECT_EQ(reqBeginEdit, hostCalls[0].code);
    EXPECT_EQ(4, hostCalls[0].index);
    EXPECT_EQ(reqEndEdit, hostCalls[1].code);
    EXPECT_EQ(4, hostCalls[1].index);

    fakeNow = 123456;
    EXPECT_EQ(123456u, frame->ticks());
    Frame lonely(Rect(0, 0, 10, 10), nullptr, nullptr);
    EXPECT_EQ(0u, lonely.ticks());
    lonely.beginParamEdit(1);
    lonely.pacedIdle();
    EXPECT_EQ(2u, hostCalls.size());

    hostCalls.clear();
    frame->pacedIdle();
    EXPECT_EQ(1, hostCount(reqIdle));
}
