// The five LFO wave tables and the carrier's table: 3600 entries each, one per
// tenth of a degree. Built once, on first use.
#pragma once

#include "effect/Parameters.h"

constexpr int kTableSize = 3600;

// Added to every input sample and taken off every carrier value, so that a
// silent input never decays into denormals.
constexpr float kAntiDenormal = 1.0e-7f;

// Passed by reference to the array, so that the sanitizer build checks every
// index against the table's bounds.
typedef float WaveTable[kTableSize];

struct WaveTables {
    WaveTable sine;      // (1 + cos) / 2, within 0..1
    // 2 * (sine - 0.5) - kAntiDenormal, entry by entry: the same three float
    // operations the carrier would do per sample, done once here, so the
    // output keeps every bit and the loop saves them.
    WaveTable carrier;
    WaveTable square;
    WaveTable sawUp;
    WaveTable sawDown;
    WaveTable triangle;
};

const WaveTables& waveTables();

// The LFO table of a shape number 0..4 (see shapeNumber).
const WaveTable& lfoTable(int32_t shape);
