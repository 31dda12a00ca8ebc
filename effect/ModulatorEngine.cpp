// The modulation engine and tempo sync: ModulatorEffect's audio operations.
#include "effect/ModulatorEffect.h"

#include "effect/WaveTables.h"
#include "host/TransportInfo.h"

#include <cmath>

namespace {

// A phase from a restart, a realignment or a hostile parameter may lie
// anywhere; the table lookups need [0, 360).
float wrapPhase(float phase)
{
    if (phase >= 0.0f && phase < 360.0f)
        return phase;
    if (!std::isfinite(phase))
        return 0.0f;
    float wrapped = std::fmod(phase, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    return wrapped < 360.0f ? wrapped : 0.0f;
}

// A carrier phase after one more step. A positive step of at most a turn
// leaves it below 720; a negative frequency (a host's negative Pitch or
// Depth) takes it below 0, where the sine table has no entries.
float wrapCarrier(float phase)
{
    if (phase >= 360.0f)
        return wrapPhase(phase - 360.0f);
    return phase < 0.0f ? wrapPhase(phase) : phase;
}

int tableIndex(float phase) { return static_cast<int>(phase * 10.0f); }

float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

} // namespace

void ModulatorEffect::onRestart()
{
    restartPending.store(true, std::memory_order_release);
}

float ModulatorEffect::lfoOutput()
{
    if (lfoPhase >= 360.0f)
        lfoPhase -= 360.0f;
    lfoPhase = wrapPhase(lfoPhase);
    const float* table = lfoTable(shapeNumber(value(kWaveForm)));
    return table[tableIndex(lfoPhase)] * finiteOrZero(value(kDepth)) * 5000.0f;
}

void ModulatorEffect::renderAdd(float** inputs, float** outputs, int32_t frames)
{
    render(inputs, outputs, frames, Output::Add);
}

void ModulatorEffect::renderReplace(float** inputs, float** outputs, int32_t frames)
{
    render(inputs, outputs, frames, Output::Replace);
}

void ModulatorEffect::render(float** inputs, float** outputs, int32_t frames, Output mode)
{
    if (restartPending.exchange(false, std::memory_order_acquire)) {
        phaseLeft = phaseRight = lfoPhase = lfoValue = 0.0f;
        lastStereo = -1.0f;
        resyncPending = true;
    }

    const float sr = sampleRate;
    // A rate of 0 or below has no step: the oscillators hold where they are.
    const bool rateValid = sr > 0.0f && std::isfinite(sr);
    const float freeRate = finiteOrZero(value(kSpeed)) * 9.99f + 0.01f;
    const float mix = finiteOrZero(value(kMixLevel));
    const float out = finiteOrZero(value(kOutputLevel));
    const float stereo = finiteOrZero(value(kMonoStereo));
    const float pitch = finiteOrZero(value(kPitch)) * 4999.0f + 1.0f;

    if (value(kEnableSpeed) <= 0.5f)
        lfoValue = 0.0f;

    float lfoStep = rateValid ? (360.0f / sr) * freeRate : 0.0f;
    if (value(kSync) > 0.5f) {
        TransportInfo* time = askTime(kTimeFieldsValid);
        if (time && (time->timeFlags & kTimeFieldsValid) == kTimeFieldsValid &&
            std::isfinite(time->position) && std::isfinite(time->tempo)) {
            const float tempo = static_cast<float>(time->tempo);
            const float len = kNoteLengths[noteNumber(value(kSpeed))];
            if ((time->timeFlags & kTransportChanged) || resyncPending ||
                lastPosition > time->position) {
                double x = time->position / len;
                float phase = static_cast<float>((x - std::trunc(x)) * 360.0);
                lfoPhase = wrapPhase(phase);
                phaseLeft = lfoPhase;
                lfoValue = lfoOutput();
                lastStereo = -1.0f;
                resyncPending = false;
            }
            lastPosition = time->position;
            lfoStep = rateValid ? tempo * 6.0f / (len * sr) : 0.0f;
        }
    }

    float carrierStep = rateValid ? (pitch + lfoValue) * (360.0f / sr) : 0.0f;
    if (!std::isfinite(lfoStep))
        lfoStep = 0.0f;
    if (!std::isfinite(carrierStep))
        carrierStep = 0.0f;

    if (lastStereo != stereo) {
        lastStereo = stereo;
        phaseRight = stereo > 0.5f ? phaseLeft + 90.0f : phaseLeft;
    }

    lfoValue = lfoOutput();

    const float dryGain = (1.0f - mix) * out;
    const float wetGain = out * mix;
    if (frames <= 0 || !inputs || !outputs)
        return;

    // A reference to the whole table, so the sanitizers can check every lookup.
    const float (&sine)[kTableSize] = waveTables().sine;
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    float pl = wrapPhase(phaseLeft);
    float pr = wrapPhase(phaseRight);
    float lp = wrapPhase(lfoPhase);
    for (int32_t k = 0; k < frames; ++k) {
        const float a = inL[k] + antiDenormal;
        const float b = inR[k] + antiDenormal;
        if (lp >= 360.0f)
            lp = wrapPhase(lp - 360.0f);
        pl = wrapCarrier(pl);
        pr = wrapCarrier(pr);
        const float cL = 2.0f * (sine[tableIndex(pl)] - 0.5f) - antiDenormal;
        const float cR = 2.0f * (sine[tableIndex(pr)] - 0.5f) - antiDenormal;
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
    phaseLeft = pl;
    phaseRight = pr;
    lfoPhase = lp;
}
