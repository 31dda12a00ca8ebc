/*
 * Loads the plug-in library and hands its main a static callback that routes every request to the
 * most recently constructed host. That host counts requests by code, answers the version request,
 * counts as stray any request whose record is not registered live, and answers reqGetTime with the
 * calling thread's transport pointer. open and close maintain the live set under the mutex.
 */
#include "tools/validate/PluginHost.h"

#include "host/Opcodes.h"

#include <psapi.h>

namespace {

// Set by each constructor; with none, callback answers 0.
PluginHost* currentHost = nullptr;

// Thread-local, so each rendering thread answers with its own transport; a thread that never sets
// one answers null.
thread_local TransportInfo* timeAnswer = nullptr;
thread_local int timeRequests = 0;

// A host version every plug-in of this interface accepts.
constexpr intptr_t kHostVersion = 2400;

} // namespace

// Atomics in an array are not zero-initialized before C++20, so each count is stored to 0.
PluginHost::PluginHost() : library(nullptr), mainEntry(nullptr), strays(0)
{
    for (std::atomic<int>& c : counts)
        c.store(0);
    currentHost = this;
}

PluginHost::~PluginHost()
{
    if (library)
        FreeLibrary(library);
    // Cleared only if still this, so a later host stays current.
    if (currentHost == this)
        currentHost = nullptr;
}

bool PluginHost::load(const std::string& path, std::string& why)
{
    library = LoadLibraryA(path.c_str());
    if (!library) {
        why = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    mainEntry = reinterpret_cast<MainFn>(reinterpret_cast<void*>(GetProcAddress(library, "main")));
    if (!mainEntry) {
        why = path + " exports no main";
        return false;
    }
    return true;
}

// The record is registered only after main returns, so requests naming it from inside main count
// as strays.
EffectRecord* PluginHost::open()
{
    EffectRecord* record = mainEntry(&PluginHost::callback);
    if (record) {
        std::lock_guard<std::mutex> guard(lock);
        live.insert(record);
    }
    return record;
}

intptr_t PluginHost::close(EffectRecord* record)
{
    // The record stays live through opClose, so requests sent during closing are not strays.
    intptr_t answer = record->dispatchEntry(record, opClose, 0, 0, nullptr, 0.0f);
    std::lock_guard<std::mutex> guard(lock);
    live.erase(record);
    return answer;
}

void PluginHost::answerTimeWith(TransportInfo* info) { timeAnswer = info; }

int PluginHost::timeRequestsOnThisThread() { return timeRequests; }

int PluginHost::requestCount(int32_t code) const
{
    // Codes outside 0..63 are never counted and read 0.
    return code >= 0 && code < 64 ? counts[code].load() : 0;
}

size_t PluginHost::privateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(),
                                 reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                 sizeof counters))
        return 0;
    // Wine leaves PrivateUsage at 0; PagefileUsage is the same commit charge.
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

intptr_t PluginHost::callback(EffectRecord* record, int32_t code, int32_t, intptr_t, void*, float)
{
    // Index, value, pointer and float arguments are ignored.
    return currentHost ? currentHost->answer(record, code) : 0;
}

intptr_t PluginHost::answer(EffectRecord* record, int32_t code)
{
    // Counted before the stray check, so stray requests are counted by code too.
    if (code >= 0 && code < 64)
        ++counts[code];
    if (code == reqHostVersion)
        return kHostVersion;
    {
        // Only the version request, sent before any record exists, may come
        // without one; opClose may still send requests, so a record is
        // forgotten only after that answer.
        std::lock_guard<std::mutex> guard(lock);
        if (!record || live.count(record) == 0)
            ++strays;
    }
    // A reqGetTime naming a dead record is counted as stray and still answered.
    if (code == reqGetTime) {
        ++timeRequests;
        return reinterpret_cast<intptr_t>(timeAnswer);
    }
    return 0;
}
