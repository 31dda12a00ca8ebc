#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <ole2.h>

int main(int argc, char** argv)
{
    prepareGuiTests();
    // OLE's drag loop and the shell link objects the tests make need it on
    // this thread before the first frame exists.
    OleInitialize(nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    OleUninitialize();
    return failed;
}
