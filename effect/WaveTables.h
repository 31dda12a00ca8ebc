// The five LFO wave tables and the carrier's sine table: 3600 entries each,
// one per tenth of a degree, all values within 0..1. Built once at load.
#pragma once

#include "effect/Parameters.h"

constexpr int kTableSize = 3600;

struct WaveTables {
    float sine[kTableSize];
    float square[kTableSize];
    float sawUp[kTableSize];
    float sawDown[kTableSize];
    float triangle[kTableSize];
};

const WaveTables& waveTables();

// The LFO table of a shape number 0..4 (see shapeNumber).
const float* lfoTable(int32_t shape);
