// NaiveModulator: the yardstick for the engine's benchmarks. The same
// modulation with cosf per sample instead of the tables; not product code.
#pragma once

#include <cstdint>

class NaiveModulator {
public:
    NaiveModulator(float sampleRate, float pitchHz, float depth, float lfoHz, bool stereo);
    void render(float** inputs, float** outputs, int32_t frames, bool add);

private:
    float sampleRate, pitchHz, depth, lfoHz;
    float phaseLeft, phaseRight, lfoPhase, lfoValue;
};
