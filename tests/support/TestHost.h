// TestHost: plays the host. Loads the plug-in through its exported main (the
// built DLL under Wine, the linked core natively), answers the requests from
// a script and records every one of them.
#pragma once

#include "host/EffectRecord.h"
#include "host/TransportInfo.h"

#include <functional>
#include <mutex>
#include <vector>

struct RequestCall {
    EffectRecord* record;
    int32_t code;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
};

typedef EffectRecord* (*PluginMainFn)(HostRequestFn);

// The plug-in's exported main: from Gyre.dll beside the test program on
// Windows, the statically linked core with the test editor natively. Fails
// the test when missing.
PluginMainFn loadPluginMain();

// One host at a time answers the callback; the constructor makes it current.
class TestHost {
public:
    TestHost();
    ~TestHost();

    // Calls main through the plug-in's export. Null when the plug-in refused.
    EffectRecord* open();
    // opClose through the record.
    intptr_t close(EffectRecord* record);

    intptr_t dispatch(EffectRecord* record, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                      void* ptr = nullptr, float opt = 0.0f);

    std::vector<RequestCall> calls() const;
    int count(int32_t code) const;
    void clearCalls();

    // The script. Answers to reqHostVersion and reqGetTime, and a hook that
    // may answer any request first (return true to use its answer).
    intptr_t versionAnswer = 2400;
    bool answerTime = true;
    TransportInfo transport{};
    std::function<bool(const RequestCall&, intptr_t& answer)> hook;

    static intptr_t callback(EffectRecord* record, int32_t code, int32_t index, intptr_t value,
                             void* ptr, float opt);

private:
    intptr_t answer(const RequestCall& call);

    mutable std::mutex lock;
    std::vector<RequestCall> recorded;
};
