/*
 * Builds the LFO and carrier tables once from formulas, one entry per tenth of a degree, and gives
 * the LFO one table per shape number. lfoTable sends every number outside 0..3 to the triangle,
 * the same rule shapeNumber keeps.
 */
#include "effect/WaveTables.h"

#include <cmath>

namespace {

// The formula tables are rounded to 5 decimal places before they become
// floats, so every build holds exactly the same values.
float rounded(double x) { return static_cast<float>(std::round(x * 100000.0) / 100000.0); }

WaveTables build()
{
    WaveTables t{};
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < kTableSize; ++i) {
        double degrees = i / 10.0;
        // Entry 0 is 1, entry 1800 (180 degrees) is 0.
        t.sine[i] = rounded((1.0 + std::cos(degrees * pi / 180.0)) / 2.0);
        // Built from the already rounded float sine, so the carrier follows the sine table
        // exactly.
        t.carrier[i] = 2.0f * (t.sine[i] - 0.5f) - kAntiDenormal;
        t.sawUp[i] = rounded(i / 3600.0);
        t.sawDown[i] = rounded(1.0 - i / 3600.0);
        t.triangle[i] = rounded(i <= 1800 ? i / 1800.0 : 2.0 - i / 1800.0);
        float square;
        // Each edge of the square ramps over ten entries: up to 1 by entry 10, down to 0.1 at
        // 1800, then back up from 3591.
        if (i <= 10)
            square = i / 10.0f;
        else if (i <= 1791)
            square = 1.0f;
        else if (i <= 1800)
            square = (1801 - i) / 10.0f;
        else if (i <= 3591)
            square = 0.0f;
        else
            square = (i - 3591) / 10.0f;
        t.square[i] = square;
    }
    return t;
}

} // namespace

const WaveTables& waveTables()
{
    // C++ initialises a function-local static once, even when threads race to the first call, so
    // every caller shares one copy.
    static const WaveTables tables = build();
    return tables;
}

const WaveTable& lfoTable(int32_t shape)
{
    const WaveTables& t = waveTables();
    switch (shape) {
    case 0: return t.sine;
    case 1: return t.square;
    case 2: return t.sawUp;
    case 3: return t.sawDown;
    default: return t.triangle;
    }
}
