// The modulator's parameters: their indices and the one table that describes
// each of them (names, unit, range, kind, how its texts read), with the LFO's
// shape and note-value tables. The effect and its engine, the editor's texts
// and the format adapters read a parameter's description from here.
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

constexpr int32_t kShapeCount = 5;
// The host's texts of shape numbers 0 to 4.
extern const char* const kShapeNames[kShapeCount];

constexpr int32_t kNoteCount = 18;

extern const char* const kNoteNames[kNoteCount];
extern const float kNoteLengths[kNoteCount];   // in quarter notes

// The unit a rate shows in while it is a note value.
constexpr const char* kNoteUnit = "Note";

// A value v shows as v * scale + offset in its unit, in double so that every
// float value converts exactly; the texts then truncate or round that. The
// free rate takes the engine's single-precision constants as they are, so
// that the editor's field, the host's text and the sound agree on the rate.
struct DisplayScale {
    double scale;
    double offset;

    constexpr double shown(double v) const { return v * scale + offset; }
    // The same in single precision: the engine's own arithmetic, which the
    // host's text of a free rate shows as it is.
    constexpr float inSingle(float v) const
    {
        return v * static_cast<float>(scale) + static_cast<float>(offset);
    }
};

constexpr DisplayScale kPitchDisplay{4999.0, 1.0};                     // Hz, 1 to 5000
constexpr DisplayScale kPercentDisplay{100.0, 0.0};                    // %, 0 to 100
constexpr DisplayScale kFreeRateDisplay{static_cast<double>(9.99f),    // Hz, 0.01 to 10
                                        static_cast<double>(0.01f)};
// Shape number, truncated: 0 to 4.
constexpr DisplayScale kShapeDisplay{static_cast<double>(kShapeCount - 1), 0.0};
// Note number, rounded: 0 to 17.
constexpr DisplayScale kNoteDisplay{static_cast<double>(kNoteCount - 1), 0.0};

// The value shown as `shown`: the inverse of the scale, computed in double
// and rounded to float once, so that a float value shown as the nearest float
// and taken back comes out as it was wherever the unit's floats are dense
// enough to tell it from its neighbours. Not limited: a number outside the
// unit's range gives a value outside 0..1, NaN gives NaN.
float valueShownAs(const DisplayScale& display, double shown);

// What a parameter is, in terms every host and format can map to its own.
// Values are 0..1 in every kind; host texts truncate, the editor's round.
enum class ParamKind : uint8_t {
    // A number in `unit`: `display` of the value. Hosts show it as a whole
    // number; typed, it is taken as a percentage of the range.
    Continuous,
    // Off up to 0.5, on above: `offText` or `onText`. Typed, a number above
    // 0.5 is on.
    Switch,
    // One of the LFO's kShapeCount shapes: its shape number is `display` of
    // the value, truncated. Typed texts are not taken.
    Shape,
    // The LFO's rate. While Sync is off, a free rate in `unit`: `display` of
    // the value, which hosts show to four decimals as the engine computes it.
    // While Sync is on, a note value: the nearest of kNoteNames by
    // kNoteDisplay, in kNoteUnit. Typed, a percentage of the range.
    Rate,
};

struct ParamInfo {
    int32_t index;          // its ParamIndex, which is also its row
    const char* name;       // what hosts and users read: "Mix Level"
    const char* id;         // short, unique, an identifier: "mix_level"
    ParamKind kind;
    const char* unit;       // Continuous and Rate: "Hz", "%"; else empty
    DisplayScale display;   // Continuous, Shape and Rate
    const char* offText;    // Switch
    const char* onText;     // Switch
    const char* comment;    // what the value does, for hosts that show it
};

constexpr ParamInfo continuousParam(int32_t index, const char* name, const char* id,
                                    const char* unit, DisplayScale display, const char* comment)
{
    return {index, name, id, ParamKind::Continuous, unit, display, "", "", comment};
}

constexpr ParamInfo switchParam(int32_t index, const char* name, const char* id,
                                const char* offText, const char* onText, const char* comment)
{
    return {index, name, id, ParamKind::Switch, "", DisplayScale{0.0, 0.0}, offText, onText,
            comment};
}

constexpr ParamInfo shapeParam(int32_t index, const char* name, const char* id,
                               const char* comment)
{
    return {index, name, id, ParamKind::Shape, "", kShapeDisplay, "", "", comment};
}

constexpr ParamInfo rateParam(int32_t index, const char* name, const char* id, const char* unit,
                              DisplayScale display, const char* comment)
{
    return {index, name, id, ParamKind::Rate, unit, display, "", "", comment};
}

// Every parameter, by index. A new parameter is its index above and a row
// here; its value in each program and its place in the order a program
// switch reaches the editor (both in ModulatorEffect.cpp); and the code that
// makes its sound. The host's texts and the LV2 ports follow from the row.
inline constexpr ParamInfo kParams[kParamCount] = {
    continuousParam(kPitch, "Pitch", "pitch", "Hz", kPitchDisplay, "Carrier frequency."),
    continuousParam(kDepth, "Depth", "depth", "%", kPercentDisplay,
                    "How far the LFO raises the carrier: 100 % adds up to 5000 Hz."),
    shapeParam(kWaveForm, "WaveForm", "waveform", "Shape of the LFO."),
    switchParam(kSync, "Sync", "sync", "Off", "On",
                "Locks the LFO to the host's tempo and position."),
    rateParam(kSpeed, "Speed", "speed", "Hz", kFreeRateDisplay,
              "Rate of the LFO: free while Sync is off, one cycle per note value at the "
              "host's tempo while it is on."),
    continuousParam(kInputLevel, "Input Level", "input_level", "%", kPercentDisplay,
                    "Kept and switched with the presets; it does not act on the sound."),
    continuousParam(kOutputLevel, "Output Level", "output_level", "%", kPercentDisplay,
                    "Gain of the output."),
    continuousParam(kMixLevel, "Mix Level", "mix_level", "%", kPercentDisplay,
                    "Share of the modulated signal against the dry one."),
    switchParam(kEnableSpeed, "Enable Speed", "enable_speed", "Off", "On",
                "When off, the LFO leaves the carrier at the Pitch frequency."),
    switchParam(kMonoStereo, "Mono/Stereo", "stereo", "Mono", "Stereo",
                "On: the right carrier runs 90 degrees ahead of the left one."),
};

constexpr bool rowsFollowTheIndices()
{
    for (int32_t i = 0; i < kParamCount; ++i) {
        if (kParams[i].index != i || !kParams[i].name || !kParams[i].id)
            return false;
    }
    return true;
}
static_assert(rowsFollowTheIndices(), "kParams needs one row per parameter, in index order");

// Whether `order` names every parameter once: for the fixed orders in which
// a program switch reaches the editor and the editor its controls.
constexpr bool namesEveryParameterOnce(const int32_t (&order)[kParamCount])
{
    bool seen[kParamCount] = {};
    for (int32_t index : order) {
        if (index < 0 || index >= kParamCount || seen[index])
            return false;
        seen[index] = true;
    }
    return true;
}

// Float to int, truncating toward zero, for values a host may have set to
// anything: a NaN counts as 0 and out-of-range values stop at the int limits.
int32_t truncateToInt(double x);

// The shape number 0..4 of a WaveForm value: (v * 4) truncated; every number
// outside 0..3 is the triangle.
int32_t shapeNumber(float waveForm);

// The note number of a Speed value, (v * 17 + 0.5) truncated, brought into
// 0..17 so that no caller reads outside the note table.
int32_t noteNumber(float speed);
