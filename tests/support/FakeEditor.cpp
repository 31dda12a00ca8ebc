#include "tests/support/FakeEditor.h"

#include "effect/ModulatorEffect.h"
#include "host/KeyRecord.h"

FakeEditor* FakeEditor::latest = nullptr;

EditorBase* createEditor(ModulatorEffect* effect) { return new FakeEditor(effect); }

FakeEditor::FakeEditor(ExtendedEffect* effect) : EditorBase(effect) { latest = this; }

FakeEditor::~FakeEditor()
{
    if (latest == this)
        latest = nullptr;
}

int32_t FakeEditor::queryRect(EditorRect** out)
{
    *out = &rect;
    return 1;
}

int32_t FakeEditor::keyPressed(KeyRecord& key)
{
    keyCharacter = key.character;
    keyVirtual = key.virtualKey;
    keyModifiers = key.modifiers;
    return -1;
}

int32_t FakeEditor::selectKnobMode(int32_t mode)
{
    lastKnobMode = mode;
    return 1;
}

bool FakeEditor::wheelTurned(float distance)
{
    wheelDistances.push_back(distance);
    return wheelAnswer;
}

void FakeEditor::parameterChanged(int32_t index, float value)
{
    changes.emplace_back(index, value);
}
