// The entry of Gyre.dll, exported as "main" by exports.def: where the DLL is
// put together, the effect with the bitmap editor.
#include "editor/ModulatorEditor.h"
#include "host/PluginMain.h"

// [UI thread] once per effect instance.
extern "C" EffectRecord* dllEntry(HostRequestFn callback)
{
    return pluginMain(callback, makeModulatorEditor);
}
