/*
 * Checks the defaults EditorBase gives a subclass that overrides only updateContents. Attaching to
 * a ProbeEffect sets the editor bit and routes the editor opcodes. The rect, key, knob, wheel and
 * open hooks answer their refusal values, and idle ticks call updateContents once for each run of
 * requests.
 */
#include "editor/EditorBase.h"
#include "host/KeyRecord.h"
#include "host/Opcodes.h"
#include "tests/support/ProbeEffect.h"

#include <gtest/gtest.h>

namespace {

// Counts what the idle tick asks of it; everything else is EditorBase's own.
class CountingEditor : public EditorBase {
public:
    using EditorBase::EditorBase;

    // EditorBase
    void updateContents() override { ++updates; }

    int updates = 0;
};

class EditorBaseDefaults : public ::testing::Test {
protected:
    ProbeEffect effect{nullptr};
    // Built after effect, in declaration order, because its constructor attaches it to that
    // effect; the fixture never deletes it.
    CountingEditor* editor = new CountingEditor(&effect);   // the effect owns it
};

TEST_F(EditorBaseDefaults, AttachingSetsTheEditorBitAndRoutesTheOpcodes)
{
    EXPECT_EQ(effect.editor(), editor);
    EXPECT_EQ(effect.editorObject(), editor);
    // The editor bit is the only attribute set, so the probe starts with none.
    EXPECT_EQ(effect.record()->attributeBits, kAttrEditor);
    // opEditorRect reaches queryRect, which has no rectangle to give.
    EditorRect sentinel{};
    EditorRect* rect = &sentinel;
    EXPECT_EQ(effect.handleOpcode(opEditorRect, 0, 0, &rect, 0.0f), 0);
    // Unlike the dispatch with no editor, which leaves the pointer alone, queryRect writes null
    // through it.
    EXPECT_EQ(rect, nullptr);
}

TEST_F(EditorBaseDefaults, HasNoRectangle)
{
    EditorRect sentinel{};
    EditorRect* rect = &sentinel;
    EXPECT_EQ(editor->queryRect(&rect), 0);
    EXPECT_EQ(rect, nullptr);
    // A null pointer-to-pointer is accepted and still answers 0.
    EXPECT_EQ(editor->queryRect(nullptr), 0);
}

TEST_F(EditorBaseDefaults, TakesNoKeyAndNoKnobMode)
{
    KeyRecord key{65, 13, 3};
    EXPECT_EQ(editor->keyPressed(key), -1);
    EXPECT_EQ(editor->keyReleased(key), -1);
    EXPECT_EQ(editor->selectKnobMode(2), 0);
    EXPECT_FALSE(editor->wheelTurned(1.0f));
    EXPECT_EQ(effect.handleOpcode(opKeyDown, 65, 13, nullptr, 3.7f), -1);
    EXPECT_EQ(effect.handleOpcode(opSetKnobMode, 0, 2, nullptr, 0.0f), 0);
}

TEST_F(EditorBaseDefaults, OpenAnswersZero)
{
    char window;
    EXPECT_EQ(editor->openWindow(&window), 0);
    EXPECT_EQ(effect.handleOpcode(opEditorOpen, 0, 0, &window, 0.0f), 0);
}

TEST_F(EditorBaseDefaults, IdleUpdatesOncePerRequest)
{
    editor->onIdle();
    EXPECT_EQ(editor->updates, 0);
    editor->requestUpdate();
    editor->requestUpdate();
    // A request sets a flag instead of adding to a count: two requests before one tick give one
    // update, and a tick with nothing pending gives none.
    editor->onIdle();
    EXPECT_EQ(editor->updates, 1);
    editor->onIdle();
    EXPECT_EQ(editor->updates, 1);
    // The idle opcode is the same tick.
    editor->requestUpdate();
    EXPECT_EQ(effect.handleOpcode(opEditorIdle, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(editor->updates, 2);
}

} // namespace
