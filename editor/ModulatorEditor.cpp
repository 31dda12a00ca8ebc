#include "editor/ModulatorEditor.h"

#include "effect/ModulatorEffect.h"

EditorBase* createEditor(ModulatorEffect* effect) { return new ModulatorEditor(effect); }

ModulatorEditor::ModulatorEditor(ModulatorEffect* effect) : EditorBase(effect), rect{0, 0, 214, 308}
{
}

int32_t ModulatorEditor::queryRect(EditorRect** out)
{
    if (!out)
        return 0;
    *out = &rect;
    return 1;
}
