// TestHost: the host of the tests that drive the plug-in through its exported
// main: the built Gyre.dll under Wine, the linked core natively, so that the
// native suites run the core under the sanitizers. The host library answers
// the requests from a script and records every one of them.
#pragma once

#include "hostkit/Plugin.h"

typedef hostkit::Request RequestCall;

// The plug-in's exported main: from Gyre.dll beside the test program on
// Windows, the statically linked core with the test editor natively. Fails
// the test when missing.
PluginMainFn loadPluginMain();

// One host at a time answers the callback; the constructor makes it current.
// Tests of the classes alone make their effects themselves with its callback
// and never load the DLL: main is looked for at the first open.
class TestHost : public hostkit::Plugin {
public:
    TestHost();

    EffectRecord* open();
    intptr_t dispatch(EffectRecord* record, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                      void* ptr = nullptr, float opt = 0.0f);
};
