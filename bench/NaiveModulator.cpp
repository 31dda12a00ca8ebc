/*
 * Ring-modulates a stereo block with a carrier computed by std::cos on every sample, the left
 * carrier starting a quarter turn ahead in stereo. Phases are kept in degrees and wrapped by one
 * subtraction, and an LFO whose value is taken once per block raises the carrier pitch by up to
 * depth times 5000 Hz.
 */
#include "bench/NaiveModulator.h"

#include <cmath>

NaiveModulator::NaiveModulator(float sampleRate, float pitchHz, float depth, float lfoHz,
                               bool stereo)
    : sampleRate(sampleRate), pitchHz(pitchHz), depth(depth), lfoHz(lfoHz),
      phaseLeft(0.0f), phaseRight(stereo ? 90.0f : 0.0f), lfoPhase(0.0f), lfoValue(0.0f)
{
}

void NaiveModulator::render(float** inputs, float** outputs, int32_t frames, bool add)
{
    const float toRadians = 3.14159265f / 180.0f;
    // Step in degrees per sample: at 44100 Hz and 5.005 Hz that is 360 / 44100 * 5.005, about
    // 0.041 degrees.
    const float lfoStep = (360.0f / sampleRate) * lfoHz;
    // The carrier step uses the LFO value from the previous block, since lfoValue is updated only
    // on the next line, and it stays fixed for the whole block.
    const float carrierStep = (pitchHz + lfoValue) * (360.0f / sampleRate);
    // LFO phase 0 with depth 0.55 gives (1 + 1) * 0.5 * 0.55 * 5000 = 2750 Hz added to the carrier
    // pitch.
    lfoValue = (1.0f + std::cos(lfoPhase * toRadians)) * 0.5f * depth * 5000.0f;
    // The tiny offset is added to each input and subtracted from each carrier.
    const float dryGain = 0.0f, wetGain = 1.0f, denormal = 1e-7f;
    for (int32_t k = 0; k < frames; ++k) {
        const float a = inputs[0][k] + denormal;
        const float b = inputs[1][k] + denormal;
        if (lfoPhase >= 360.0f) lfoPhase -= 360.0f;
        if (phaseLeft >= 360.0f) phaseLeft -= 360.0f;
        if (phaseRight >= 360.0f) phaseRight -= 360.0f;
        const float cL = std::cos(phaseLeft * toRadians) - denormal;
        const float cR = std::cos(phaseRight * toRadians) - denormal;
        lfoPhase += lfoStep;
        phaseLeft += carrierStep;
        phaseRight += carrierStep;
        const float yL = (dryGain + wetGain * cL) * a;
        const float yR = (dryGain + wetGain * cR) * b;
        if (add) {
            outputs[0][k] += yL;
            outputs[1][k] += yR;
        } else {
            outputs[0][k] = yL;
            outputs[1][k] = yR;
        }
    }
}
