// Regression cases found by the reliability battery (tests/validate and the
// native fuzzer): hostile values a host may send, through the record only.
#include "host/Opcodes.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kFrames = 512;

// Renders `blocks` blocks of a constant input through the replacing entry and
// answers the largest output magnitude seen, or infinity for a non-finite one.
float largestOutput(EffectRecord* record, int blocks, float input)
{
    std::vector<float> in(kFrames, input), outL(kFrames), outR(kFrames);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    float largest = 0.0f;
    for (int b = 0; b < blocks; ++b) {
        record->processReplaceEntry(record, inputs, outputs, kFrames);
        for (int k = 0; k < kFrames; ++k) {
            for (float y : {outL[k], outR[k]}) {
                if (!std::isfinite(y))
                    return INFINITY;
                largest = std::fmax(largest, std::fabs(y));
            }
        }
    }
    return largest;
}

struct NegativeStepCase {
    const char* what;
    int32_t index;
    float value;
};

// A negative Pitch, or a negative Depth through the LFO, makes the carrier
// run backwards: its phase falls below 0 within a block, where the sine
// table has no entries.
const NegativeStepCase kNegativeSteps[] = {
    {"Pitch -5", 0, -5.0f},
    {"Pitch -1e30", 0, -1e30f},
    {"Depth -5", 1, -5.0f},
    {"Depth -1e30", 1, -1e30f},
};

} // namespace

TEST(HostileParameters, NegativeCarrierFrequencyStaysWithinTheSineTable)
{
    for (const NegativeStepCase& c : kNegativeSteps) {
        SCOPED_TRACE(c.what);
        TestHost host;
        EffectRecord* record = host.open();
        ASSERT_NE(record, nullptr);
        record->setParamEntry(record, c.index, c.value);
        // Mix 1, Output 1: every output is the input times a cosine, so no
        // output may exceed the input; a value read from outside the table
        // would show as something larger.
        float largest = largestOutput(record, 8, 0.5f);
        EXPECT_LE(largest, 0.5f * (1.0f + 1e-6f));
        host.close(record);
    }
}
