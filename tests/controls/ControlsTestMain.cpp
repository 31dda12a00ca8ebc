#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    prepareGuiTests();   // bitmaps come from this program's own resources
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
