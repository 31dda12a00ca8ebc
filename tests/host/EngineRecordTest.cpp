/*
 * Drives the effect only through its record, as a TestHost opens it, to check engine behaviour a
 * host can observe. One test plays the shared engine scenario and compares every produced line
 * with a golden file; one checks that opSetActive resets the oscillator so the next block starts
 * at a fixed sample; one counts the host requests made while rendering with Sync on and off. Each
 * test opens its own host and record and closes it at the end.
 */
#include "effect/Parameters.h"
#include "host/Opcodes.h"
#include "tests/support/EngineScenario.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void render(EffectRecord* record, bool add, int32_t frames, float input,
            std::vector<float>& outL, std::vector<float>& outR)
{
    // At least one sample per buffer, so a zero or negative frame count still hands the entry
    // valid pointers.
    std::vector<float> inL(frames > 0 ? frames : 1, input), inR = inL;
    outL.assign(inL.size(), 0.0f);
    outR.assign(inL.size(), 0.0f);
    float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
    (add ? record->processAddEntry : record->processReplaceEntry)(record, ins, outs, frames);
}

} // namespace

TEST(EngineRecord, PlaysTheGoldenScenarioBitForBit)
{
    TestHost host;
    EffectRecord* record = host.open();
    ASSERT_NE(record, nullptr);
    std::vector<std::string> golden = readGoldenLines(GYRE_GOLDEN_DIR "/engine-scenario.txt");
    ASSERT_FALSE(golden.empty()) << "golden file missing";
    std::vector<std::string> played = playEngineScenario(record, host.transport);
    // Sizes are compared first, so the loop below may index both vectors.
    ASSERT_EQ(played.size(), golden.size());
    for (size_t i = 0; i < golden.size(); ++i)
        EXPECT_EQ(played[i], golden[i]);
    host.close(record);
}

TEST(EngineRecord, SetActiveRestartsAtTheTopOfTheCosine)
{
    TestHost host;
    EffectRecord* record = host.open();
    ASSERT_NE(record, nullptr);
    host.dispatch(record, opSetSampleRate, 0, 0, nullptr, 44100.0f);
    std::vector<float> l, r;
    render(record, false, 300, 0.5f, l, r);
    // After 300 frames have moved the phase, activation must reset it; only the first sample of
    // the next block is checked.
    host.dispatch(record, opSetActive, 0, 1);
    render(record, false, 4, 0.5f, l, r);
    EXPECT_EQ(l[0], (0.5f + 1e-7f) * (1.0f - 1e-7f));
    host.close(record);
}

TEST(EngineRecord, SyncAsksForTheTimeOncePerBlockAndOnlyWithSyncOn)
{
    TestHost host;
    EffectRecord* record = host.open();
    ASSERT_NE(record, nullptr);
    host.transport.tempo = 120.0;
    host.transport.timeFlags = kTimeFieldsValid | kTransportChanged;
    std::vector<float> l, r;
    for (float sync : {1.0f, 0.0f}) {
        record->setParamEntry(record, kSync, sync);
        for (int32_t frames : {0, 1, 512}) {
            for (bool add : {false, true}) {
                // Cleared before each block, so the count covers just that block, including the
                // empty one.
                host.clearCalls();
                render(record, add, frames, 0.5f, l, r);
                std::vector<RequestCall> calls = host.calls();
                if (sync > 0.5f) {
                    ASSERT_EQ(calls.size(), 1u) << frames;
                    EXPECT_EQ(calls[0].code, reqGetTime);
                    EXPECT_EQ(calls[0].value, kTimeFieldsValid);
                    EXPECT_EQ(calls[0].record, record);
                } else {
                    EXPECT_TRUE(calls.empty()) << frames;
                }
            }
        }
    }
    host.close(record);
}
