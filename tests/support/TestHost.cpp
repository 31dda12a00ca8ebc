#include "tests/support/TestHost.h"

#include "host/Opcodes.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include "host/PluginMain.h"
#include "tests/support/FakeEditor.h"
#endif

namespace {
TestHost* currentHost = nullptr;
}

PluginMainFn loadPluginMain()
{
#ifdef _WIN32
    static HMODULE module = LoadLibraryA("Gyre.dll");
    EXPECT_NE(module, nullptr) << "Gyre.dll not found beside the test program";
    if (!module)
        return nullptr;
    return reinterpret_cast<PluginMainFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "main")));
#else
    // The linked core with the test double for an editor, where the DLL has
    // its bitmap editor: the record's editor bit is set in both.
    return [](HostRequestFn callback) { return pluginMain(callback, makeFakeEditor); };
#endif
}

TestHost::TestHost() { currentHost = this; }

TestHost::~TestHost()
{
    if (currentHost == this)
        currentHost = nullptr;
}

EffectRecord* TestHost::open()
{
    PluginMainFn entry = loadPluginMain();
    return entry ? entry(&TestHost::callback) : nullptr;
}

intptr_t TestHost::close(EffectRecord* record)
{
    return record->dispatchEntry(record, opClose, 0, 0, nullptr, 0.0f);
}

intptr_t TestHost::dispatch(EffectRecord* record, int32_t opcode, int32_t index, intptr_t value,
                            void* ptr, float opt)
{
    return record->dispatchEntry(record, opcode, index, value, ptr, opt);
}

std::vector<RequestCall> TestHost::calls() const
{
    std::lock_guard<std::mutex> guard(lock);
    return recorded;
}

int TestHost::count(int32_t code) const
{
    std::lock_guard<std::mutex> guard(lock);
    int n = 0;
    for (const RequestCall& call : recorded)
        n += call.code == code;
    return n;
}

void TestHost::clearCalls()
{
    std::lock_guard<std::mutex> guard(lock);
    recorded.clear();
}

intptr_t TestHost::answer(const RequestCall& call)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        recorded.push_back(call);
    }
    intptr_t scripted = 0;
    if (hook && hook(call, scripted))
        return scripted;
    switch (call.code) {
    case reqHostVersion:
        return versionAnswer;
    case reqGetTime:
        return answerTime ? reinterpret_cast<intptr_t>(&transport) : 0;
    default:
        return 0;
    }
}

intptr_t TestHost::callback(EffectRecord* record, int32_t code, int32_t index, intptr_t value,
                            void* ptr, float opt)
{
    if (!currentHost)
        return 0;
    return currentHost->answer(RequestCall{record, code, index, value, ptr, opt});
}
