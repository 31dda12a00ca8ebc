/*
 * Checks the record that opening the effect hands back. When the host answers the version request
 * with 1, every field of the record is filled. Opening first sends a version request that carries
 * no record, and a host answering 0 gets no effect. Reads and writes outside the ten parameters
 * have no effect, and two effects opened from one host stay independent. Each test opens and
 * closes the effect through TestHost and inspects its recorded requests.
 */
#include "host/Opcodes.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

TEST(Record, HostThatAnswersOneGetsTheFilledRecord)
{
    TestHost host;
    host.versionAnswer = 1;
    EffectRecord* record = host.open();
    ASSERT_NE(record, nullptr);
    // fourCharCode packs four characters into one tag, so the fields are compared as tags.
    EXPECT_EQ(record->signature, fourCharCode("ZavP"));
    EXPECT_EQ(record->programCount, 9);
    EXPECT_EQ(record->paramCount, 10);
    EXPECT_EQ(record->inputCount, 2);
    EXPECT_EQ(record->outputCount, 2);
    EXPECT_EQ(record->attributeBits, 25);
    EXPECT_EQ(record->reservedA, 0);
    EXPECT_EQ(record->reservedB, 0);
    EXPECT_EQ(record->auxA, 0);
    EXPECT_EQ(record->auxB, 0);
    EXPECT_EQ(record->auxC, 0);
    EXPECT_EQ(record->auxFloat, 1.0f);
    EXPECT_NE(record->effectObject, nullptr);
    EXPECT_EQ(record->hostData, nullptr);
    EXPECT_EQ(record->effectId, fourCharCode("Qrm3"));
    EXPECT_EQ(record->effectRevision, 1);
    EXPECT_NE(record->dispatchEntry, nullptr);
    EXPECT_NE(record->processAddEntry, nullptr);
    EXPECT_NE(record->processReplaceEntry, nullptr);
    EXPECT_NE(record->setParamEntry, nullptr);
    EXPECT_NE(record->getParamEntry, nullptr);
    // Every byte of the trailing area must be zero.
    for (char byte : record->tail)
        EXPECT_EQ(byte, 0);
    // A successful close answers 1.
    EXPECT_EQ(host.close(record), 1);
}

TEST(Record, MainAsksForTheHostVersionWithoutARecord)
{
    TestHost host;
    EffectRecord* record = host.open();
    ASSERT_NE(record, nullptr);
    // The first request comes before any record exists, so every one of its arguments must be
    // empty or zero.
    std::vector<RequestCall> calls = host.calls();
    ASSERT_FALSE(calls.empty());
    const RequestCall& first = calls.front();
    EXPECT_EQ(first.code, reqHostVersion);
    EXPECT_EQ(first.record, nullptr);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.value, 0);
    EXPECT_EQ(first.ptr, nullptr);
    EXPECT_EQ(first.opt, 0.0f);
    host.close(record);
}

TEST(Record, HostVersionZeroGetsNoEffect)
{
    TestHost host;
    host.versionAnswer = 0;
    // No record is returned, and exactly one request is recorded.
    EXPECT_EQ(host.open(), nullptr);
    // Only the version request: nothing was built that could ask for more.
    EXPECT_EQ(host.calls().size(), 1u);
}

TEST(Record, GetParamOutsideTheTenAnswersZero)
{
    TestHost host;
    EffectRecord* record = host.open();
    ASSERT_NE(record, nullptr);
    for (int32_t index : {-1, 10, 11, 1000}) {
        SCOPED_TRACE(index);
        // Writes outside 0..9 are dropped: reading back gives 0, and parameter 0 keeps program 0's
        // value of 0.5.
        record->setParamEntry(record, index, 0.7f);
        EXPECT_EQ(record->getParamEntry(record, index), 0.0f);
    }
    EXPECT_EQ(record->getParamEntry(record, 0), 0.5f);   // program 0 is untouched
    host.close(record);
}

TEST(Record, TwoMainsGiveTwoIndependentEffects)
{
    TestHost host;
    EffectRecord* first = host.open();
    EffectRecord* second = host.open();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->effectObject, second->effectObject);

    // Changing the first effect's Depth and program must leave the second on program 0 with Depth
    // 0.1.
    first->setParamEntry(first, 1, 0.9f);
    host.dispatch(first, opSetProgram, 0, 4);
    EXPECT_EQ(second->getParamEntry(second, 1), 0.1f);
    EXPECT_EQ(host.dispatch(second, opGetProgram), 0);

    EXPECT_EQ(host.close(first), 1);
    // The second effect still answers after the first is gone.
    EXPECT_EQ(second->getParamEntry(second, 1), 0.1f);
    // The second effect's dispatch still answers, here with interface version 2200.
    EXPECT_EQ(host.dispatch(second, opGetInterfaceVersion), 2200);
    EXPECT_EQ(host.close(second), 1);
}
