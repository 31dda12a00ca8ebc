// gyre-golden: plays the engine scenario through the natively linked plug-in
// and prints the golden file to standard output:
//   build/native/bin/gyre-golden > tests/golden/engine-scenario.txt
// A changed golden is a changed sound: commit it alone and say why.
#include "host/Opcodes.h"
#include "host/PluginMain.h"
#include "tests/support/EngineScenario.h"

#include <cstdio>

namespace {

TransportInfo transport;

intptr_t answer(EffectRecord*, int32_t code, int32_t, intptr_t, void*, float)
{
    if (code == reqHostVersion)
        return 2400;
    if (code == reqGetTime)
        return reinterpret_cast<intptr_t>(&transport);
    return 0;
}

} // namespace

int main()
{
    EffectRecord* record = pluginMain(&answer, nullptr);
    if (!record) {
        std::fprintf(stderr, "gyre-golden: the plug-in refused to open\n");
        return 1;
    }
    std::printf("# The engine scenario of tests/support/EngineScenario.cpp, one line per\n"
                "# segment: frames, FNV-1a hash of every output bit (left, right, frame by\n"
                "# frame) and every 97th left sample as a bit pattern.\n"
                "# tolerance: 0 (bit-identical; native, 32-bit and 64-bit builds agree)\n"
                "# Regenerate: build/native/bin/gyre-golden > tests/golden/engine-scenario.txt\n");
    for (const std::string& line : playEngineScenario(record, transport))
        std::printf("%s\n", line.c_str());
    record->dispatchEntry(record, opClose, 0, 0, nullptr, 0.0f);
    return 0;
}
