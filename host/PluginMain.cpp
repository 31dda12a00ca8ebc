#include "host/PluginMain.h"

#include "effect/ModulatorEffect.h"
#include "host/Opcodes.h"

#include <new>

EffectRecord* pluginMain(HostRequestFn callback, EditorFactory makeEditor)
{
    // A host without a callback cannot be asked for its version, so it gets
    // no effect rather than a call through null.
    if (!callback)
        return nullptr;
    if (callback(nullptr, reqHostVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    ModulatorEffect* effect = new (std::nothrow) ModulatorEffect(callback, makeEditor);
    return effect ? effect->record() : nullptr;
}
