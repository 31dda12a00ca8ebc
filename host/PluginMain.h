// The plug-in's one exported function: a host calls it once per effect
// instance and gets the effect's exchange record, or null.
#pragma once

#include "host/EffectRecord.h"

extern "C" EffectRecord* pluginMain(HostRequestFn callback);
