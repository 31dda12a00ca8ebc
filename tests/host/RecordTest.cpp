#include "host/Opcodes.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

TEST(Record, HostThatAnswersOneGetsTheFilledRecord)
{
    TestHost host;
    EffectRecord* record = host.open();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->signature, fourCharCode("ZavP"));
    EXPECT_EQ(record->programCount, 9);
    EXPECT_EQ(record->paramCount, 10);
    EXPECT_EQ(record->inputCount, 2);
    EXPECT_EQ(record->outputCount, 2);
    EXPECT_EQ(record->attributeBits, 25);
    EXPECT_EQ(record->effectId, fourCharCode("Qrm3"));
    EXPECT_EQ(record->effectRevision, 1);
    EXPECT_EQ(record->auxFloat, 1.0f);
    EXPECT_EQ(host.close(record), 1);
}
