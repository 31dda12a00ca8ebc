// The modulation engine and tempo sync: ModulatorEffect's audio operations.
#include "effect/ModulatorEffect.h"

#include "effect/WaveTables.h"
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

// The audio loop runs in two passes over runs of up to this many frames: a
// serial pass that moves the phases on and looks up the carrier values, then
// a mixing pass that turns them into output four frames at a time. One run's
// carrier values live on the stack between the two.
constexpr int32_t kRunFrames = 256;

struct RunCarrier {
    alignas(16) float left[kRunFrames];
    alignas(16) float right[kRunFrames];
};

struct Phases {
    float left, right, lfo;
};

struct Channels {
    const float* inL;
    const float* inR;
    float* outL;
    float* outR;
};

struct Gains {
    float dry, wet, denormal;
};

#if defined(__SSE2__)

// The serial pass, frame by frame: wrap, look up, add, in every lane exactly
// the single-precision operations of the plain form below, so every carrier
// value and every stored phase keeps its bits. The three phases ride side by
// side in one register, and the add is all the next frame waits for: the
// wrap is a branch, which the next add need not wait for while it is
// predicted, and on a wrap of one carrier (or of both, in mono) the amount
// taken off is a constant rather than the compare's mask.
class CarrierPass {
public:
    CarrierPass(const Phases& p, float carrierStep, float lfoStep)
        : carrier(waveTables().carrier),
          turn(_mm_set1_ps(360.0f)),
          ten(_mm_set1_ps(10.0f)),
          tableEnd(_mm_set1_ps(3600.0f)),
          steps(_mm_setr_ps(carrierStep, carrierStep, lfoStep, 0.0f)),
          phases(_mm_setr_ps(p.left, p.right, p.lfo, 0.0f))
    {
    }

    // The carrier values of the next `frames` frames.
    void run(RunCarrier& c, int32_t frames)
    {
        int32_t k = 0;
        for (; k + 4 <= frames; k += 4) {
            frame(c, k);
            frame(c, k + 1);
            frame(c, k + 2);
            frame(c, k + 3);
        }
        for (; k < frames; ++k)
            frame(c, k);
    }

    Phases stored() const
    {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, phases);
        return {lanes[0], lanes[1], lanes[2]};
    }

private:
    void frame(RunCarrier& c, int32_t k)
    {
        // A phase is 360 or more exactly when ten times it is 3600 or more
        // (359.99997f * 10 rounds to 3599.9998f), so the wrap test shares the
        // product the index is cut from; a wrap recomputes both.
        __m128 scaled = _mm_mul_ps(phases, ten);
        __m128i index = _mm_cvttps_epi32(scaled);
        const __m128 over = _mm_cmpnlt_ps(scaled, tableEnd);
        const int lanes = _mm_movemask_ps(over);
        if (__builtin_expect(lanes != 0, 0)) {
            wrap(lanes, over);
            index = _mm_cvttps_epi32(_mm_mul_ps(phases, ten));
        }
        c.left[k] = carrier[static_cast<uint32_t>(_mm_cvtsi128_si32(index))];
        c.right[k] =
            carrier[static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1)))];
        phases = _mm_add_ps(phases, steps);
    }

    void wrap(int lanes, __m128 over)
    {
        if (lanes == 1)
            phases = _mm_sub_ps(phases, _mm_setr_ps(360.0f, 0.0f, 0.0f, 0.0f));
        else if (lanes == 2)
            phases = _mm_sub_ps(phases, _mm_setr_ps(0.0f, 360.0f, 0.0f, 0.0f));
        else if (lanes == 3)
            phases = _mm_sub_ps(phases, _mm_setr_ps(360.0f, 360.0f, 0.0f, 0.0f));
        else   // the LFO's wrap, once in many blocks
            phases = _mm_sub_ps(phases, _mm_and_ps(over, turn));
    }

    const WaveTable& carrier;
    const __m128 turn, ten, tableEnd, steps;
    __m128 phases;
};

// Four frames of the mixing pass, one per lane, each lane doing the
// operations of the plain form in its order. The group is read whole, inputs
// and (for renderAdd) outputs, before either output is written, so a host
// that passes one buffer as input and output, or one channel's output as the
// other's input, gets what frame-by-frame processing gives it.
template <bool add>
void mixGroup(const float* inL, const float* inR, float* outL, float* outR, const float* cL,
              const float* cR, const Gains& g)
{
    const __m128 dry = _mm_set1_ps(g.dry);
    const __m128 wet = _mm_set1_ps(g.wet);
    const __m128 offset = _mm_set1_ps(g.denormal);
    const __m128 a = _mm_add_ps(_mm_loadu_ps(inL), offset);
    const __m128 b = _mm_add_ps(_mm_loadu_ps(inR), offset);
    __m128 yL = _mm_mul_ps(_mm_add_ps(dry, _mm_mul_ps(wet, _mm_load_ps(cL))), a);
    __m128 yR = _mm_mul_ps(_mm_add_ps(dry, _mm_mul_ps(wet, _mm_load_ps(cR))), b);
    if (add) {
        yL = _mm_add_ps(_mm_loadu_ps(outL), yL);
        yR = _mm_add_ps(_mm_loadu_ps(outR), yR);
    }
    _mm_storeu_ps(outL, yL);
    _mm_storeu_ps(outR, yR);
}

// The mixing pass over frames `from` to `from + run`.
template <bool add>
void mixRun(const Channels& io, int32_t from, int32_t run, const Gains& g, const RunCarrier& c)
{
    const float* inL = io.inL + from;
    const float* inR = io.inR + from;
    float* outL = io.outL + from;
    float* outR = io.outR + from;
    const int32_t whole = run & ~3;
    for (int32_t i = 0; i < whole; i += 4)
        mixGroup<add>(inL + i, inR + i, outL + i, outR + i, c.left + i, c.right + i, g);
    if (whole == run)
        return;
    // The one to three frames left over go through the same four lanes by
    // way of copies, read whole before any output is written back.
    const int32_t rest = run - whole;
    alignas(16) float part[6][4] = {};
    for (int32_t k = 0; k < rest; ++k) {
        part[0][k] = inL[whole + k];
        part[1][k] = inR[whole + k];
        part[2][k] = outL[whole + k];
        part[3][k] = outR[whole + k];
        part[4][k] = c.left[whole + k];
        part[5][k] = c.right[whole + k];
    }
    mixGroup<add>(part[0], part[1], part[2], part[3], part[4], part[5], g);
    for (int32_t k = 0; k < rest; ++k) {
        outL[whole + k] = part[2][k];
        outR[whole + k] = part[3][k];
    }
}

#else

// Branch-free form of `if (p >= 360) p -= 360`: subtracting 0 leaves p as it
// is, so the bits are those of the branch.
inline float wrapOnce(float p) { return p - (p >= 360.0f ? 360.0f : 0.0f); }

class CarrierPass {
public:
    CarrierPass(const Phases& p, float carrierStep, float lfoStep)
        : carrier(waveTables().carrier), carrierStep(carrierStep), lfoStep(lfoStep), p(p)
    {
    }

    void run(RunCarrier& c, int32_t frames)
    {
        for (int32_t k = 0; k < frames; ++k) {
            p.lfo = wrapOnce(p.lfo);
            p.left = wrapOnce(p.left);
            p.right = wrapOnce(p.right);
            c.left[k] = carrier[tableIndex(p.left)];
            c.right[k] = carrier[tableIndex(p.right)];
            p.lfo += lfoStep;
            p.left += carrierStep;
            p.right += carrierStep;
        }
    }

    Phases stored() const { return p; }

private:
    const WaveTable& carrier;
    const float carrierStep, lfoStep;
    Phases p;
};

// Both outputs of a frame are written after all of its inputs are read, as
// the vector form does for four frames at a time.
template <bool add>
void mixRun(const Channels& io, int32_t from, int32_t run, const Gains& g, const RunCarrier& c)
{
    for (int32_t i = 0; i < run; ++i) {
        const int32_t k = from + i;
        const float a = io.inL[k] + g.denormal;
        const float b = io.inR[k] + g.denormal;
        float yL = (g.dry + g.wet * c.left[i]) * a;
        float yR = (g.dry + g.wet * c.right[i]) * b;
        if (add) {
            yL = io.outL[k] + yL;
            yR = io.outR[k] + yR;
        }
        io.outL[k] = yL;
        io.outR[k] = yR;
    }
}

#endif

} // namespace

void ModulatorEffect::onRestart()
{
    restartPending.store(true, std::memory_order_release);
}

float ModulatorEffect::lfoOutput(const WaveTable& shape, float depth)
{
    if (lfoPhase >= 360.0f)
        lfoPhase -= 360.0f;
    lfoPhase = wrapPhase(lfoPhase);
    return lfoLookup(shape, lfoPhase, depth);
}

void ModulatorEffect::renderAdd(float** inputs, float** outputs, int32_t frames)
{
    render(inputs, outputs, frames, Output::Add);
}

void ModulatorEffect::renderReplace(float** inputs, float** outputs, int32_t frames)
{
    render(inputs, outputs, frames, Output::Replace);
}

bool ModulatorEffect::synchronise(float sr, float speed, const WaveTable& shape, float depth,
                                  float& lfoStep)
{
    const TransportInfo* time = askTime(kTimeFieldsValid);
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

void ModulatorEffect::render(float** inputs, float** outputs, int32_t frames, Output mode)
{
    if (restartPending.exchange(false, std::memory_order_acquire)) {
        phaseLeft = phaseRight = lfoPhase = lfoValue = 0.0f;
        lastStereo = -1.0f;
        resyncPending = true;
    }

    // Every parameter is read once, here, and all from the program current
    // now: a change or a program switch takes effect at a block start.
    const float sr = sampleRate.load(std::memory_order_relaxed);
    const ProgramValues& program = currentValues();
    const float speed = finiteOrZero(valueOf(program, kSpeed));
    const float freeRate = kParams[kSpeed].display.inSingle(speed);
    const float mix = finiteOrZero(valueOf(program, kMixLevel));
    const float out = finiteOrZero(valueOf(program, kOutputLevel));
    const float stereo = finiteOrZero(valueOf(program, kMonoStereo));
    const float pitch = kParams[kPitch].display.inSingle(finiteOrZero(valueOf(program, kPitch)));
    const float depth = finiteOrZero(valueOf(program, kDepth));
    const WaveTable& shape = lfoTable(shapeNumber(valueOf(program, kWaveForm)));
    const bool sync = valueOf(program, kSync) > 0.5f;

    if (valueOf(program, kEnableSpeed) <= 0.5f)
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

template <ModulatorEffect::Output mode>
void ModulatorEffect::runFrames(float** inputs, float** outputs, int32_t frames, float dryGain,
                                float wetGain, float carrierStep, float lfoStep)
{
    const Channels io{inputs[0], inputs[1], outputs[0], outputs[1]};
    const Gains gains{dryGain, wetGain, antiDenormal};
    // From here on each phase stays within [0, 720) after its add, because
    // the steps lie within [0, 360): one subtraction per sample suffices.
    CarrierPass pass({wrapPhase(phaseLeft), wrapPhase(phaseRight), wrapPhase(lfoPhase)},
                     carrierStep, lfoStep);
    RunCarrier carrier;
    for (int32_t done = 0; done < frames; done += kRunFrames) {
        const int32_t run = frames - done < kRunFrames ? frames - done : kRunFrames;
        pass.run(carrier, run);
        mixRun<mode == Output::Add>(io, done, run, gains, carrier);
    }
    // Unwrapped, as the last add left them: the next block wraps them itself,
    // and a switch to stereo adds its quarter turn to exactly these bits.
    const Phases phases = pass.stored();
    phaseLeft = phases.left;
    phaseRight = phases.right;
    lfoPhase = phases.lfo;
}
