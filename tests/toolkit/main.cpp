/*
 * Prepares the GUI test support before gtest reads its flags and runs.
 */
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    prepareGuiTests();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
