/*
 * Drives ProbeEffect and ModulatorEffect through handleOpcode and checks what each opcode reaches:
 * counters and stored fields on the probe, the calls the FakeEditor records, and the attribute
 * bits of the effect record. The first group uses a ProbeEffect with no host callback and no
 * editor, so editor opcodes must answer zero. The EditorForwarding fixture builds a
 * ModulatorEffect whose editor factory makes a FakeEditor, which it reaches back through
 * effect.editor(). The lifetime tests go through pluginMain and the record's dispatchEntry. They
 * read FakeEditor::latest, cleared before each call, to see whether an editor was built and
 * whether close destroyed it.
 */
#include "effect/ModulatorEffect.h"
#include "editor/EditorBase.h"
#include "host/Opcodes.h"
#include "host/PluginMain.h"
#include "tests/support/FakeEditor.h"
#include "tests/support/ProbeEffect.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// The index and the value a vendor-specific call must carry, in this order, for the modulator to
// pass its opt value to the editor's wheel; later tests swap or alter them to show that any other
// pair is ignored.
const int32_t kQzMW = fourCharCode("qzMW");
const int32_t kWhee = fourCharCode("Whee");

TEST(Dispatch, SetActiveRestartsForAnyNonZeroValue)
{
    struct Case { intptr_t value; int restarts; int pauses; };
    // Each case gives the value sent, then the expected restart and pause counts: every non-zero
    // value, negatives included, counts as on, and only 0 pauses.
    const Case cases[] = {{1, 1, 0}, {5, 1, 0}, {-1, 1, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ProbeEffect effect(nullptr);
        EXPECT_EQ(effect.handleOpcode(opSetActive, 0, c.value, nullptr, 0.0f), 0);
        EXPECT_EQ(effect.restarts, c.restarts);
        EXPECT_EQ(effect.pauses, c.pauses);
    }
}

TEST(Dispatch, SetProgramBelowZeroOrPastTheCountSelectsNothing)
{
    // 8 is accepted, as the case after the loop shows, while -1, 9 and 1000 must neither call the
    // select hook nor move the index from its starting 0.
    for (intptr_t value : {intptr_t(-1), intptr_t(9), intptr_t(1000)}) {
        SCOPED_TRACE(value);
        ProbeEffect effect(nullptr);
        effect.handleOpcode(opSetProgram, 0, value, nullptr, 0.0f);
        EXPECT_EQ(effect.selects, 0);
        EXPECT_EQ(effect.programIndex(), 0);
    }
    ProbeEffect effect(nullptr);
    effect.handleOpcode(opSetProgram, 0, 8, nullptr, 0.0f);
    EXPECT_EQ(effect.programIndex(), 8);
}

TEST(Dispatch, MeterAnswersTheLevelScaledToSixteenBits)
{
    struct Case { float level; intptr_t answer; };
    // The answer is the level times 32767, truncated toward zero, so 0.5 gives 16383.5 and then
    // 16383; larger levels clamp to plus or minus 32767 instead of overflowing the conversion.
    const Case cases[] = {
        {0.0f, 0},
        {0.5f, 16383},      // 16383.5 truncated
        {-0.5f, -16383},    // toward zero
        {1.0f, 32767},
        // A level the integer cannot hold stops at full scale; NaN is silence.
        {4.0f, 32767},
        {-1e30f, -32767},
        {std::numeric_limits<float>::infinity(), 32767},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ProbeEffect effect(nullptr);
        effect.meter = c.level;
        EXPECT_EQ(effect.handleOpcode(opGetMeter, 0, 0, nullptr, 0.0f), c.answer);
    }
}

TEST(Dispatch, RateBlockSizeAndBothTogetherAreStored)
{
    ProbeEffect effect(nullptr);
    // The combined opcode carries the block size in value and the rate in opt and answers 1; the
    // two separate opcodes after it then overwrite each half on its own.
    EXPECT_EQ(effect.handleOpcode(opSetBlockSizeAndRate, 0, 512, nullptr, 48000.0f), 1);
    EXPECT_EQ(effect.currentBlockSize(), 512);
    EXPECT_EQ(effect.currentSampleRate(), 48000.0f);
    effect.handleOpcode(opSetSampleRate, 0, 0, nullptr, 22050.0f);
    effect.handleOpcode(opSetBlockSize, 0, 77, nullptr, 0.0f);
    EXPECT_EQ(effect.currentSampleRate(), 22050.0f);
    EXPECT_EQ(effect.currentBlockSize(), 77);
}

TEST(Dispatch, BlobOpcodesReachTheBlobOperations)
{
    ProbeEffect effect(nullptr);
    void* data = nullptr;
    // For get-blob, ptr is where the blob pointer is to be written, so the probe records that
    // address itself; index 1 arrives as blobPreset true, and index 0 for set-blob arrives as
    // false.
    EXPECT_EQ(effect.handleOpcode(opGetBlob, 1, 0, &data, 0.0f), 0);
    EXPECT_EQ(effect.saves, 1);
    EXPECT_EQ(effect.blobData, &data);
    EXPECT_TRUE(effect.blobPreset);

    char bytes[16] = {};
    // For set-blob, value is the byte count and ptr the bytes themselves, both handed on
    // unchanged.
    EXPECT_EQ(effect.handleOpcode(opSetBlob, 0, 16, bytes, 0.0f), 0);
    EXPECT_EQ(effect.loads, 1);
    EXPECT_EQ(effect.blobData, bytes);
    EXPECT_EQ(effect.blobSize, 16);
    EXPECT_FALSE(effect.blobPreset);
}

TEST(Dispatch, EditorOpcodesWithoutEditorAnswerZero)
{
    ProbeEffect effect(nullptr);
    EditorRect sentinel{};
    EditorRect* rect = &sentinel;
    // With no editor the rect opcode leaves the caller's pointer alone, unlike
    // EditorBase::queryRect, which writes null through it.
    EXPECT_EQ(effect.handleOpcode(opEditorRect, 0, 0, &rect, 0.0f), 0);
    EXPECT_EQ(rect, &sentinel);   // untouched
    char window;
    // Each of these raw opcode numbers gets the wheel selector pair and a non-null window pointer,
    // and with no editor every one must still answer 0.
    for (int32_t opcode : {14, 15, 19, 59, 60, 61, 50}) {
        SCOPED_TRACE(opcode);
        EXPECT_EQ(effect.handleOpcode(opcode, kQzMW, kWhee, &window, 1.0f), 0);
    }
}

TEST(Dispatch, KindIsTwoWithAttribute256OnTheBase)
{
    ProbeEffect effect(nullptr);
    // The kind answer follows attribute bit 256 alone: 0 while it is clear and 2 while it is set,
    // and setting it leaves 256 as the only bit in the record.
    EXPECT_EQ(effect.handleOpcode(opGetKind, 0, 0, nullptr, 0.0f), 0);
    effect.markAttribute256(true);
    EXPECT_EQ(effect.handleOpcode(opGetKind, 0, 0, nullptr, 0.0f), 2);
    EXPECT_EQ(effect.record()->attributeBits, 256);
    effect.markAttribute256(false);
    EXPECT_EQ(effect.handleOpcode(opGetKind, 0, 0, nullptr, 0.0f), 0);
}

TEST(Dispatch, AttributeOperationsTouchOnlyTheirBit)
{
    // A pointer to the member function that sets or clears one bit, paired with the value of that
    // bit.
    struct Case { void (ExtendedEffect::*mark)(bool); int32_t bit; };
    const Case cases[] = {
        {&ExtendedEffect::markAttribute2, 2},       {&ExtendedEffect::markAttribute4, 4},
        {&ExtendedEffect::markAttribute8, 8},       {&ExtendedEffect::markAttribute16, 16},
        {&ExtendedEffect::markAttribute32, 32},     {&ExtendedEffect::markAttribute256, 256},
        {&ExtendedEffect::markAttribute512, 512},   {&ExtendedEffect::markAttribute1024, 1024},
        {&ExtendedEffect::markAttribute2048, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        ProbeEffect effect(nullptr);
        // Alternating bits show that set and clear change only one bit: bit 2 is clear in 0x5555,
        // so set gives 0x5557 and clear gives 0x5555 again; bit 4 is already set, so set leaves
        // 0x5555 and clear gives 0x5551.
        effect.record()->attributeBits = 0x5555;
        (effect.*c.mark)(true);
        EXPECT_EQ(effect.record()->attributeBits, 0x5555 | c.bit);
        (effect.*c.mark)(false);
        EXPECT_EQ(effect.record()->attributeBits, 0x5555 & ~c.bit);
    }
}

// The modulator with the test editor: what reaches the editor.

class EditorForwarding : public ::testing::Test {
protected:
    // The editor the ModulatorEffect built through makeFakeEditor, cast back so that the
    // recorder's accessors can be reached.
    FakeEditor& editor() { return *static_cast<FakeEditor*>(effect.editor()); }
    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
    {
        return effect.handleOpcode(opcode, index, value, ptr, opt);
    }

    // Declared before effect, so it is built before the effect that holds its callback and
    // destroyed after it.
    TestHost host;
    ModulatorEffect effect{&TestHost::callback, makeFakeEditor};
};

TEST_F(EditorForwarding, KeyDownHandsTheEditorAKeyRecord)
{
    // The key opcode packs index as character, value as virtual key and opt as modifiers; the
    // answer -1 is the editor's own, passed straight back.
    EXPECT_EQ(dispatch(opKeyDown, 65, 13, nullptr, 3.7f), -1);
    const FakeEditor::Key key = editor().lastKey();
    EXPECT_EQ(key.character, 65);
    EXPECT_EQ(key.virtualKey, 13);
    EXPECT_EQ(key.modifiers, 3);   // 3.7 truncated
}

TEST_F(EditorForwarding, KeyRecordKeepsLowBytesOnly)
{
    struct Case { intptr_t value; float opt; int32_t virtualKey; int32_t modifiers; };
    // Only the low byte is kept: 0x1ff gives 0xff, and 258.9 truncates to 258, whose low byte is
    // 2. An opt that no integer can hold (NaN, infinity, 1e20) gives modifiers 0 instead of an
    // undefined conversion.
    const Case cases[] = {
        {0x1ff, 258.9f, 0xff, 2},
        {-1, -1.5f, 0xff, 0xff},   // -1 truncated toward zero is -1: low byte 0xff
        {13, std::numeric_limits<float>::quiet_NaN(), 13, 0},
        {13, std::numeric_limits<float>::infinity(), 13, 0},
        {13, 1e20f, 13, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opt);
        EXPECT_EQ(dispatch(opKeyDown, 7, c.value, nullptr, c.opt), -1);
        const FakeEditor::Key key = editor().lastKey();
        EXPECT_EQ(key.character, 7);
        EXPECT_EQ(key.virtualKey, c.virtualKey);
        EXPECT_EQ(key.modifiers, c.modifiers);
    }
}

TEST_F(EditorForwarding, KeyUpAnswersTheEditorsNotTaken)
{
    EXPECT_EQ(dispatch(opKeyUp, 65, 13, nullptr, 3.7f), -1);
}

TEST_F(EditorForwarding, KnobModeAnswersTheEditorsAnswer)
{
    // The answer 1 comes from the FakeEditor; EditorBase's default would give 0.
    EXPECT_EQ(dispatch(opSetKnobMode, 0, 2, nullptr, 0.0f), 1);
    EXPECT_EQ(editor().lastKnobMode(), 2);
}

TEST_F(EditorForwarding, WheelSelectorPassesTheDistance)
{
    struct Case { bool editorAnswer; intptr_t answer; };
    // Whatever the editor answers, the opt distance reaches wheelTurned exactly once, and the
    // dispatch answers 1 or 0 after the editor's bool.
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.editorAnswer);
        // Distances pile up across dispatches, so each case starts from an empty list.
        editor().clearWheelDistances();
        editor().answerWheel(c.editorAnswer);
        EXPECT_EQ(dispatch(opVendorSpecific, kQzMW, kWhee, nullptr, 1.0f), c.answer);
        EXPECT_EQ(editor().wheelDistances(), std::vector<float>{1.0f});
    }
}

TEST_F(EditorForwarding, OtherSelectorsNeverReachTheWheel)
{
    struct Case { int32_t index; intptr_t value; };
    // One character changed in either code, the two codes swapped, and both zero: each must answer
    // 0 and never reach the wheel.
    const Case cases[] = {
        {kQzMW, fourCharCode("Whef")},
        {fourCharCode("qzMX"), kWhee},
        {kWhee, kQzMW},
        {0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dispatch(opVendorSpecific, c.index, c.value, nullptr, 1.0f), 0);
    }
    EXPECT_TRUE(editor().wheelDistances().empty());
}

TEST_F(EditorForwarding, RectOpcodeReachesTheEditor)
{
    EditorRect* rect = nullptr;
    // With an editor, the rect opcode writes the address of the editor's own rect into the
    // caller's pointer and answers 1.
    EXPECT_EQ(dispatch(opEditorRect, 0, 0, &rect, 0.0f), 1);
    EXPECT_EQ(rect, &editor().rect);
}

// main and close, seen from the editor the effect owns.

TEST(EffectLifetime, HostVersionZeroBuildsNoEffect)
{
    TestHost host;
    host.versionAnswer = 0;
    // Cleared first, so that a non-null value afterwards could only come from this call.
    FakeEditor::latest = nullptr;
    EXPECT_EQ(pluginMain(&TestHost::callback, makeFakeEditor), nullptr);
    EXPECT_EQ(FakeEditor::latest.load(), nullptr);
}

TEST(EffectLifetime, NullCallbackGetsNoEffect)
{
    FakeEditor::latest = nullptr;
    EXPECT_EQ(pluginMain(nullptr, makeFakeEditor), nullptr);
    EXPECT_EQ(FakeEditor::latest.load(), nullptr);
}

TEST(EffectLifetime, CloseDestroysTheEffectAndItsEditor)
{
    TestHost host;
    EffectRecord* record = pluginMain(&TestHost::callback, makeFakeEditor);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(FakeEditor::latest.load(), nullptr);
    // The editor's owner is the effect object the record points back to, which ties the record,
    // the effect and the editor together.
    EXPECT_EQ(FakeEditor::latest.load()->owner(), record->effectObject);
    // Close goes through the record's own entry point and answers 1; latest is null afterwards, so
    // the editor was destroyed along with the effect.
    EXPECT_EQ(record->dispatchEntry(record, opClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(FakeEditor::latest.load(), nullptr);
}

} // namespace
