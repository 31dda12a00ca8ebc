// The body of the plug-in's one exported function, `main`: a host calls it
// once per effect instance and gets the effect's exchange record, or null.
// Each program's entry (Gyre.dll's, Gyre.so's, Gyre.lv2's adapter, a test
// host) calls it with the editor that program has, or with none.
#pragma once

#include "effect/EditorFactory.h"
#include "host/EffectRecord.h"

EffectRecord* pluginMain(HostRequestFn callback, EditorFactory makeEditor);
