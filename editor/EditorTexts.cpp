#include "editor/EditorTexts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kTextCapacity = 32;

// A free rate far outside 10 Hz is held to a width the 32-character buffer
// takes with room to spare; "%.1f" of 1e30 would need 34 characters.
constexpr double kRateLimit = 99999.0;

float clampUnit(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The number at the start of the text; 0 when there is none or it is a NaN.
// Infinities pass: every parser limits its result.
float readNumber(char* text)
{
    if (!text)
        return 0.0f;
    char* comma = std::strchr(text, ',');
    if (comma)
        *comma = '.';
    float r = 0.0f;
    if (std::sscanf(text, "%f", &r) != 1 || std::isnan(r))
        return 0.0f;
    return r;
}

// The shown value rounded to a whole number, with its unit.
const char* roundedText(char (&text)[kTextCapacity], const DisplayScale& display,
                        const char* unit, double v)
{
    std::snprintf(text, sizeof text, "%d%s",
                  static_cast<int>(truncateToInt(display.shown(v) + 0.5)), unit);
    return text;
}

// The typed number in the scale's unit taken back to a value, in single
// precision: the offset as a float, the scale's inverse rounded to a float.
// A number below the range gives 0 before any product, which for a tiny
// negative number would underflow to -0.
float parseShown(const DisplayScale& display, char* text)
{
    const float number = readNumber(text);
    const float offset = static_cast<float>(display.offset);
    if (number < offset)
        return 0.0f;
    return clampUnit((number - offset) * static_cast<float>(1.0 / display.scale));
}

} // namespace

const char* percentText(double v)
{
    static char text[kTextCapacity];
    return roundedText(text, kPercentDisplay, "%", v);
}

const char* pitchText(double v)
{
    static char text[kTextCapacity];
    return roundedText(text, kPitchDisplay, "Hz", v);
}

const char* freeRateText(double v)
{
    static char text[kTextCapacity];
    double rate = kFreeRateDisplay.shown(v);
    if (std::isnan(rate))
        rate = 0.0;
    rate = rate > kRateLimit ? kRateLimit : (rate < -kRateLimit ? -kRateLimit : rate);
    std::snprintf(text, sizeof text, "%.1fHz", rate);
    return text;
}

const char* noteText(double v)
{
    static char text[kTextCapacity];
    // noteNumber keeps the index inside the table for any value, NaN included.
    float speed = std::isnan(v) ? 0.0f : static_cast<float>(v);
    std::snprintf(text, sizeof text, "%s", kNoteNames[noteNumber(speed)]);
    return text;
}

float parsePercent(char* text) { return parseShown(kPercentDisplay, text); }

float parsePitch(char* text) { return parseShown(kPitchDisplay, text); }

float parseFreeRate(char* text) { return parseShown(kFreeRateDisplay, text); }

float parseNote(const char* text)
{
    if (!text)
        return 0.0f;
    for (int32_t i = 0; i < kNoteCount; ++i) {
        if (std::strcmp(text, kNoteNames[i]) == 0)
            return valueShownAs(kNoteDisplay, i);   // i x 0.05882353f, 1/17 as a float
    }
    return 0.0f;
}

void fillPreviewTables(float* const tables[kPreviewShapeCount])
{
    float* sine = tables[0];
    float* square = tables[1];
    float* sawUp = tables[2];
    float* sawDown = tables[3];
    float* triangle = tables[4];
    const int32_t half = kPreviewLength / 2;   // 92
    for (int32_t i = 0; i < kPreviewLength; ++i)
        sine[i] = static_cast<float>(std::sin(i * 0.034147746234671664));
    for (int32_t i = 0; i < kPreviewLength; ++i)
        square[i] = i < half ? 1.0f : -1.0f;
    for (int32_t i = 0; i < kPreviewLength; ++i)
        sawUp[i] = static_cast<float>(i) * 0.010869565f - 1.0f;
    for (int32_t i = 0; i < kPreviewLength; ++i)
        sawDown[i] = 1.0f - static_cast<float>(i) * 0.010869565f;
    for (int32_t i = 0; i <= 45; ++i)
        triangle[i] = static_cast<float>(i) * 0.02173913f;
    for (int32_t i = 46; i <= half; ++i)
        triangle[i] = 2.0f - static_cast<float>(i) * 0.02173913f;
    // The second half mirrors the first around the zero crossing at 92.
    for (int32_t i = half + 1; i < kPreviewLength; ++i)
        triangle[i] = -triangle[kPreviewLength - i];
}

int32_t previewShapeIndex(float waveForm)
{
    int32_t n = truncateToInt(kShapeDisplay.shown(waveForm));
    return (n >= 0 && n <= 3) ? n : 4;
}

void computePreview(const float* const tables[kPreviewShapeCount], float waveForm,
                    bool speedOn, float pitch, float* shape, float* envelope)
{
    const float* table = tables[previewShapeIndex(waveForm)];
    for (int32_t i = 0; i < kPreviewLength; ++i) {
        envelope[i] = speedOn ? table[i] : 1.0f;
        shape[i] = speedOn ? table[i] : 0.0f;
    }
    // A pitch a host set to NaN or infinity would make the step useless for
    // indexing; it counts like a step below one sample.
    double step = kPitchDisplay.shown(pitch) * 0.0032;
    if (!(step >= 1.0) || !std::isfinite(step))
        step = 1.0;
    // Only the step's position within one period matters; reducing it first
    // keeps a huge step from costing one subtraction per period.
    if (step >= kPreviewLength)
        step = std::fmod(step, static_cast<double>(kPreviewLength));
    const float* sine = tables[0];
    double phase = 0.0;
    for (int32_t i = 0; i < kPreviewLength; ++i) {
        int32_t k = static_cast<int32_t>(phase);
        envelope[i] *= std::fabs(sine[k < kPreviewLength ? k : kPreviewLength - 1]);
        phase += step;
        while (phase >= kPreviewLength)
            phase -= kPreviewLength;
    }
}
