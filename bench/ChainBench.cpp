// The serial pass alone, ns per frame, with four ways to wrap the phases, at
// carriers from 1 Hz to 10 kHz: what chooses the engine's way. Each pass keeps
// the left, right and LFO phases in one register and writes both carrier
// values of every frame, as the engine's does; they differ only in what the
// next frame's add has to wait for.
#include "effect/WaveTables.h"

#include <benchmark/benchmark.h>

#include <emmintrin.h>

namespace {

enum class Wrap {
    CompareMaskSubtract,   // the old order: compare, mask, subtract, then add
    SelectBesideCompare,   // add, then compare and subtract side by side, then select
    BranchOnMask,          // add; a branch subtracts the compare's mask
    BranchOnConstant,      // add; a branch subtracts a constant chosen by lane
};

alignas(16) float carrierLeft[512];
alignas(16) float carrierRight[512];

inline void lookUp(const WaveTable& carrier, __m128 phases, int k)
{
    const __m128i index = _mm_cvttps_epi32(_mm_mul_ps(phases, _mm_set1_ps(10.0f)));
    carrierLeft[k] = carrier[_mm_cvtsi128_si32(index)];
    carrierRight[k] = carrier[_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1))];
}

template <Wrap wrap>
void pass(benchmark::State& state)
{
    const float hz = static_cast<float>(state.range(0));
    const float step = hz * (360.0f / 44100.0f);
    const __m128 steps = _mm_setr_ps(step, step, 5.0f * (360.0f / 44100.0f), 0.0f);
    const __m128 turn = _mm_set1_ps(360.0f);
    const WaveTable& carrier = waveTables().carrier;
    __m128 phases = _mm_setr_ps(0.0f, 90.0f, 0.0f, 0.0f);   // always wrapped here
    for (auto _ : state) {
        for (int k = 0; k < 512; ++k) {
            lookUp(carrier, phases, k);
            const __m128 sum = _mm_add_ps(phases, steps);
            const __m128 over = _mm_cmpge_ps(sum, turn);
            switch (wrap) {
            case Wrap::CompareMaskSubtract:
                phases = _mm_sub_ps(sum, _mm_and_ps(over, turn));
                break;
            case Wrap::SelectBesideCompare:
                phases = _mm_or_ps(_mm_and_ps(over, _mm_sub_ps(sum, turn)),
                                   _mm_andnot_ps(over, sum));
                break;
            case Wrap::BranchOnMask:
                phases = _mm_movemask_ps(over) ? _mm_sub_ps(sum, _mm_and_ps(over, turn)) : sum;
                break;
            case Wrap::BranchOnConstant:
                switch (_mm_movemask_ps(over)) {
                case 0: phases = sum; break;
                case 1: phases = _mm_sub_ps(sum, _mm_setr_ps(360.0f, 0.0f, 0.0f, 0.0f)); break;
                case 2: phases = _mm_sub_ps(sum, _mm_setr_ps(0.0f, 360.0f, 0.0f, 0.0f)); break;
                default: phases = _mm_sub_ps(sum, _mm_and_ps(over, turn)); break;
                }
                break;
            }
        }
        benchmark::DoNotOptimize(carrierLeft);
        benchmark::DoNotOptimize(carrierRight);
        benchmark::ClobberMemory();
    }
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 512,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void carriers(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"hz"});
    for (int64_t hz : {1, 2500, 5000, 7500, 10000})
        b->Arg(hz);
}

} // namespace

BENCHMARK_TEMPLATE(pass, Wrap::CompareMaskSubtract)->Name("compare_mask_subtract")->Apply(carriers);
BENCHMARK_TEMPLATE(pass, Wrap::SelectBesideCompare)->Name("select_beside_compare")->Apply(carriers);
BENCHMARK_TEMPLATE(pass, Wrap::BranchOnMask)->Name("branch_on_mask")->Apply(carriers);
BENCHMARK_TEMPLATE(pass, Wrap::BranchOnConstant)->Name("branch_on_constant")->Apply(carriers);

BENCHMARK_MAIN();
