/*
 * Tests ModulatorEffect's notifications to its editor and how it is built. The fixture makes the
 * effect with a FakeEditor and clears that editor's recorded (index, value) changes before each
 * test. The tests check that a program switch reports ten values in a fixed order and that
 * applyParam reports even unknown indexes while storing nothing for them. They also check that
 * paramFromText reports nothing, and that the record's bits and the editor opcodes follow whether
 * the factory made an editor.
 */
#include "effect/ModulatorEffect.h"
#include "host/Opcodes.h"
#include "tests/support/FakeEditor.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A sequence of (index, value) pairs compared with ==, so order and count both matter.
typedef FakeEditor::Changes Changes;

class ModulatorEditorCalls : public ::testing::Test {
protected:
    // Discards changes reported while the effect was built, so each test sees only its own calls.
    void SetUp() override { editor().clearChanges(); }
    // Valid only because the fixture's factory is makeFakeEditor; other factories may leave no
    // editor.
    FakeEditor& editor() { return *static_cast<FakeEditor*>(effect.editor()); }

    // Declared before effect: members are built in declaration order, so the host exists before
    // the effect is constructed and outlives it.
    TestHost host;
    ModulatorEffect effect{&TestHost::callback, makeFakeEditor};
};

TEST_F(ModulatorEditorCalls, ProgramSwitchReportsTenValuesInTheEditorsOrder)
{
    effect.selectProgram(7);
    // Program 7's values in the order the editor receives them. The switch sends no automation
    // requests.
    const Changes expected = {
        {kSync, 1.0f},       {kEnableSpeed, 1.0f}, {kMonoStereo, 1.0f}, {kPitch, 0.25f},
        {kWaveForm, 0.25f},  {kSpeed, 0.8f},       {kDepth, 0.39f},     {kInputLevel, 1.0f},
        {kOutputLevel, 1.0f}, {kMixLevel, 0.46f},
    };
    EXPECT_EQ(editor().changes(), expected);
    EXPECT_EQ(effect.programIndex(), 7);
    EXPECT_EQ(host.count(reqAutomate), 0);
}

TEST_F(ModulatorEditorCalls, ProgramSwitchReportsEditedValues)
{
    // The edit to program 2 must survive switching to program 3 and back; element 6 is kDepth in
    // the order above.
    effect.selectProgram(2);
    effect.applyParam(kDepth, 0.3f);
    effect.selectProgram(3);
    editor().clearChanges();
    effect.selectProgram(2);
    const Changes changes = editor().changes();
    ASSERT_EQ(changes.size(), 10u);
    EXPECT_EQ(changes[6], std::make_pair(int32_t(kDepth), 0.3f));
}

TEST_F(ModulatorEditorCalls, UnknownIndexStoresNothingButReachesTheEditor)
{
    // Snapshot of every parameter, to show that indexes 12 and -1 change none of them.
    float before[kParamCount];
    for (int32_t i = 0; i < kParamCount; ++i)
        before[i] = effect.readParam(i);
    effect.applyParam(12, 0.3f);
    effect.applyParam(-1, 0.3f);
    for (int32_t i = 0; i < kParamCount; ++i)
        EXPECT_EQ(effect.readParam(i), before[i]) << "index " << i;
    // An index outside the parameters reads as 0.
    EXPECT_EQ(effect.readParam(12), 0.0f);
    const Changes expected = {{12, 0.3f}, {-1, 0.3f}};
    EXPECT_EQ(editor().changes(), expected);
}

TEST_F(ModulatorEditorCalls, StoredValueReachesTheEditorUnchanged)
{
    // A value outside 0..1 is stored and passed on without clamping.
    effect.applyParam(kOutputLevel, 1.5f);
    const Changes expected = {{kOutputLevel, 1.5f}};
    EXPECT_EQ(editor().changes(), expected);
    EXPECT_EQ(effect.readParam(kOutputLevel), 1.5f);
}

TEST_F(ModulatorEditorCalls, TypedTextTellsNoOne)
{
    // Text input is accepted, yet neither the editor nor the host is told.
    EXPECT_TRUE(effect.paramFromText(kDepth, "40"));
    EXPECT_TRUE(editor().changes().empty());
    EXPECT_EQ(host.count(reqAutomate), 0);
}

TEST(ModulatorEffectBuild, SetsItsRecordFieldsAndRestarts)
{
    ModulatorEffect effect(nullptr, makeFakeEditor);
    const EffectRecord* record = effect.record();
    EXPECT_EQ(record->inputCount, 2);
    EXPECT_EQ(record->outputCount, 2);
    EXPECT_EQ(record->effectId, fourCharCode("Qrm3"));
    EXPECT_EQ(record->attributeBits, 25);
    EXPECT_EQ(effect.programIndex(), 0);
    EXPECT_EQ(effect.effectKind(), 1);
}

// A factory that returns null covers the case where making the editor fails.
EditorBase* makeNoEditor(ModulatorEffect*) { return nullptr; }

// Gyre.lv2 and the tools make the effect with no factory; a factory may
// also fail to make one. The record then says so, and the editor opcodes
// find nobody.
TEST(ModulatorEffectBuild, TheEditorBitFollowsTheEditorTheFactoryMade)
{
    const struct {
        const char* name;
        EditorFactory factory;
        int32_t bits;
        bool editor;
    } cases[] = {
        {"an editor", makeFakeEditor, 25, true},
        {"no factory", nullptr, 24, false},
        {"a factory that makes none", makeNoEditor, 24, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModulatorEffect effect(nullptr, c.factory);
        EXPECT_EQ(effect.record()->attributeBits, c.bits);
        EXPECT_EQ(effect.editor() != nullptr, c.editor);
        EditorRect* rect = nullptr;
        // The editor opcodes answer 1 only when an editor exists.
        EXPECT_EQ(effect.handleOpcode(opEditorRect, 0, 0, &rect, 0.0f), c.editor ? 1 : 0);
        EXPECT_EQ(effect.handleOpcode(opSetKnobMode, 0, 2, nullptr, 0.0f), c.editor ? 1 : 0);
    }
}

TEST(ModulatorEffectBuild, IndexedNameWithoutBufferIsRefused)
{
    ModulatorEffect effect(nullptr, makeFakeEditor);
    // A null buffer is refused. Indexes 9 and -1 are refused too, and the buffer is left
    // untouched.
    EXPECT_FALSE(effect.indexedProgramName(0, 3, nullptr));
    char text[8] = "keep";
    EXPECT_FALSE(effect.indexedProgramName(0, 9, text));
    EXPECT_FALSE(effect.indexedProgramName(0, -1, text));
    EXPECT_STREQ(text, "keep");
}

} // namespace
