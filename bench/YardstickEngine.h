// YardstickEngine: the engine's audio loop as it stood before the serial and
// mixing passes were split, copied unchanged (per-block steps included) so
// that one benchmark run can time the old loop beside the new one, and the
// engine's tests can hold the new loop to the old one's bits. Not product
// code; only the benchmarks and effect_tests link it.
#pragma once

#include "effect/Parameters.h"
#include "effect/WaveTables.h"
#include "host/EffectRecord.h"

#include <atomic>
#include <cstdint>

class YardstickEngine {
public:
    // `host` answers reqGetTime as it would for the effect.
    YardstickEngine(HostRequestFn host, float sampleRate);

    // Takes every parameter value at once, as a program switch would.
    void setValues(const float (&v)[kParamCount]);
    void renderAdd(float** inputs, float** outputs, int32_t frames);
    void renderReplace(float** inputs, float** outputs, int32_t frames);

private:
    enum class Output { Add, Replace };

    float value(int32_t index) const { return values[index]; }
    void render(float** inputs, float** outputs, int32_t frames, Output mode);
    template <Output mode>
    void runFrames(float** inputs, float** outputs, int32_t frames, float dryGain,
                   float wetGain, float carrierStep, float lfoStep);
    bool synchronise(float sr, float speed, const WaveTable& shape, float depth, float& lfoStep);
    float lfoOutput(const WaveTable& shape, float depth);

    HostRequestFn host;   // borrowed; the benchmark's answer function
    std::atomic<float> sampleRate;
    float values[kParamCount];

    float phaseLeft;
    float phaseRight;
    float lastStereo;
    float lfoPhase;
    float lfoValue;
    float antiDenormal;
    bool resyncPending;
    double lastPosition;
    std::atomic<bool> restartPending;
};
