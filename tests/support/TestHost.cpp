#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include "host/PluginMain.h"
#include "tests/support/FakeEditor.h"
#endif

PluginMainFn loadPluginMain()
{
#ifdef _WIN32
    // Loaded once for the whole run: every TestHost answers for the same DLL.
    static hostkit::Library library("Gyre.dll");
    EXPECT_TRUE(library.ok()) << "Gyre.dll not found beside the test program: "
                              << library.error();
    return library.main();
#else
    // The linked core with the test double for an editor, where the DLL has
    // its bitmap editor: the record's editor bit is set in both.
    return [](HostRequestFn callback) { return pluginMain(callback, makeFakeEditor); };
#endif
}

TestHost::TestHost() : hostkit::Plugin(PluginMainFn(nullptr)) {}

EffectRecord* TestHost::open()
{
    if (!ok())
        setMain(loadPluginMain());
    return hostkit::Plugin::open();
}

intptr_t TestHost::dispatch(EffectRecord* record, int32_t opcode, int32_t index, intptr_t value,
                            void* ptr, float opt)
{
    return record->dispatchEntry(record, opcode, index, value, ptr, opt);
}
