/*
 * Gives the tests a small lilv host. The constructor loads every bundle on LV2_PATH, looks the
 * plug-in up by kPluginUri and builds a URID map and unmap pair over one shared, locked table of
 * URI strings. presets() reads each related preset into port values matched by symbol, and
 * instantiate() wraps a lilv instance in an Lv2Instance. Each Lv2Instance owns its instance,
 * connects its own control array and an atom sequence buffer on the time port, and is active from
 * construction. Tests call clearEvents, then addPosition, then run for each block, and the
 * BundleHost must outlive every instance it made.
 */
#include "tests/lv2/BundleHost.h"

#include "lv2/PortTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <lv2/presets/presets.h>
#include <lv2/time/time.h>

// The plug-in pointer starts null and stays null when lookup fails, so presets() and instantiate()
// can test it.
BundleHost::BundleHost()
    : world_(lilv_world_new()), plugin_(nullptr), uridMap{}, uridUnmap{}, mapFeature{}
{
    // Run by hand, the test finds the bundle its build made; ctest says so
    // through LV2_PATH as any host's user would.
    setenv("LV2_PATH", GYRE_LV2_PATH, 0);
    // Reads LV2_PATH at this point, so the setenv above must come first.
    lilv_world_load_all(world_);
    LilvNode* uri = lilv_new_uri(world_, kPluginUri);
    // The plug-in belongs to the world's collection and is freed with the world, which is why the
    // URI node can be freed right after the lookup.
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
    // Only recorded as a failure: construction goes on, and callers check plugin() themselves.
    EXPECT_NE(plugin_, nullptr) << kPluginUri << " not found through LV2_PATH "
                                << std::getenv("LV2_PATH");
    // The handles hold this object's address, which is why copying is deleted.
    uridMap.handle = this;
    uridMap.map = &BundleHost::mapUri;
    uridUnmap.handle = this;
    uridUnmap.unmap = &BundleHost::unmapUri;
    mapFeature.URI = LV2_URID__map;
    mapFeature.data = &uridMap;
    // LV2 feature lists end with a null entry.
    withMap[0] = &mapFeature;
    withMap[1] = nullptr;
}

BundleHost::~BundleHost() { lilv_world_free(world_); }

// A linear search under the lock. A URID is the table index plus one, so 0 is never given out: the
// first URI gets 1, a new one gets 2, and the first asked again gets 1.
LV2_URID BundleHost::mapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    BundleHost* self = static_cast<BundleHost*>(handle);
    std::lock_guard<std::mutex> guard(self->urisLock);
    std::deque<std::string>& uris = self->uris;
    for (size_t i = 0; i < uris.size(); ++i) {
        if (uris[i] == uri)
            return static_cast<LV2_URID>(i + 1);
    }
    uris.push_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

const char* BundleHost::unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    BundleHost* self = static_cast<BundleHost*>(handle);
    std::lock_guard<std::mutex> guard(self->urisLock);
    const std::deque<std::string>& uris = self->uris;
    // 0, or any URID above the table size, gives null. The returned pointer stays valid after the
    // lock is released because strings are only appended, never erased.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

// The same table the plug-in maps through, so URIDs forged by the tests match the ones the plug-in
// reads.
LV2_URID BundleHost::map(const char* uri) { return mapUri(this, uri); }

namespace {

// Keeps only float-sized values whose symbol is a known control port; other symbols and sizes are
// dropped. count rises once per match, so a preset that sets every port reaches kControlPortCount.
void takePortValue(const char* symbol, void* user, const void* value, uint32_t size, uint32_t)
{
    PresetValues& preset = *static_cast<PresetValues*>(user);
    for (uint32_t i = 0; i < kControlPortCount; ++i) {
        if (std::strcmp(kControlPorts[i].symbol, symbol) == 0 && size == sizeof(float)) {
            std::memcpy(&preset.values[i], value, sizeof(float));
            ++preset.count;
        }
    }
}

} // namespace

std::vector<PresetValues> BundleHost::presets()
{
    std::vector<PresetValues> found;
    if (!plugin_)
        return found;
    LilvNode* presetClass = lilv_new_uri(world_, LV2_PRESETS__Preset);
    LilvNodes* nodes = lilv_plugin_get_related(plugin_, presetClass);
    LILV_FOREACH (nodes, i, nodes) {
        const LilvNode* node = lilv_nodes_get(nodes, i);
        // Loads the preset's own data into the world before its state is read.
        lilv_world_load_resource(world_, node);
        LilvState* state = lilv_state_new_from_world(world_, &uridMap, node);
        // A preset that lilv cannot turn into a state is left out.
        if (!state)
            continue;
        PresetValues preset{lilv_node_as_uri(node), "", {}, 0};
        if (const char* label = lilv_state_get_label(state))
            preset.label = label;
        lilv_state_emit_port_values(state, takePortValue, &preset);
        lilv_state_free(state);
        found.push_back(preset);
    }
    lilv_nodes_free(nodes);
    lilv_node_free(presetClass);
    return found;
}

// Features::None passes a null feature list.
std::unique_ptr<Lv2Instance> BundleHost::instantiate(double sampleRate, Features features)
{
    if (!plugin_)
        return nullptr;
    LilvInstance* instance = lilv_plugin_instantiate(
        plugin_, sampleRate, features == Features::Map ? withMap : nullptr);
    return instance ? std::make_unique<Lv2Instance>(*this, instance) : nullptr;
}

Lv2Instance::Lv2Instance(BundleHost& host, LilvInstance* instance)
    : host(host), instance(instance), events{}, forge{}, sequenceFrame{}
{
    // Ranges cover every port, so the control defaults are found at kFirstControlPort onward.
    float mins[kPortCount], maxs[kPortCount], defaults[kPortCount];
    lilv_plugin_get_port_ranges_float(host.plugin(), mins, maxs, defaults);
    for (uint32_t i = 0; i < kControlPortCount; ++i) {
        controls[i] = defaults[kFirstControlPort + i];
        lilv_instance_connect_port(instance, kFirstControlPort + i, &controls[i]);
    }
    // The forge maps its atom types once during init, so this local map does not need to outlive
    // the call.
    LV2_URID_Map map{&host, [](LV2_URID_Map_Handle h, const char* uri) {
                         return static_cast<BundleHost*>(h)->map(uri);
                     }};
    lv2_atom_forge_init(&forge, &map);
    // The sequence is set up and the time port connected before activation, so the first run sees
    // an empty sequence.
    clearEvents();
    connectTime(true);
    lilv_instance_activate(instance);
}

Lv2Instance::~Lv2Instance()
{
    // Deactivation must precede freeing.
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

void Lv2Instance::connect(uint32_t port, void* data)
{
    lilv_instance_connect_port(instance, port, data);
}

void Lv2Instance::connectAudio(const float* inL, const float* inR, float* outL, float* outR)
{
    connect(kPortInLeft, const_cast<float*>(inL));
    connect(kPortInRight, const_cast<float*>(inR));
    connect(kPortOutLeft, outL);
    connect(kPortOutRight, outR);
}

void Lv2Instance::connectTime(bool connected)
{
    // Null leaves the port unconnected; events written meanwhile remain in the buffer.
    lilv_instance_connect_port(instance, kPortTime, connected ? events : nullptr);
}

void Lv2Instance::clearEvents()
{
    // Rewinds the forge to the buffer's start and opens a new sequence header with unit 0.
    // sequenceFrame is never popped: the forge grows the open sequence's size with each event
    // appended.
    lv2_atom_forge_set_buffer(&forge, events, sizeof events);
    lv2_atom_forge_sequence_head(&forge, &sequenceFrame, 0);
}

// Each sequence event starts with its frame time, which must come before its body.
void Lv2Instance::beginEvent(int64_t frame) { lv2_atom_forge_frame_time(&forge, frame); }

void Lv2Instance::addPosition(int64_t frame, const HostPosition& p)
{
    beginEvent(frame);
    LV2_Atom_Forge_Frame object;
    // Only the fields `p` holds are written, so a position may lack any of them.
    lv2_atom_forge_object(&forge, &object, 0, host.map(LV2_TIME__Position));
    if (p.beat) {
        lv2_atom_forge_key(&forge, host.map(LV2_TIME__beat));
        lv2_atom_forge_double(&forge, *p.beat);
    }
    if (p.bar) {
        lv2_atom_forge_key(&forge, host.map(LV2_TIME__bar));
        lv2_atom_forge_long(&forge, static_cast<int64_t>(*p.bar));
    }
    if (p.frame) {
        lv2_atom_forge_key(&forge, host.map(LV2_TIME__frame));
        lv2_atom_forge_long(&forge, static_cast<int64_t>(*p.frame));
    }
    const std::pair<const char*, const std::optional<double>*> floats[] = {
        {LV2_TIME__barBeat, &p.barBeat},
        {LV2_TIME__beatsPerBar, &p.beatsPerBar},
        {LV2_TIME__beatsPerMinute, &p.beatsPerMinute},
        {LV2_TIME__speed, &p.speed},
    };
    for (const auto& [key, value] : floats) {
        if (*value) {
            lv2_atom_forge_key(&forge, host.map(key));
            // Narrowed to float, so a tempo such as 97.3 reaches the plug-in as the nearest float.
            lv2_atom_forge_float(&forge, static_cast<float>(**value));
        }
    }
    if (p.beatUnit) {
        lv2_atom_forge_key(&forge, host.map(LV2_TIME__beatUnit));
        lv2_atom_forge_int(&forge, static_cast<int32_t>(*p.beatUnit));
    }
    // Closes the object only; the sequence stays open for further events.
    lv2_atom_forge_pop(&forge, &object);
}

void Lv2Instance::addPositionWithTextTempo(int64_t frame, double beat)
{
    beginEvent(frame);
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_object(&forge, &object, 0, host.map(LV2_TIME__Position));
    lv2_atom_forge_key(&forge, host.map(LV2_TIME__beat));
    lv2_atom_forge_double(&forge, beat);
    lv2_atom_forge_key(&forge, host.map(LV2_TIME__speed));
    lv2_atom_forge_float(&forge, 1.0f);
    lv2_atom_forge_key(&forge, host.map(LV2_TIME__beatsPerMinute));
    // The tempo goes in as a three-byte string atom, not a number.
    lv2_atom_forge_string(&forge, "120", 3);
    lv2_atom_forge_pop(&forge, &object);
}

void Lv2Instance::run(uint32_t frames) { lilv_instance_run(instance, frames); }
