// The LV2 entry: the descriptor a host finds through lv2_descriptor, and the
// plain functions in it, each of which calls one operation of Lv2Adapter.
#include "lv2/Lv2Adapter.h"
#include "lv2/PortTable.h"

#include <lv2/core/lv2.h>

namespace {

// [instantiation thread]
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const* features)
{
    return Lv2Adapter::create(sampleRate, features);
}

// [audio thread]
void connectPort(LV2_Handle instance, uint32_t port, void* data)
{
    static_cast<Lv2Adapter*>(instance)->connect(port, data);
}

// [instantiation thread]
void activate(LV2_Handle instance) { static_cast<Lv2Adapter*>(instance)->activate(); }

// [audio thread]
void run(LV2_Handle instance, uint32_t frames) { static_cast<Lv2Adapter*>(instance)->run(frames); }

// [instantiation thread]
void deactivate(LV2_Handle instance) { static_cast<Lv2Adapter*>(instance)->deactivate(); }

// [instantiation thread]
void cleanup(LV2_Handle instance) { delete static_cast<Lv2Adapter*>(instance); }

// [any thread] No extensions: the ports are the whole state.
const void* extensionData(const char*) { return nullptr; }

const LV2_Descriptor kDescriptor = {
    kPluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}
