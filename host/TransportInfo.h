// TransportInfo: the host's record of musical position and tempo, answered to
// reqGetTime. Owned by the host; the effect reads three fields during one block.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kTransportChanged = 1;   // realign the synchronised LFO
constexpr int32_t kTimeFieldsValid = 1536; // both bits: position and tempo are valid

struct TransportInfo {
    double samplePos;        // the host's; not read
    double sampleRate;       // the host's; not read
    double systemTime;       // the host's; not read
    double position;         // musical position in quarter notes
    double tempo;            // quarter notes per minute
    double barStart;         // the host's; not read
    double cycleStart;       // the host's; not read
    double cycleEnd;         // the host's; not read
    int32_t timeSigNum;      // the host's; not read
    int32_t timeSigDen;      // the host's; not read
    int32_t smpteOffset;     // the host's; not read
    int32_t smpteRate;       // the host's; not read
    int32_t clocks;          // the host's; not read
    int32_t timeFlags;       // kTransportChanged, kTimeFieldsValid
};

static_assert(offsetof(TransportInfo, position) == 24, "host transport layout");
static_assert(offsetof(TransportInfo, tempo) == 32, "host transport layout");
static_assert(offsetof(TransportInfo, timeFlags) == 84, "host transport layout");
static_assert(sizeof(TransportInfo) >= 88, "host transport layout");
