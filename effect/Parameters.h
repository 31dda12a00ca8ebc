// The modulator's parameter indices, LFO shape codes and the note-value table
// shared by the host texts, the synchronised LFO and the editor's note menu.
#pragma once

#include <cstdint>

constexpr int32_t kProgramCount = 9;
constexpr int32_t kParamCount = 10;

enum ParamIndex : int32_t {
    kPitch = 0,
    kDepth = 1,
    kWaveForm = 2,
    kSync = 3,
    kSpeed = 4,
    kInputLevel = 5,
    kOutputLevel = 6,
    kMixLevel = 7,
    kEnableSpeed = 8,
    kMonoStereo = 9,
};

// The shape codes equal the tags of the editor's five shape buttons.
enum ShapeCode : int32_t {
    kShapeSine = 1000,
    kShapeSquare = 1001,
    kShapeSawUp = 1002,
    kShapeSawDown = 1003,
    kShapeTriangle = 1004,
};

constexpr int32_t kNoteCount = 18;

extern const char* const kNoteNames[kNoteCount];
extern const float kNoteLengths[kNoteCount];   // in quarter notes

// Float to int, truncating toward zero, for values a host may have set to
// anything: a NaN counts as 0 and out-of-range values stop at the int limits.
int32_t truncateToInt(double x);

// The shape number 0..4 of a WaveForm value: (v * 4) truncated; every number
// outside 0..3 is the triangle.
int32_t shapeNumber(float waveForm);

// The note number of a Speed value, (v * 17 + 0.5) truncated, brought into
// 0..17 so that no caller reads outside the note table.
int32_t noteNumber(float speed);
