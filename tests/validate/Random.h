// Random: the validator's own generator (splitmix64). A seed gives the same
// sequence of host actions on every build, whatever the C library offers.
#pragma once

#include <cstddef>
#include <cstdint>

class Random {
public:
    explicit Random(uint64_t seed) : state(seed) {}

    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 to n - 1; n must be above 0. The modulo bias is far below anything a
    // fuzz sequence cares about.
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }

    // lo to hi, both included.
    int32_t between(int32_t lo, int32_t hi)
    {
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
        return static_cast<int32_t>(lo + static_cast<int64_t>(next() % span));
    }

    bool chance(uint32_t percent) { return below(100) < percent; }

    // [0, 1), 24 bits: every value is exactly representable as a float.
    float unit() { return static_cast<float>(next() >> 40) / 16777216.0f; }

    // [-1, 1)
    float signedUnit() { return unit() * 2.0f - 1.0f; }

    template <typename T, size_t N>
    const T& pick(const T (&table)[N])
    {
        return table[below(static_cast<uint32_t>(N))];
    }

    // An independent stream for one scenario, so that running a scenario alone
    // replays the same actions as running it among the others.
    static uint64_t derive(uint64_t seed, uint64_t stream)
    {
        Random r(seed ^ (stream * 0xD1B54A32D192ED03ull));
        return r.next();
    }

private:
    uint64_t state;
};
