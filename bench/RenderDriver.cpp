// render_driver: a fixed render for callgrind. Program 4 switched to stereo,
// `blocks` blocks of 512 frames through renderReplace of the engine or, with
// "yardstick", of the loop it replaced; callgrind.sh divides the
// instructions of renderReplace by the frames.
#include "bench/YardstickEngine.h"
#include "effect/ModulatorEffect.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
intptr_t answer(EffectRecord*, int32_t, int32_t, intptr_t, void*, float) { return 0; }
}

int main(int argc, char** argv)
{
    const int blocks = argc > 1 ? std::atoi(argv[1]) : 200;
    const bool old = argc > 2 && std::strcmp(argv[2], "yardstick") == 0;
    const int32_t frames = 512;
    ModulatorEffect effect(&answer, nullptr);
    effect.changeSampleRate(44100.0f);
    effect.selectProgram(4);
    effect.applyParam(kMonoStereo, 1.0f);
    float values[kParamCount];
    for (int32_t i = 0; i < kParamCount; ++i)
        values[i] = effect.readParam(i);
    YardstickEngine yardstick(&answer, 44100.0f);
    yardstick.setValues(values);
    std::vector<float> inL(frames, 0.25f), inR(frames, -0.25f), outL(frames), outR(frames);
    float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
    double sum = 0.0;
    for (int i = 0; i < blocks; ++i) {
        if (old)
            yardstick.renderReplace(ins, outs, frames);
        else
            effect.renderReplace(ins, outs, frames);
        sum += outL[i % frames];
    }
    std::printf("%d blocks of %d frames, checksum %.6f\n", blocks, static_cast<int>(frames), sum);
    return 0;
}
