// The LV2 plug-in has no editor of its own: hosts draw their own controls for
// its ports. An effect without an editor answers the editor opcodes with 0.
#include "effect/ModulatorEffect.h"

EditorBase* createEditor(ModulatorEffect*) { return nullptr; }
