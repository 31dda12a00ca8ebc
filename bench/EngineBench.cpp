// Time per stereo frame of the two audio operations, free-running (program 4)
// and synchronised (program 7), against the naive yardstick.
#include "bench/NaiveModulator.h"
#include "effect/ModulatorEffect.h"
#include "host/Opcodes.h"
#include "host/TransportInfo.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

TransportInfo transport;

intptr_t answer(EffectRecord*, int32_t code, int32_t, intptr_t, void*, float)
{
    return code == reqGetTime ? reinterpret_cast<intptr_t>(&transport) : 0;
}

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

void setCounters(benchmark::State& state, int32_t frames)
{
    const double total = static_cast<double>(state.iterations()) * frames;
    // Seconds per frame, shown with its SI prefix (n for nanoseconds).
    state.counters["per_frame"] =
        benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // How many times faster than real time at 44.1 kHz.
    state.counters["realtime_x"] = benchmark::Counter(total / 44100.0, benchmark::Counter::kIsRate);
}

template <bool add>
void engine(benchmark::State& state)
{
    const int32_t frames = static_cast<int32_t>(state.range(0));
    const int32_t program = static_cast<int32_t>(state.range(1));
    transport = {};
    transport.tempo = 120.0;
    transport.timeFlags = kTimeFieldsValid;
    ModulatorEffect effect(&answer);
    effect.changeSampleRate(44100.0f);
    effect.selectProgram(program);
    effect.applyParam(kMonoStereo, 1.0f);
    Buffers b(frames);
    for (auto _ : state) {
        if (add)
            effect.renderAdd(b.ins, b.outs, frames);
        else
            effect.renderReplace(b.ins, b.outs, frames);
        benchmark::DoNotOptimize(b.outL.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, frames);
}

template <bool add>
void naive(benchmark::State& state)
{
    const int32_t frames = static_cast<int32_t>(state.range(0));
    NaiveModulator modulator(44100.0f, 2500.5f, 0.55f, 5.005f, true);
    Buffers b(frames);
    for (auto _ : state) {
        modulator.render(b.ins, b.outs, frames, add);
        benchmark::DoNotOptimize(b.outL.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, frames);
}

void engineArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"frames", "program"});
    for (int64_t program : {4, 7})
        for (int64_t frames : {32, 512, 4096})
            b->Args({frames, program});
}

void naiveArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"frames"});
    for (int64_t frames : {32, 512, 4096})
        b->Args({frames});
}

} // namespace

BENCHMARK_TEMPLATE(engine, false)->Name("replace")->Apply(engineArgs);
BENCHMARK_TEMPLATE(engine, true)->Name("add")->Apply(engineArgs);
BENCHMARK_TEMPLATE(naive, false)->Name("naive_replace")->Apply(naiveArgs);
BENCHMARK_TEMPLATE(naive, true)->Name("naive_add")->Apply(naiveArgs);

BENCHMARK_MAIN();
