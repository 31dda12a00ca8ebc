// Noise: integer noise turned into floats by exact steps, so that every build
// feeds the very same input bits (no libm call whose last bit may differ).
#pragma once

#include <cstdint>

class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed) {}

    // Within -0.8 to 0.8.
    float next()
    {
        advance();
        return static_cast<float>((state >> 8) & 0xFFFFFFu) / 16777216.0f * 1.6f - 0.8f;
    }

    // A whole number below n, from the same sequence.
    uint32_t below(uint32_t n)
    {
        advance();
        return (state >> 8) % n;
    }

private:
    void advance() { state = state * 1664525u + 1013904223u; }

    uint32_t state;
};
