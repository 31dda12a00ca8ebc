// Drags onto a frame's window the way a user makes them: OLE's own drag loop
// on the UI thread, with a data object and drop source of ours, while a second
// thread moves the real mouse over the window and lets go of the button.
#include "DragFixtures.h"
#include "toolkit/Frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What the source saw of one drag.
struct DragOutcome {
    bool ran = false;                   // the input script finished in time
    HRESULT result = E_FAIL;            // DoDragDrop's answer
    DWORD effect = 0xFFFFFFFF;          // the effect DoDragDrop reported
    DWORD shown = 0xFFFFFFFF;           // the feedback over the drop point
    bool endedEarly = false;            // OLE's loop ended before the drop point
};

std::ostream& operator<<(std::ostream& out, const DragOutcome& o)
{
    return out << "script finished " << o.ran << ", result 0x" << std::hex << o.result
               << ", effect " << o.effect << ", shown " << o.shown << std::dec
               << ", ended early " << o.endedEarly;
}

// Moves the pointer at the X level. While a button is held there, the press
// has grabbed the pointer for the UI thread's connection and SetCursorPos
// from another thread cannot warp it: Windows would see the move, but the
// release would come back from X at the press position.
void movePointer(int x, int y)
{
    char command[64];
    std::snprintf(command, sizeof command, "Z:\\usr\\bin\\xdotool mousemove %d %d", x, y);
    runUnixProgram(command);
}

// A frame with one recording widget over all of it, and drags that start on
// the parent window outside the frame and end in the frame's middle.
class RealDrag : public ParentWindowTest {
protected:
    void SetUp() override
    {
        frame = new Frame(Rect(0, 0, 160, 120), window.handle(), nullptr);
        // The whole frame: Wine at times reports the cursor of a drop one or
        // two synthetic moves short of the last, which must still land here.
        recorder = new DropRecorder(Rect(0, 0, 160, 120), true);
        frame->addChild(recorder);   // the frame takes over our reference
        editing = new Widget(Rect(0, 0, 10, 10));
        frame->addChild(editing);    // and over this one
        pumpMessages();
    }
    void TearDown() override { delete frame; }

    // `expectShown`: the feedback the drop point should give.
    DragOutcome drag(IDataObject* data, bool withControl, DWORD expectShown)
    {
        DragOutcome outcome;
        TestDropSource source;
        const POINT start = window.toScreen(185, 140);
        const POINT end = window.toScreen(kDropPoint.x, kDropPoint.y);
        InputScript script([&](InputScript& s) {
            s.moveTo(start.x, start.y);
            const bool pressed = s.pressUntil(MouseLeft, []() {
                return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
            });
            if (pressed && s.waitFor([&]() { return source.dragging.load(); })) {
                if (withControl)
                    s.holdModifier("ctrl", true);
                for (int step = 1; step <= 4; ++step)
                    movePointer(start.x + (end.x - start.x) * step / 4,
                                start.y + (end.y - start.y) * step / 4);
                // OLE has asked our target about the drop point. A feedback
                // given with the cursor there may still answer for the point
                // OLE's loop read before; two more come from its later reads.
                // Wine's loop at times takes a few rounds to find the window
                // under a moved cursor, so wait for the feedback expected
                // there; a wrong one stays and fails the test at the limit.
                s.waitFor([&]() {
                    return source.ended || (source.feedbackCalls > 0 &&
                                            source.feedbackX == end.x &&
                                            source.feedbackY == end.y &&
                                            source.lastFeedback == expectShown);
                });
                const int seen = source.feedbackCalls;
                s.waitFor([&]() { return source.ended || source.feedbackCalls >= seen + 2; });
                outcome.endedEarly = source.ended;
                outcome.shown = source.lastFeedback;
            }
            s.release();
            if (withControl) {
                // OLE reads the keys for the drop when it sees the button go
                // up; a Ctrl let go before that would turn the copy into a move.
                s.waitFor([&]() { return source.ended.load(); });
                s.holdModifier("ctrl", false);
            }
        });
        // OLE's loop starts with the button down, as after a press on a source.
        if (pumpUntil([]() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; })) {
            DWORD effect = DROPEFFECT_NONE;
            outcome.result =
                DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
            outcome.effect = effect;
        }
        outcome.ran = script.runUntilDone();
        return outcome;
    }

    const Point kDropPoint{80, 60};
    Frame* frame = nullptr;
    DropRecorder* recorder = nullptr;   // borrowed; the frame holds it
    Widget* editing = nullptr;          // borrowed; stands in for a text field
};

}  // namespace

TEST_F(RealDrag, TextShowsMoveOrCopyWithControlAndArrivesAsText)
{
    struct Case { bool control; DWORD effect; };
    const Case cases[] = {{false, DROPEFFECT_MOVE}, {true, DROPEFFECT_COPY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control ? "Ctrl held" : "no key");
        recorder->offers = 0;
        TestDataObject data;
        data.offerText("dragged text", 100);
        const DragOutcome outcome = drag(&data, c.control, c.effect);
        ASSERT_TRUE(outcome.ran && !outcome.endedEarly) << outcome;
        EXPECT_EQ(c.effect, outcome.shown);
        EXPECT_EQ(DRAGDROP_S_DROP, outcome.result);
        EXPECT_EQ(c.effect, outcome.effect);
        ASSERT_EQ(1, recorder->offers);
        EXPECT_EQ(DropText, recorder->type);
        EXPECT_EQ("dragged text", recorder->text);
        EXPECT_EQ(static_cast<long>(data.lastBlockSize), recorder->size);
        // Where the cursor was when the drop arrived; the exact point is
        // left to the direct drops (see the recorder's bounds).
        EXPECT_TRUE(recorder->getBounds().contains(recorder->where.x, recorder->where.y))
            << recorder->where.x << "," << recorder->where.y;
        EXPECT_EQ(data.mediaHandedOut, data.mediaReleased);
    }
}

TEST_F(RealDrag, FileListArrivesAsNamesLeavingOutOneThatCannotBeRead)
{
    struct Case { const char* name; std::string list; std::vector<std::string> names; };
    const Case cases[] = {
        {"two names", std::string("C:\\one.txt\0C:\\two words.wav\0\0", 29),
         {"C:\\one.txt", "C:\\two words.wav"}},
        // Opens with an empty name: five counted, the first reads as nothing.
        {"five, one unreadable", std::string("\0C:\\b\0C:\\c\0C:\\d\0C:\\e\0\0", 23),
         {"C:\\b", "C:\\c", "C:\\d", "C:\\e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->offers = 0;
        TestDataObject data;
        data.offerRawFiles(c.list);
        const DragOutcome outcome = drag(&data, false, DROPEFFECT_MOVE);
        ASSERT_TRUE(outcome.ran && !outcome.endedEarly) << outcome;
        EXPECT_EQ(DROPEFFECT_MOVE, outcome.shown);
        ASSERT_EQ(1, recorder->offers);
        EXPECT_EQ(DropFiles, recorder->type);
        EXPECT_EQ(static_cast<long>(c.names.size()), recorder->size);
        EXPECT_EQ(c.names, recorder->names);
        EXPECT_EQ(1, data.mediaReleased);
    }
}

TEST_F(RealDrag, BothFormatsArriveAsText)
{
    TestDataObject data;
    data.offerFiles({"C:\\a.txt"});
    data.offerText("preferred");
    const DragOutcome outcome = drag(&data, false, DROPEFFECT_MOVE);
    ASSERT_TRUE(outcome.ran && !outcome.endedEarly) << outcome;
    ASSERT_EQ(1, recorder->offers);
    EXPECT_EQ(DropText, recorder->type);
    EXPECT_EQ("preferred", recorder->text);
    EXPECT_EQ(data.mediaHandedOut, data.mediaReleased);
}

TEST_F(RealDrag, DataWithNeitherFormatShowsNoDropAndDropsNothing)
{
    TestDataObject data;   // offers nothing we read
    const DragOutcome outcome = drag(&data, false, DROPEFFECT_NONE);
    ASSERT_TRUE(outcome.ran && !outcome.endedEarly) << outcome;
    EXPECT_EQ(DROPEFFECT_NONE, outcome.shown);
    EXPECT_EQ(DROPEFFECT_NONE, outcome.effect);
    EXPECT_EQ(0, recorder->offers);
    EXPECT_EQ(0, data.getDataCalls);
}

TEST_F(RealDrag, DropWhileEditingOrModalIsRefusedAndTheMediumReleased)
{
    struct Case { const char* name; bool focus; };
    const Case cases[] = {{"text being edited", true}, {"modal widget shown", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.focus)
            frame->setFocusChild(editing);
        else
            frame->setModalChild(editing);
        TestDataObject data;
        data.offerText("refused");
        const DragOutcome outcome = drag(&data, false, DROPEFFECT_MOVE);
        frame->setFocusChild(nullptr);
        frame->setModalChild(nullptr);
        ASSERT_TRUE(outcome.ran && !outcome.endedEarly) << outcome;
        EXPECT_EQ(DROPEFFECT_MOVE, outcome.shown) << "the widgets are asked only at the drop";
        // The source must not delete what nobody took.
        EXPECT_EQ(DROPEFFECT_NONE, outcome.effect);
        EXPECT_EQ(0, recorder->offers);
        EXPECT_EQ(1, data.mediaHandedOut);
        EXPECT_EQ(1, data.mediaReleased);
    }
}
