// PluginHost: the validator's host. Loads the plug-in DLL the way a host
// does (LoadLibrary, GetProcAddress "main"), answers its requests through a
// callback of its own and checks that every request names a live record.
#pragma once

#include "host/EffectRecord.h"
#include "host/TransportInfo.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include <windows.h>

// One loaded plug-in. The callback is a plain function, so the host it
// answers for is process-wide; the validator loads one plug-in at a time.
class PluginHost {
public:
    PluginHost();
    ~PluginHost();   // frees the library; every effect must be closed by then

    // Answers false with a reason when the library or its main is missing.
    bool load(const std::string& path, std::string& why);

    // main with our callback; null when the plug-in refused. The record is
    // registered as live until close.
    EffectRecord* open();
    // opClose; the record is dead afterwards. Answers what the entry answered.
    intptr_t close(EffectRecord* record);

    // The answer the calling thread gives to reqGetTime: a transport record
    // (which must stay valid while that thread renders) or null.
    static void answerTimeWith(TransportInfo* info);
    // reqGetTime requests the calling thread has answered so far.
    static int timeRequestsOnThisThread();

    // Requests that named no live record, or a null record where only the
    // version request may; a plug-in that does this confuses a real host.
    int strayRequests() const { return strays.load(); }
    int requestCount(int32_t code) const;

    // The process's private bytes, 0 when the platform does not say.
    static size_t privateBytes();

private:
    static intptr_t callback(EffectRecord* record, int32_t code, int32_t index, intptr_t value,
                             void* ptr, float opt);
    intptr_t answer(EffectRecord* record, int32_t code);

    typedef EffectRecord* (*MainFn)(HostRequestFn);

    HMODULE library;
    MainFn mainEntry;
    mutable std::mutex lock;          // guards live
    std::set<EffectRecord*> live;
    std::atomic<int> strays;
    std::atomic<int> counts[64];      // by request code, 0..63
};
