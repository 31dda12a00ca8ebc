// A host may set parameters from its audio thread while the editor is open
// on the UI thread. Only the UI thread may touch the controls, their texts and
// the frame's child list; the other thread leaves marks the next idle reads.
#include "tests/editor/EditorTestSupport.h"

#include "controls/PopupMenuControl.h"
#include "controls/TextField.h"
#include "effect/Parameters.h"
#include "host/Opcodes.h"
#include "toolkit/Frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// Reads into a zeroed buffer, so a field that writes nothing gives an empty string.
std::string textOf(EditorSession& s, int slot)
{
    char text[256] = {};
    s.child<TextField>(slot)->getText(text);
    return text;
}

// The value the control currently shows, which can differ from the effect's stored value until an
// idle.
float valueOf(EditorSession& s, int slot) { return s.child<Control>(slot)->getValue(); }

TEST(EditorThreads, ChangeFromAnotherThreadWaitsForTheNextIdle)
{
    EditorSession s;
    s.setParam(kPitch, 0.5f);
    s.setParam(kSync, 0.0f);
    s.open();
    // Cleared so that the later check shows the other thread set no update flag.
    s.editor->clearUpdateRequest();

    std::thread audio([&] {
        s.setParam(kPitch, 0.0f);
        s.setParam(kSync, 1.0f);
    });
    // Joined before any check, so both writes are complete and only the UI thread runs from here
    // on.
    audio.join();

    // Stored in the effect, but nothing on the editor moved yet.
    EXPECT_FLOAT_EQ(0.0f, s.param(kPitch));
    // The knob and text still show pitch 0.5 as 2501Hz, and Sync on has not yet added the note
    // menu.
    EXPECT_FLOAT_EQ(0.5f, valueOf(s, SlotPitchKnob));
    EXPECT_EQ("2501Hz", textOf(s, SlotPitchField));
    EXPECT_EQ(kFixedChildCount, s.frame()->childCount());
    EXPECT_FALSE(s.editor->updateRequested());

    // One idle applies both marks: pitch 0 reads as 1Hz, and Sync on adds the note menu as child
    // 21.
    s.dispatch(opEditorIdle);
    EXPECT_FLOAT_EQ(0.0f, valueOf(s, SlotPitchKnob));
    EXPECT_EQ("1Hz", textOf(s, SlotPitchField));
    EXPECT_FLOAT_EQ(1.0f, valueOf(s, SlotSyncButton));
    EXPECT_EQ(kFixedChildCount + 1, s.frame()->childCount());
}

TEST(EditorThreads, ClosedEditorIgnoresOtherThreads)
{
    EditorSession s;
    s.open();
    s.close();
    std::thread audio([&] { s.setParam(kDepth, 0.6f); });
    audio.join();
    // The idle runs with no frame. The reopened editor shows depth 0.6 as 60%, taken from the
    // effect's stored value.
    s.dispatch(opEditorIdle);
    s.open();
    EXPECT_FLOAT_EQ(0.6f, valueOf(s, SlotDepthKnob));
    EXPECT_EQ("60%", textOf(s, SlotDepthField));
}

TEST(EditorThreads, HammeringWhileIdlingEndsInLine)
{
    EditorSession s;
    s.open();
    // Lets the audio thread end early when the UI loop breaks out after a fatal failure.
    std::atomic<bool> stop(false);
    std::atomic<int> rounds(0);
    const int kRounds = 3000;
    std::thread audio([&] {
        for (int r = 0; r < kRounds && !stop; ++r) {
            // t steps through 0, 0.01 … 1.00 and starts again every 101 rounds.
            const float t = static_cast<float>(r % 101) / 100.0f;
            s.setParam(kPitch, t);
            s.setParam(kDepth, 1.0f - t);
            s.setParam(kWaveForm, static_cast<float>(r % 5) * 0.25f);
            s.setParam(kSync, (r & 1) ? 1.0f : 0.0f);   // adds and removes the menu
            s.setParam(kSpeed, t);
            s.setParam(kEnableSpeed, (r % 3) ? 1.0f : 0.0f);
            s.setParam(kOutputLevel, t);
            s.setParam(kMixLevel, t);
            s.setParam(kMonoStereo, (r & 2) ? 1.0f : 0.0f);
            rounds = r + 1;
        }
        // The final state, set last.
        s.setParam(kPitch, 0.5f);
        s.setParam(kDepth, 0.35f);
        s.setParam(kWaveForm, 0.75f);
        s.setParam(kSync, 1.0f);
        s.setParam(kSpeed, 8.0f / 17.0f);
        s.setParam(kEnableSpeed, 1.0f);
        s.setParam(kOutputLevel, 0.25f);
        s.setParam(kMixLevel, 0.5f);
        s.setParam(kMonoStereo, 0.0f);
    });
    // The UI thread idles and repaints the whole editor meanwhile.
    while (rounds < kRounds) {
        s.idle();
        s.editor->redrawNow(nullptr);
        if (testing::Test::HasFatalFailure())
            break;
    }
    stop = true;
    audio.join();

    // Runs after the join, so this idle sees the final state: waveform 0.75 lights button 3, speed
    // 8/17 with Sync on reads 1/4 T, a stereo setting of 0 lights Mono, and the note menu sits in
    // slot 20.
    s.dispatch(opEditorIdle);
    EXPECT_FLOAT_EQ(0.5f, valueOf(s, SlotPitchKnob));
    EXPECT_EQ("2501Hz", textOf(s, SlotPitchField));
    EXPECT_FLOAT_EQ(0.35f, valueOf(s, SlotDepthKnob));
    EXPECT_EQ("35%", textOf(s, SlotDepthField));
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(n == 3 ? 1.0f : 0.0f, valueOf(s, SlotWaveFirst + n)) << n;
    EXPECT_FLOAT_EQ(1.0f, valueOf(s, SlotSyncButton));
    EXPECT_FLOAT_EQ(8.0f / 17.0f, valueOf(s, SlotSpeedKnob));
    EXPECT_EQ("1/4 T", textOf(s, SlotSpeedField));
    EXPECT_FLOAT_EQ(1.0f, valueOf(s, SlotOnButton));
    EXPECT_FLOAT_EQ(0.25f, valueOf(s, SlotOutputSlider));
    EXPECT_EQ("25%", textOf(s, SlotOutputField));
    EXPECT_FLOAT_EQ(0.5f, valueOf(s, SlotMixSlider));
    EXPECT_EQ("50%", textOf(s, SlotMixField));
    EXPECT_FLOAT_EQ(1.0f, valueOf(s, SlotMonoButton));
    ASSERT_EQ(kFixedChildCount + 1, s.frame()->childCount());
    EXPECT_EQ(static_cast<Widget*>(s.editor->noteMenuControl()), s.childAt(SlotNoteMenu));
}

} // namespace
