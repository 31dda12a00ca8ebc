// EditorTexts: the texts the editor's fields show for parameter values, the
// parsers that read typed texts back, and the waveform preview's curves.
// Plain C++ over numbers and buffers, so the converters are tested without a
// window.
#pragma once

#include "effect/Parameters.h"

#include <cstdint>

// Each maker shows a value in its unit through the parameter's own scale
// (effect/Parameters.h), rounded where the host's texts truncate, into a
// 32-character buffer of its own, and returns that buffer; the text is valid
// until the same maker runs again, so callers copy it at once. The argument
// is a double so that a value written as a decimal (0.005) is taken as
// written; the editor passes its floats, which convert exactly. A value a
// host may have set to anything (NaN, infinities, far outside 0..1) still
// gives a short text.
const char* percentText(double v);    // "50%"
const char* pitchText(double v);      // "2501Hz"
const char* freeRateText(double v);   // "2.5Hz"
const char* noteText(double v);       // "1/8 T"

// The first three read a number from the start of `text`, accepting a decimal
// comma, which they turn into a point in place, and take it back through the
// same scale in single precision. A text without a number, or a NaN, counts
// as 0; the result lies within 0..1.
float parsePercent(char* text);
float parsePitch(char* text);
float parseFreeRate(char* text);
// The note value whose name equals the whole text (case matters), or 0.
float parseNote(const char* text);

// One period of each wave shape, one sample per pixel column of the preview.
constexpr int32_t kPreviewLength = 184;
constexpr int32_t kPreviewShapeCount = 5;   // sine, square, rising saw, falling saw, triangle

// Fills the five tables in that order; each points to kPreviewLength floats.
void fillPreviewTables(float* const tables[kPreviewShapeCount]);

// The two preview curves for a WaveForm value, the speed oscillator switch and
// a Pitch value: `shape` gets one period of the chosen shape (a flat zero
// line while the oscillator is off) and `envelope` that shape, or 1.0, times
// the rectified sine stepped at the pitch's rate. Both get kPreviewLength
// samples.
void computePreview(const float* const tables[kPreviewShapeCount], float waveForm,
                    bool speedOn, float pitch, float* shape, float* envelope);

// The preview shape for a WaveForm value: 0 to 3 for sine to falling saw,
// 4 (the triangle) for anything else.
int32_t previewShapeIndex(float waveForm);
