// The controls tests load their bitmaps from this program's own resources.
#include "host/ModuleInstance.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    moduleInstance = GetModuleHandle(nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
