// The entry of Gyre.so. Hosts of the plug-in's own interface look up the
// symbol "main", as they do in the DLL; C++ does not let a function carry
// that name, so the assembler label gives it to this one. Where Gyre.so is
// put together: the effect with the bitmap editor on X11.
#include "editor/ModulatorEditor.h"
#include "host/PluginMain.h"

extern "C" __attribute__((visibility("default"))) EffectRecord* exportedMain(
    HostRequestFn callback) __asm__("main");

// [UI thread] once per effect instance.
EffectRecord* exportedMain(HostRequestFn callback)
{
    return pluginMain(callback, makeModulatorEditor);
}
