// Time per stereo frame of the two audio operations, against two yardsticks:
// the loop as it stood before the serial and mixing passes (YardstickEngine)
// and a naive loop that calls cosf per sample (NaiveModulator). Compare the
// three only within one run, interleaved and repeated:
//   engine_bench --benchmark_repetitions=11 --benchmark_enable_random_interleaving=true
#include "bench/NaiveModulator.h"
#include "bench/YardstickEngine.h"
#include "effect/ModulatorEffect.h"
#include "host/Opcodes.h"
#include "host/TransportInfo.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

TransportInfo transport;

intptr_t answer(EffectRecord*, int32_t code, int32_t, intptr_t, void*, float)
{
    return code == reqGetTime ? reinterpret_cast<intptr_t>(&transport) : 0;
}

constexpr float kRate = 44100.0f;

struct Buffers {
    explicit Buffers(int32_t frames) : inL(frames), inR(frames), outL(frames), outR(frames)
    {
        for (int32_t k = 0; k < frames; ++k) {
            inL[k] = 0.5f * ((k % 100) / 50.0f - 1.0f);
            inR[k] = -inL[k];
        }
        ins[0] = inL.data();
        ins[1] = inR.data();
        outs[0] = outL.data();
        outs[1] = outR.data();
    }
    std::vector<float> inL, inR, outL, outR;
    float* ins[2];
    float* outs[2];
};

// A program, then Pitch and Depth where given (negative: the program's own).
// Depth 1 lets the LFO add up to 5000 Hz, so Pitch 0 to 1 spans carriers from
// 1 Hz to 10 kHz, the fastest turning the loop ever sees.
struct Setting {
    const char* name;
    int32_t program;
    float pitch, depth, stereo;
};

const Setting kSettings[] = {
    {"p4_stereo", 4, -1.0f, -1.0f, 1.0f},
    {"pitch0_mono", 4, 0.0f, 1.0f, 0.0f},
    {"pitch0_stereo", 4, 0.0f, 1.0f, 1.0f},
    {"pitch05_mono", 4, 0.5f, 1.0f, 0.0f},
    {"pitch05_stereo", 4, 0.5f, 1.0f, 1.0f},
    {"pitch1_mono", 4, 1.0f, 1.0f, 0.0f},
    {"pitch1_stereo", 4, 1.0f, 1.0f, 1.0f},
    {"p7_sync", 7, -1.0f, -1.0f, 1.0f},
};

const int32_t kFrames[] = {32, 512, 4096};

void resetTransport()
{
    transport = {};
    transport.tempo = 120.0;
    transport.timeFlags = kTimeFieldsValid;
}

void configure(ModulatorEffect& effect, const Setting& s)
{
    effect.changeSampleRate(kRate);
    effect.selectProgram(s.program);
    if (s.pitch >= 0.0f)
        effect.applyParam(kPitch, s.pitch);
    if (s.depth >= 0.0f)
        effect.applyParam(kDepth, s.depth);
    effect.applyParam(kMonoStereo, s.stereo);
}

void setCounters(benchmark::State& state, int32_t frames)
{
    const double total = static_cast<double>(state.iterations()) * frames;
    // Seconds per frame, shown with its SI prefix (n for nanoseconds).
    state.counters["per_frame"] =
        benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // How many times faster than real time at 44.1 kHz.
    state.counters["realtime_x"] = benchmark::Counter(total / kRate, benchmark::Counter::kIsRate);
}

// `render(ins, outs)` is one block through the operation under test.
template <typename Render>
void run(benchmark::State& state, int32_t frames, Render render)
{
    Buffers b(frames);
    for (auto _ : state) {
        render(b.ins, b.outs);
        benchmark::DoNotOptimize(b.outL.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, frames);
}

void engine(benchmark::State& state, const Setting& s, int32_t frames, bool add)
{
    resetTransport();
    ModulatorEffect effect(&answer, nullptr);
    configure(effect, s);
    run(state, frames, [&](float** ins, float** outs) {
        if (add)
            effect.renderAdd(ins, outs, frames);
        else
            effect.renderReplace(ins, outs, frames);
    });
}

void yardstick(benchmark::State& state, const Setting& s, int32_t frames, bool add)
{
    resetTransport();
    // The effect only lends its program's values.
    ModulatorEffect effect(&answer, nullptr);
    configure(effect, s);
    float values[kParamCount];
    for (int32_t i = 0; i < kParamCount; ++i)
        values[i] = effect.readParam(i);
    YardstickEngine old(&answer, kRate);
    old.setValues(values);
    run(state, frames, [&](float** ins, float** outs) {
        if (add)
            old.renderAdd(ins, outs, frames);
        else
            old.renderReplace(ins, outs, frames);
    });
}

void naive(benchmark::State& state, int32_t frames, bool add)
{
    NaiveModulator modulator(kRate, 2500.5f, 0.55f, 5.005f, true);
    run(state, frames,
        [&](float** ins, float** outs) { modulator.render(ins, outs, frames, add); });
}

void registerAll()
{
    for (bool add : {false, true}) {
        const std::string mode = add ? "add" : "replace";
        for (const Setting& s : kSettings) {
            for (int32_t frames : kFrames) {
                const std::string tail = "/" + std::string(s.name) + "/" + std::to_string(frames);
                benchmark::RegisterBenchmark(("engine_" + mode + tail).c_str(), engine, s,
                                             frames, add);
                benchmark::RegisterBenchmark(("yardstick_" + mode + tail).c_str(), yardstick, s,
                                             frames, add);
            }
        }
        for (int32_t frames : kFrames)
            benchmark::RegisterBenchmark(("naive_" + mode + "/" + std::to_string(frames)).c_str(),
                                         naive, frames, add);
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
