/*
 * Holds the texts of the LFO shapes and note values, each note value's length in quarter notes,
 * and the conversions from a stored 0..1 value to what it shows. valueShownAs undoes a
 * DisplayScale, and truncateToInt guards the float-to-int step that shapeNumber and noteNumber
 * both rely on.
 */
#include "effect/Parameters.h"

#include <cmath>
#include <limits>

const char* const kShapeNames[kShapeCount] = {"Sine", "Square", "Saw pos.", "Saw neg.",
                                              "Triangle"};

const char* const kNoteNames[kNoteCount] = {
    "1/1",   "1/2",   "1/4",   "1/8",   "1/16",   "1/32",
    "1/1 T", "1/2 T", "1/4 T", "1/8 T", "1/16 T", "1/32 T",
    "1/1 D", "1/2 D", "1/4 D", "1/8 D", "1/16 D", "1/32 D",
};

// Triplets are two thirds of the plain value (1/4 T = 2/3 of a quarter) and dotted values half as
// long again (1/4 D = 1.5).
const float kNoteLengths[kNoteCount] = {
    4.0f,        2.0f,        1.0f,        0.5f,        0.25f,        0.125f,
    8.0f / 3.0f, 4.0f / 3.0f, 2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 6.0f, 1.0f / 12.0f,
    6.0f,        3.0f,        1.5f,        0.75f,       0.375f,       0.1875f,
};

float valueShownAs(const DisplayScale& display, double shown)
{
    // Example: kPitchDisplay shown as 2500 gives (2500 - 1) / 4999, just under 0.5.
    return static_cast<float>((shown - display.offset) / display.scale);
}

int32_t truncateToInt(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (x <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

int32_t shapeNumber(float waveForm)
{
    int32_t n = truncateToInt(kShapeDisplay.inSingle(waveForm));
    // Example: 0.5 * 4 = 2 gives "Saw pos."; a value of 1.0 gives 4 and a negative one falls below
    // 0, so both end as the triangle.
    return (n >= 0 && n < kShapeCount - 1) ? n : kShapeCount - 1;
}

int32_t noteNumber(float speed)
{
    // Adding 0.5 before truncating rounds to the nearest note: 0.5 * 17 + 0.5 = 9, which is "1/8
    // T".
    int32_t n = truncateToInt(kNoteDisplay.inSingle(speed) + 0.5f);
    if (n < 0)
        return 0;
    return n > kNoteCount - 1 ? kNoteCount - 1 : n;
}
