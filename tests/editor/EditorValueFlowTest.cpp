// Values between the controls, the effect and the host: host changes and
// program switches move the controls and texts without sending anything back;
// user changes reach the effect and the host's automation.
#include "tests/editor/EditorTestSupport.h"

#include "controls/BufferedFilmstripKnob.h"
#include "controls/PopupMenuControl.h"
#include "controls/TextField.h"
#include "controls/ToggleButton.h"
#include "controls/VerticalSlider.h"
#include "controls/WaveformPad.h"
#include "effect/Parameters.h"
#include "host/Opcodes.h"
#include "toolkit/Frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Gives an empty string when the slot does not hold a TextField.
std::string textOf(EditorSession& s, int slot)
{
    TextField* f = s.child<TextField>(slot);
    char text[256] = {};
    if (f)
        f->getText(text);
    return text;
}

float valueOf(EditorSession& s, int slot) { return s.child<Control>(slot)->getValue(); }

// Returns the lit button's index 0..4, or -1 when none is lit. It fails the test when a button is
// neither 0 nor 1 or when two are lit.
int litWaveButton(EditorSession& s)
{
    int lit = -1;
    for (int n = 0; n < 5; ++n) {
        float v = valueOf(s, SlotWaveFirst + n);
        EXPECT_TRUE(v == 0.0f || v == 1.0f);
        if (v == 1.0f) {
            EXPECT_EQ(-1, lit) << "two wave buttons lit";
            lit = n;
        }
    }
    return lit;
}

struct HostCase {
    int32_t index;
    float value;
    int slot;          // the control that follows
    float control;     // its value afterwards
    int fieldSlot;     // -1: no text
    const char* text;
};

// Cases run in order on one session, each starting from the state the one before left; Sync stays
// off until the last case, so speed 0.2492492 reads as 2.5Hz.
const HostCase kHostCases[] = {
    {kPitch, 0.5f, SlotPitchKnob, 0.5f, SlotPitchField, "2501Hz"},
    {kPitch, 0.0f, SlotPitchKnob, 0.0f, SlotPitchField, "1Hz"},
    {kDepth, 0.35f, SlotDepthKnob, 0.35f, SlotDepthField, "35%"},
    {kSpeed, 0.2492492f, SlotSpeedKnob, 0.2492492f, SlotSpeedField, "2.5Hz"},   // Sync off
    {kOutputLevel, 0.004f, SlotOutputSlider, 0.004f, SlotOutputField, "0%"},
    {kOutputLevel, 0.75f, SlotOutputSlider, 0.75f, SlotOutputField, "75%"},
    {kMixLevel, 1.0f, SlotMixSlider, 1.0f, SlotMixField, "100%"},
    {kEnableSpeed, 0.5f, SlotOnButton, 0.0f, -1, nullptr},   // exactly a half is off
    {kEnableSpeed, 0.51f, SlotOnButton, 1.0f, -1, nullptr},
    {kMonoStereo, 1.0f, SlotMonoButton, 0.0f, -1, nullptr},  // stereo: Mono unlit
    {kMonoStereo, 0.5f, SlotMonoButton, 1.0f, -1, nullptr},  // a half is mono
    {kSync, 0.9f, SlotSyncButton, 1.0f, -1, nullptr},
};

TEST(EditorFromHost, ParameterChangesMoveControlsAndTexts)
{
    EditorSession s;
    s.setParam(kSync, 0.0f);
    s.open();
    for (const HostCase& c : kHostCases) {
        SCOPED_TRACE("index " + std::to_string(c.index) + " value " + std::to_string(c.value));
        // Checked at once with no idle: a change set on the UI thread reaches the controls
        // directly, unlike a change from another thread.
        s.setParam(c.index, c.value);
        EXPECT_FLOAT_EQ(c.control, valueOf(s, c.slot));
        if (c.fieldSlot >= 0) {
            EXPECT_EQ(c.text, textOf(s, c.fieldSlot));
        }
    }
    // Nothing the host set came back to it as automation.
    EXPECT_EQ(0, s.host.count(reqAutomate));
}

TEST(EditorFromHost, WaveFormLightsOneButton)
{
    EditorSession s;
    s.open();
    const struct {
        float value;
        int lit;
    } cases[] = {{0.0f, 0}, {0.24f, 0}, {0.3f, 1}, {0.5f, 2}, {0.75f, 3}, {1.0f, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        s.setParam(kWaveForm, c.value);
        EXPECT_EQ(c.lit, litWaveButton(s));
    }
}

TEST(EditorFromHost, SyncRewritesTheSpeedText)
{
    EditorSession s;
    s.setParam(kSync, 0.0f);
    s.setParam(kSpeed, 0.5f);
    s.open();
    // The same speed 0.5 reads 5.0Hz with Sync off and 1/8 T with Sync on; switching Sync rewrites
    // the text with no change of speed.
    EXPECT_EQ("5.0Hz", textOf(s, SlotSpeedField));
    s.setParam(kSync, 1.0f);
    EXPECT_EQ("1/8 T", textOf(s, SlotSpeedField));
    // The menu's check follows: index 9 of the 18 note values.
    EXPECT_EQ(9, s.editor->noteMenuControl()->getCurrent(nullptr, false));
    s.setParam(kSpeed, 8.0f / 17.0f);
    EXPECT_EQ("1/4 T", textOf(s, SlotSpeedField));
    EXPECT_EQ(8, s.editor->noteMenuControl()->getCurrent(nullptr, false));
    s.setParam(kSync, 0.0f);
    // 8/17 ≈ 0.4706 reads 4.7Hz once Sync is off.
    EXPECT_EQ("4.7Hz", textOf(s, SlotSpeedField));
}

TEST(EditorFromHost, InputLevelHasNoControl)
{
    EditorSession s;
    s.open();
    // Lets pending work settle before the values are recorded, so only the input-level change
    // could move a control.
    s.idle();
    std::vector<float> before;
    for (int i = 0; i < kFixedChildCount; ++i)
        before.push_back(valueOf(s, i));
    s.setParam(kInputLevel, 0.123f);
    for (int i = 0; i < kFixedChildCount; ++i)
        EXPECT_EQ(before[i], valueOf(s, i)) << i;
}

TEST(EditorFromHost, ProgramSwitchSetsEveryControl)
{
    EditorSession s;
    s.open();
    // Cleared so the count below covers only what the program switch sent.
    s.host.clearCalls();
    s.dispatch(opSetProgram, 0, 7);   // "Beat Add"
    EXPECT_FLOAT_EQ(0.25f, valueOf(s, SlotPitchKnob));
    EXPECT_FLOAT_EQ(0.39f, valueOf(s, SlotDepthKnob));
    EXPECT_EQ(1, litWaveButton(s));
    EXPECT_FLOAT_EQ(1.0f, valueOf(s, SlotSyncButton));
    EXPECT_FLOAT_EQ(0.8f, valueOf(s, SlotSpeedKnob));
    EXPECT_EQ("1/4 D", textOf(s, SlotSpeedField));   // 0.8 * 17 + 0.5 = 14.1
    EXPECT_FLOAT_EQ(0.46f, valueOf(s, SlotMixSlider));
    EXPECT_EQ("46%", textOf(s, SlotMixField));
    EXPECT_FLOAT_EQ(0.0f, valueOf(s, SlotMonoButton));
    // The program turns Sync on, which adds the note menu; switching to program 0 removes it
    // again.
    EXPECT_TRUE(s.frame()->hasChild(s.editor->noteMenuControl()));
    EXPECT_EQ(0, s.host.count(reqAutomate));

    s.dispatch(opSetProgram, 0, 0);   // "Default": Sync off again
    EXPECT_FALSE(s.frame()->hasChild(s.editor->noteMenuControl()));
    EXPECT_EQ("2501Hz", textOf(s, SlotPitchField));
    EXPECT_EQ("10%", textOf(s, SlotDepthField));
    EXPECT_EQ("0.0Hz", textOf(s, SlotSpeedField));
    EXPECT_EQ(0, litWaveButton(s));
    EXPECT_EQ(0, s.host.count(reqAutomate));
}

// A user change: the control takes a value as the user's action would leave
// it, then tells its listener.
void userSets(EditorSession& s, Control* c, float v)
{
    c->setValue(v);
    s.editor->onValueChange(nullptr, c);
}

// Sets the text and then notifies, as ending an edit would; the editor parses the text and writes
// it back in its own format.
void userTypes(EditorSession& s, int slot, const char* text)
{
    TextField* f = s.child<TextField>(slot);
    f->setText(text);
    s.editor->onValueChange(nullptr, f);
}

struct Automation {
    int32_t index;
    float value;
};

// Clears the host's log after reading, so each call sees only the requests made since the previous
// one.
std::vector<Automation> automation(EditorSession& s)
{
    std::vector<Automation> out;
    for (const RequestCall& call : requestsOf(s.host, reqAutomate))
        out.push_back({call.index, call.opt});
    s.host.clearCalls();
    return out;
}

// Also checks the effect's stored value, so the change reached both the host and the effect.
void expectOneAutomation(EditorSession& s, int32_t index, float value)
{
    std::vector<Automation> sent = automation(s);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(index, sent[0].index);
    EXPECT_FLOAT_EQ(value, sent[0].value);
    EXPECT_FLOAT_EQ(value, s.param(index));
}

TEST(EditorToHost, ControlsSendTheirParameter)
{
    EditorSession s;
    s.open();
    s.host.clearCalls();
    const struct {
        int slot;
        float value;
        int32_t index;
        float sent;
    } cases[] = {
        {SlotPitchKnob, 0.5f, kPitch, 0.5f},
        {SlotDepthKnob, 0.3f, kDepth, 0.3f},
        {SlotSpeedKnob, 0.7f, kSpeed, 0.7f},
        {SlotOutputSlider, 0.6f, kOutputLevel, 0.6f},
        {SlotMixSlider, 0.2f, kMixLevel, 0.2f},
        {SlotOnButton, 0.0f, kEnableSpeed, 0.0f},
        {SlotMonoButton, 1.0f, kMonoStereo, 0.0f},   // lit Mono means 0
        {SlotMonoButton, 0.0f, kMonoStereo, 1.0f},
        {SlotSyncButton, 1.0f, kSync, 1.0f},
        {SlotWaveFirst + 3, 1.0f, kWaveForm, 0.75f},
    };
    // Wave button 3 sends 3 × 0.25 = 0.75. The Mono cases send the inverse of the button's value.
    for (const auto& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        userSets(s, s.child<Control>(c.slot), c.value);
        expectOneAutomation(s, c.index, c.sent);
    }
    EXPECT_EQ("2501Hz", textOf(s, SlotPitchField));   // the field follows the knob
    EXPECT_EQ("30%", textOf(s, SlotDepthField));
    EXPECT_EQ(3, litWaveButton(s));                    // the group follows the button
}

TEST(EditorToHost, LitWaveButtonClickedStaysLitAndSendsNothing)
{
    EditorSession s;
    s.setParam(kWaveForm, 0.25f);
    s.open();
    s.host.clearCalls();
    // Button 1 is lit by the waveform value of 0.25 set before open.
    ToggleButton* square = s.child<ToggleButton>(SlotWaveFirst + 1);
    userSets(s, square, 0.0f);   // a click turns a lit button off
    // The editor turns the button back on, so one wave button always stays lit and the stored
    // waveform is unchanged.
    EXPECT_EQ(1.0f, square->getValue());
    EXPECT_EQ(1, litWaveButton(s));
    EXPECT_EQ(0, s.host.count(reqAutomate));
    EXPECT_FLOAT_EQ(0.25f, s.param(kWaveForm));
}

TEST(EditorToHost, TypedTextsAreParsedAndRewritten)
{
    EditorSession s;
    s.setParam(kSync, 0.0f);
    s.open();
    s.host.clearCalls();
    const struct {
        int slot;
        const char* typed;
        int32_t index;
        float sent;
        const char* shown;
    } cases[] = {
        {SlotDepthField, "50", kDepth, 0.5f, "50%"},
        {SlotDepthField, "50%", kDepth, 0.5f, "50%"},
        {SlotDepthField, "150", kDepth, 1.0f, "100%"},
        {SlotDepthField, "-3", kDepth, 0.0f, "0%"},
        {SlotDepthField, "lots", kDepth, 0.0f, "0%"},
        {SlotPitchField, "2501Hz", kPitch, 2500.0f * 0.00020004001f, "2501Hz"},
        {SlotSpeedField, "2,5Hz", kSpeed, (2.5f - 0.01f) * 0.1001001f, "2.5Hz"},
        {SlotOutputField, "12,5", kOutputLevel, 0.125f, "13%"},
        {SlotMixField, "80%", kMixLevel, 0.8f, "80%"},
    };
    // Depth clamps to 0..100 and non-numbers read as 0. A comma counts as a decimal point, so
    // "12,5" gives 0.125, shown rounded as 13%. Speed 2.5Hz is sent as (2.5 − 0.01) × 0.1001001 ≈
    // 0.2492.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        userTypes(s, c.slot, c.typed);
        expectOneAutomation(s, c.index, c.sent);
        EXPECT_EQ(c.shown, textOf(s, c.slot));
    }
}

TEST(EditorToHost, SpeedFieldTakesNoteNamesWhileSyncIsOn)
{
    EditorSession s;
    s.setParam(kSync, 1.0f);
    s.open();
    s.host.clearCalls();
    userTypes(s, SlotSpeedField, "1/4 T");
    // 1/4 T is note 8, sent as 8 × 0.05882353 ≈ 0.4706.
    expectOneAutomation(s, kSpeed, 8 * 0.05882353f);
    EXPECT_EQ("1/4 T", textOf(s, SlotSpeedField));
    userTypes(s, SlotSpeedField, "1/4 t");   // names compare case-sensitively
    // A name that matches no note gives 0, the first note, shown as 1/1.
    expectOneAutomation(s, kSpeed, 0.0f);
    EXPECT_EQ("1/1", textOf(s, SlotSpeedField));
}

TEST(EditorToHost, NoteMenuChoiceSendsItsNoteValue)
{
    EditorSession s;
    s.setParam(kSync, 1.0f);
    s.open();
    s.host.clearCalls();
    PopupMenuControl* menu = s.editor->noteMenuControl();
    // "1/1 T" is raw entry 7, the seventh note value: the separator is not counted.
    menu->setValue(7.0f);
    s.editor->onValueChange(nullptr, menu);
    // The seventh note value has index 6 and is sent as 6 × 0.05882353.
    expectOneAutomation(s, kSpeed, 6 * 0.05882353f);
    EXPECT_EQ("1/1 T", textOf(s, SlotSpeedField));
}

TEST(EditorToHost, PadSendsDepthThenPitch)
{
    EditorSession s;
    s.open();
    s.host.clearCalls();
    WaveformPad* pad = s.editor->wavePadControl();
    pad->setPadX(0.25f);
    pad->setPadY(0.8f);
    // The pad's Y becomes depth and its X pitch; depth is sent first, and both knobs and the curve
    // scale follow.
    s.editor->onValueChange(nullptr, pad);
    std::vector<Automation> sent = automation(s);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(kDepth, sent[0].index);
    EXPECT_FLOAT_EQ(0.8f, sent[0].value);
    EXPECT_EQ(kPitch, sent[1].index);
    EXPECT_FLOAT_EQ(0.25f, sent[1].value);
    EXPECT_FLOAT_EQ(0.8f, pad->getCurveScale());
    EXPECT_FLOAT_EQ(0.8f, valueOf(s, SlotDepthKnob));
    EXPECT_FLOAT_EQ(0.25f, valueOf(s, SlotPitchKnob));
}

TEST(EditorToHost, TagsWithoutAParameterSendNothing)
{
    EditorSession s;
    s.open();
    s.host.clearCalls();
    Control* credits = s.child<Control>(SlotCredits);
    // Credits carries a tag with no parameter, so notifying for it must not automate anything.
    s.editor->onValueChange(nullptr, credits);
    EXPECT_EQ(0, s.host.count(reqAutomate));
}

// The preview: curve 0 is the shape (flat while the oscillator is off),
// curve 1 the shape times the rectified sine stepped at the pitch's rate.
TEST(EditorPreview, CurvesFollowShapeOscillatorAndPitch)
{
    EditorSession s;
    s.setParam(kPitch, 0.0f);
    s.open();
    float storage[kPreviewShapeCount][kPreviewLength];
    float* tables[kPreviewShapeCount];
    for (int i = 0; i < kPreviewShapeCount; ++i)
        tables[i] = storage[i];
    // Fills the five shape tables that computePreview reads to build the expected curves.
    fillPreviewTables(tables);
    const float* const readOnly[kPreviewShapeCount] = {storage[0], storage[1], storage[2],
                                                        storage[3], storage[4]};
    WaveformPad* pad = s.editor->wavePadControl();
    // k is half the pad's height less one; each curve point is expected at −k times the computed
    // value.
    const float k = static_cast<float>(pad->getBounds().height() / 2 - 1);

    for (float on : {0.0f, 1.0f}) {
        for (int n = 0; n < 5; ++n) {
            for (float pitch : {0.0f, 0.5f}) {
                SCOPED_TRACE("on " + std::to_string(on) + " shape " + std::to_string(n) +
                             " pitch " + std::to_string(pitch));
                s.setParam(kEnableSpeed, on);
                s.setParam(kWaveForm, n * 0.25f);
                s.setParam(kPitch, pitch);
                float shape[kPreviewLength];
                float envelope[kPreviewLength];
                computePreview(readOnly, n * 0.25f, on > 0.5f, pitch, shape, envelope);
                // The last point of each curve is not compared.
                for (int i = 0; i + 1 < kPreviewLength; ++i) {
                    ASSERT_FLOAT_EQ(-(k * shape[i]), pad->curvePoint(0, i)) << i;
                    ASSERT_FLOAT_EQ(-(k * envelope[i]), pad->curvePoint(1, i)) << i;
                }
                if (on == 0.0f) {
                    EXPECT_EQ(0.0f, pad->curvePoint(0, 90));   // a flat line while off
                }
            }
        }
    }
    // With the oscillator off and pitch 0, curve 1 is the rectified sine.
    s.setParam(kEnableSpeed, 0.0f);
    s.setParam(kPitch, 0.0f);
    // With the oscillator off and pitch 0, point 46 of curve 1 is at −k, the rectified sine's full
    // height.
    EXPECT_FLOAT_EQ(-k, pad->curvePoint(1, 46));
}

} // namespace
