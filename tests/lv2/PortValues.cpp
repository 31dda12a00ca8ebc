// lv2-port-values: the numbers a shell test needs to play the same settings
// through Gyre.lv2 and through the DLL, which takes 0..1 values:
//   lv2-port-values settings SYMBOL VALUE [SYMBOL VALUE]...
//       for port values in their units, one line "NAME=VALUE" per parameter
//       they set, with the effect's name and the value PortUnits gives it;
//       of the two Speed ports only the one that matches Sync (as set here,
//       else program 0's)
//   lv2-port-values preset N
//       preset N of the bundle found through LV2_PATH, as lilv reads it: one
//       line "SYMBOL VALUE" per port, then "exact" when every port that sets
//       a parameter gives the effect program N's value to the bit, else
//       "inexact" and the symbols that do not
// Values are written with 9 significant digits, which name every float.
#include "host/Opcodes.h"
#include "host/PluginMain.h"
#include "lv2/PortTable.h"
#include "lv2/PortUnits.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

namespace {

intptr_t answer(EffectRecord*, int32_t code, int32_t, intptr_t, void*, float)
{
    return code == reqHostVersion ? 2400 : 0;
}

int portOf(const char* symbol)
{
    for (uint32_t port = 0; port < kControlPortCount; ++port) {
        if (std::strcmp(kControlPorts[port].symbol, symbol) == 0)
            return static_cast<int>(port);
    }
    return -1;
}

LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    std::vector<std::string>& uris = *static_cast<std::vector<std::string>*>(handle);
    for (size_t i = 0; i < uris.size(); ++i) {
        if (uris[i] == uri)
            return static_cast<LV2_URID>(i + 1);
    }
    uris.push_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

struct Preset {
    float values[kControlPortCount];
    bool found[kControlPortCount];
};

void takeValue(const char* symbol, void* user, const void* value, uint32_t size, uint32_t)
{
    Preset& preset = *static_cast<Preset*>(user);
    const int port = portOf(symbol);
    if (port >= 0 && size == sizeof(float)) {
        std::memcpy(&preset.values[port], value, sizeof(float));
        preset.found[port] = true;
    }
}

bool readPreset(int program, Preset& preset)
{
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    std::vector<std::string> uris;
    LV2_URID_Map map{&uris, mapUri};
    const std::string uri = std::string(kPluginUri) + ":program:" + std::to_string(program);
    LilvNode* node = lilv_new_uri(world, uri.c_str());
    lilv_world_load_resource(world, node);
    LilvState* state = lilv_state_new_from_world(world, &map, node);
    if (state)
        lilv_state_emit_port_values(state, takeValue, &preset);
    lilv_state_free(state);
    lilv_node_free(node);
    lilv_world_free(world);
    return state != nullptr;
}

int printPreset(int program)
{
    Preset preset{};
    if (!readPreset(program, preset)) {
        std::fprintf(stderr, "lv2-port-values: no preset %d through LV2_PATH\n", program);
        return 1;
    }
    EffectRecord* r = pluginMain(&answer, nullptr);
    if (!r)
        return 1;
    r->dispatchEntry(r, opSetProgram, 0, program, nullptr, 0.0f);
    const float sync = r->getParamEntry(r, kSync);
    std::string inexact;
    for (uint32_t port = 0; port < kControlPortCount; ++port) {
        if (!preset.found[port]) {
            std::fprintf(stderr, "lv2-port-values: preset %d sets no %s\n", program,
                         kControlPorts[port].symbol);
            r->dispatchEntry(r, opClose, 0, 0, nullptr, 0.0f);
            return 1;
        }
        std::printf("%s %.9g\n", kControlPorts[port].symbol,
                    static_cast<double>(preset.values[port]));
        const float value = r->getParamEntry(r, kControlPorts[port].parameter);
        if (PortUnits::sets(port, sync) &&
            PortUnits::toEffect(port, preset.values[port]) != value)
            inexact += std::string(" ") + kControlPorts[port].symbol;
    }
    std::printf("%s%s\n", inexact.empty() ? "exact" : "inexact", inexact.c_str());
    r->dispatchEntry(r, opClose, 0, 0, nullptr, 0.0f);
    return 0;
}

int printSettings(int count, char** pairs)
{
    EffectRecord* r = pluginMain(&answer, nullptr);
    if (!r)
        return 1;
    float values[kControlPortCount];
    bool given[kControlPortCount] = {};
    for (int i = 0; i + 1 < count; i += 2) {
        const int port = portOf(pairs[i]);
        if (port < 0) {
            std::fprintf(stderr, "lv2-port-values: no port %s\n", pairs[i]);
            r->dispatchEntry(r, opClose, 0, 0, nullptr, 0.0f);
            return 2;
        }
        // As lv2apply reads a value: to double, then to the port's float.
        values[port] = static_cast<float>(std::strtod(pairs[i + 1], nullptr));
        given[port] = true;
    }
    const uint32_t syncPort = kFirstControlPort + kSync;
    const float sync = given[syncPort] ? PortUnits::toEffect(syncPort, values[syncPort])
                                       : r->getParamEntry(r, kSync);
    for (uint32_t port = 0; port < kControlPortCount; ++port) {
        if (!given[port] || !PortUnits::sets(port, sync))
            continue;
        char name[256] = {};
        r->dispatchEntry(r, opGetParamName, kControlPorts[port].parameter, 0, name, 0.0f);
        std::printf("%s=%.9g\n", name,
                    static_cast<double>(PortUnits::toEffect(port, values[port])));
    }
    r->dispatchEntry(r, opClose, 0, 0, nullptr, 0.0f);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "settings") == 0 && argc % 2 == 0)
        return printSettings(argc - 2, argv + 2);
    if (argc == 3 && std::strcmp(argv[1], "preset") == 0)
        return printPreset(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: lv2-port-values settings [SYMBOL VALUE]... | preset N\n");
    return 2;
}
