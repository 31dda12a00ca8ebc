// ProbeEffect: the smallest concrete effect over the host-interface base
// classes, for tests of their defaults. Counts the operations whose only
// trace is that they ran; it has no editor unless a test attaches one.
#pragma once

#include "host/ExtendedEffect.h"

class ProbeEffect : public ExtendedEffect {
public:
    explicit ProbeEffect(HostRequestFn hostRequestFn, int32_t programCount = 9,
                         int32_t paramCount = 10)
        : ExtendedEffect(hostRequestFn, programCount, paramCount)
    {
    }

    // EffectBase
    void renderAdd(float**, float**, int32_t) override {}
    void selectProgram(int32_t program) override
    {
        ++selects;
        ExtendedEffect::selectProgram(program);
    }
    int32_t saveBlob(void** data, bool preset) override
    {
        ++saves;
        blobData = data;
        blobPreset = preset;
        return 0;
    }
    int32_t loadBlob(void* data, int32_t byteSize, bool preset) override
    {
        ++loads;
        blobData = data;
        blobSize = byteSize;
        blobPreset = preset;
        return 0;
    }
    float meterLevel() override { return meter; }
    void onPause() override { ++pauses; }
    void onRestart() override { ++restarts; }

    float meter = 0.0f;
    int selects = 0, saves = 0, loads = 0, pauses = 0, restarts = 0;
    void* blobData = nullptr;
    int32_t blobSize = 0;
    bool blobPreset = false;
};
