// A copy of the engine's audio operations as they were before the split into
// a serial pass and a mixing pass. Only the host access differs: parameters
// come from setValues and the time request goes straight to the answer
// function.
#include "bench/YardstickEngine.h"

#include "host/Opcodes.h"
#include "host/TransportInfo.h"

#include <cfloat>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Brings a phase into [0, 360) before a table lookup. Within [0, 720) this is
// the engine's own single subtraction, exact, so ordinary phases keep every
// bit. Anything further out (a step above 360 degrees at a very low sample
// rate, a negative phase from a negative host position) is reduced modulo
// 360, which fmod does exactly; a phase that is no number restarts at 0.
float wrapPhase(float phase)
{
    if (phase >= 0.0f && phase < 360.0f)
        return phase;
    if (phase >= 360.0f && phase < 720.0f)
        return phase - 360.0f;
    if (!std::isfinite(phase))
        return 0.0f;
    float wrapped = std::fmod(phase, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;   // a tiny negative rest rounds up to 360, which is 0
    return wrapped < 360.0f ? wrapped : 0.0f;
}

// A step within [0, 360) keeps every phase below 720 after its add, so the
// per-sample loop needs only its single subtraction. A larger or negative step
// (low sample rates, parameter values outside 0..1) turns by the same angle
// modulo 360; a step that is no number holds the phase.
float wrapStep(float step) { return wrapPhase(step); }

// A value a host may have set to anything: infinities and NaN act as 0.
// Finite values, also outside 0..1, are used as they are.
float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

// p < 360 gives at most 3599: 359.99997f * 10 rounds to 3599.9998f.
int tableIndex(float phase) { return static_cast<int>(phase * 10.0f); }

float lfoLookup(const WaveTable& table, float phase, float depth)
{
    return table[tableIndex(phase)] * depth * 5000.0f;
}

#if !defined(__SSE2__)
// Branch-free form of `if (p >= 360) p -= 360`: subtracting 0 leaves p as it
// is, so the bits are those of the branch.
inline float wrapOnce(float p) { return p - (p >= 360.0f ? 360.0f : 0.0f); }
#endif

} // namespace

YardstickEngine::YardstickEngine(HostRequestFn host, float sampleRate)
    : host(host),
      sampleRate(sampleRate),
      values{},
      phaseLeft(0.0f),
      phaseRight(0.0f),
      lastStereo(-1.0f),
      lfoPhase(0.0f),
      lfoValue(0.0f),
      antiDenormal(kAntiDenormal),
      resyncPending(true),
      lastPosition(0.0),
      restartPending(false)
{
}

void YardstickEngine::setValues(const float (&v)[kParamCount])
{
    for (int32_t i = 0; i < kParamCount; ++i)
        values[i] = v[i];
}

void YardstickEngine::renderAdd(float** inputs, float** outputs, int32_t frames)
{
    render(inputs, outputs, frames, Output::Add);
}

void YardstickEngine::renderReplace(float** inputs, float** outputs, int32_t frames)
{
    render(inputs, outputs, frames, Output::Replace);
}

float YardstickEngine::lfoOutput(const WaveTable& shape, float depth)
{
    if (lfoPhase >= 360.0f)
        lfoPhase -= 360.0f;
    lfoPhase = wrapPhase(lfoPhase);
    return lfoLookup(shape, lfoPhase, depth);
}

bool YardstickEngine::synchronise(float sr, float speed, const WaveTable& shape, float depth,
                                  float& lfoStep)
{
    const TransportInfo* time = reinterpret_cast<const TransportInfo*>(
        host(nullptr, reqGetTime, 0, kTimeFieldsValid, nullptr, 0.0f));
    // A host without transport information answers null; a position or tempo
    // that is no finite number would poison the phases for good. Both run the
    // block at the free rate, like a record without its validity bits.
    if (!time || (time->timeFlags & kTimeFieldsValid) != kTimeFieldsValid)
        return false;
    // A tempo beyond the float range would make its conversion undefined.
    if (!std::isfinite(time->position) || !(std::fabs(time->tempo) <= FLT_MAX))
        return false;

    const float tempo = static_cast<float>(time->tempo);
    const float len = kNoteLengths[noteNumber(speed)];
    if ((time->timeFlags & kTransportChanged) || resyncPending ||
        lastPosition > time->position) {
        const double x = time->position / len;
        // Negative for a negative position; wrapPhase takes care at the lookup.
        // A position too far out for its note cycle to be known starts at 0.
        const float phase =
            std::isfinite(x) ? static_cast<float>((x - std::trunc(x)) * 360.0) : 0.0f;
        lfoPhase = phase;
        phaseLeft = phase;
        lfoValue = lfoOutput(shape, depth);
        lastStereo = -1.0f;
        resyncPending = false;
    }
    lastPosition = time->position;
    const float samplesPerTurn = len * sr;   // 0 at a rate of 0 or one that underflows
    lfoStep = samplesPerTurn > 0.0f ? tempo * 6.0f / samplesPerTurn : 0.0f;
    return true;
}

void YardstickEngine::render(float** inputs, float** outputs, int32_t frames, Output mode)
{
    if (restartPending.exchange(false, std::memory_order_acquire)) {
        phaseLeft = phaseRight = lfoPhase = lfoValue = 0.0f;
        lastStereo = -1.0f;
        resyncPending = true;
    }

    // Every parameter is read once, here: a change takes effect at a block start.
    const float sr = sampleRate.load(std::memory_order_relaxed);
    const float speed = finiteOrZero(value(kSpeed));
    const float freeRate = speed * 9.99f + 0.01f;
    const float mix = finiteOrZero(value(kMixLevel));
    const float out = finiteOrZero(value(kOutputLevel));
    const float stereo = finiteOrZero(value(kMonoStereo));
    const float pitch = finiteOrZero(value(kPitch)) * 4999.0f + 1.0f;
    const float depth = finiteOrZero(value(kDepth));
    const WaveTable& shape = lfoTable(shapeNumber(value(kWaveForm)));
    const bool sync = value(kSync) > 0.5f;

    if (value(kEnableSpeed) <= 0.5f)
        lfoValue = 0.0f;

    // No step exists at a rate of 0 or below (or NaN): the oscillators hold
    // where they are and the output keeps the gain of the standing carrier.
    const bool rateValid = sr > 0.0f;
    float lfoStep = rateValid ? (360.0f / sr) * freeRate : 0.0f;
    if (sync)
        synchronise(sr, speed, shape, depth, lfoStep);
    float carrierStep = rateValid ? (pitch + lfoValue) * (360.0f / sr) : 0.0f;
    lfoStep = rateValid ? wrapStep(lfoStep) : 0.0f;
    carrierStep = wrapStep(carrierStep);

    if (lastStereo != stereo) {
        lastStereo = stereo;
        phaseRight = stereo > 0.5f ? phaseLeft + 90.0f : phaseLeft;
    }

    lfoValue = lfoOutput(shape, depth);

    const float dryGain = (1.0f - mix) * out;
    const float wetGain = out * mix;
    if (frames <= 0 || !inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] ||
        !outputs[1])
        return;

    if (mode == Output::Add)
        runFrames<Output::Add>(inputs, outputs, frames, dryGain, wetGain, carrierStep, lfoStep);
    else
        runFrames<Output::Replace>(inputs, outputs, frames, dryGain, wetGain, carrierStep,
                                   lfoStep);
}

template <YardstickEngine::Output mode>
void YardstickEngine::runFrames(float** inputs, float** outputs, int32_t frames, float dryGain,
                                float wetGain, float carrierStep, float lfoStep)
{
    const WaveTable& carrier = waveTables().carrier;
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    const float denormal = antiDenormal;
    // From here on each phase stays within [0, 720) after its add, because
    // the steps lie within [0, 360): one subtraction per sample suffices.
    float pl = wrapPhase(phaseLeft);
    float pr = wrapPhase(phaseRight);
    float lp = wrapPhase(lfoPhase);
#if defined(__SSE2__)
    // The three phases side by side: one add of the shared carrier step (and
    // the LFO's), one compare and one subtraction wrap all of them, and both
    // channels share their gain arithmetic. Every lane does exactly the
    // single-precision operations of the plain loop below, so the output and
    // the stored phases keep every bit.
    const __m128 turn = _mm_set1_ps(360.0f);
    const __m128 ten = _mm_set1_ps(10.0f);
    const __m128 steps = _mm_setr_ps(carrierStep, carrierStep, lfoStep, 0.0f);
    const __m128 dry = _mm_set1_ps(dryGain);
    const __m128 wet = _mm_set1_ps(wetGain);
    const __m128 offset = _mm_set1_ps(denormal);
    __m128 phases = _mm_setr_ps(pl, pr, lp, 0.0f);
    for (int32_t k = 0; k < frames; ++k) {
        phases = _mm_sub_ps(phases, _mm_and_ps(_mm_cmpge_ps(phases, turn), turn));
        const __m128i index = _mm_cvttps_epi32(_mm_mul_ps(phases, ten));
        const uint32_t iL = static_cast<uint32_t>(_mm_cvtsi128_si32(index));
        const uint32_t iR = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1)));
        phases = _mm_add_ps(phases, steps);
        const __m128 c = _mm_unpacklo_ps(_mm_load_ss(&carrier[iL]), _mm_load_ss(&carrier[iR]));
        const __m128 ab =
            _mm_add_ps(_mm_unpacklo_ps(_mm_load_ss(inL + k), _mm_load_ss(inR + k)), offset);
        __m128 y = _mm_mul_ps(_mm_add_ps(dry, _mm_mul_ps(wet, c)), ab);
        if (mode == Output::Add)
            y = _mm_add_ps(_mm_unpacklo_ps(_mm_load_ss(outL + k), _mm_load_ss(outR + k)), y);
        _mm_store_ss(outL + k, y);
        _mm_store_ss(outR + k, _mm_shuffle_ps(y, y, 1));
    }
    alignas(16) float stored[4];
    _mm_store_ps(stored, phases);
    pl = stored[0];
    pr = stored[1];
    lp = stored[2];
#else
    for (int32_t k = 0; k < frames; ++k) {
        const float a = inL[k] + denormal;
        const float b = inR[k] + denormal;
        lp = wrapOnce(lp);
        pl = wrapOnce(pl);
        pr = wrapOnce(pr);
        const float cL = carrier[tableIndex(pl)];
        const float cR = carrier[tableIndex(pr)];
        lp += lfoStep;
        pl += carrierStep;
        pr += carrierStep;
        const float yL = (dryGain + wetGain * cL) * a;
        const float yR = (dryGain + wetGain * cR) * b;
        if (mode == Output::Add) {
            outL[k] += yL;
            outR[k] += yR;
        } else {
            outL[k] = yL;
            outR[k] = yR;
        }
    }
#endif
    phaseLeft = pl;
    phaseRight = pr;
    lfoPhase = lp;
}
