// BundleHost: a small LV2 host on lilv for the tests. It finds Gyre by its
// URI through LV2_PATH, as hosts do, maps URIDs, reads the presets and makes
// instances; Lv2Instance runs one with buffers of its own and writes
// time:Position events into its time port.
#pragma once

#include "effect/Parameters.h"
#include "lv2/PortTable.h"
#include "lv2/TransportTracker.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

struct PresetValues {
    std::string uri;
    std::string label;
    float values[kControlPortCount];   // in the ports' units
    int count;                         // values the preset set
};

class Lv2Instance;

class BundleHost {
public:
    // The plug-in is null (and the test fails) when LV2_PATH does not lead to it.
    BundleHost();
    ~BundleHost();
    BundleHost(const BundleHost&) = delete;
    BundleHost& operator=(const BundleHost&) = delete;

    LilvWorld* world() const { return world_; }
    const LilvPlugin* plugin() const { return plugin_; }
    // [any thread] As hosts do: instances are made on one thread while others
    // write their time events on another, and both map.
    LV2_URID map(const char* uri);
    // The host's URID map and unmap, as lilv's state functions take them.
    LV2_URID_Map* uridMapper() { return &uridMap; }
    LV2_URID_Unmap* uridUnmapper() { return &uridUnmap; }
    std::vector<PresetValues> presets();

    // What the host offers: its URID map, or nothing at all, as lv2apply.
    enum class Features { Map, None };
    // Null when the plug-in refuses to be made.
    std::unique_ptr<Lv2Instance> instantiate(double sampleRate, Features features = Features::Map);

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid);

    LilvWorld* world_;            // owned
    const LilvPlugin* plugin_;    // borrowed from the world
    std::mutex urisLock;
    std::deque<std::string> uris;   // guarded by urisLock; a deque: unmapped texts stay where they are
    LV2_URID_Map uridMap;
    LV2_URID_Unmap uridUnmap;
    LV2_Feature mapFeature;
    const LV2_Feature* withMap[2];
};

// One plug-in instance with its own control values, an atom buffer on the
// time port and the audio buffers the caller connects. Activated on creation.
class Lv2Instance {
public:
    Lv2Instance(BundleHost& host, LilvInstance* instance);
    ~Lv2Instance();   // deactivates and frees
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    float controls[kControlPortCount];   // connected to the control ports; the defaults at first

    void connect(uint32_t port, void* data);
    // The four audio ports in one call; any of them may be null.
    void connectAudio(const float* inL, const float* inR, float* outL, float* outR);
    // Connects the time port to the instance's sequence, or to null.
    void connectTime(bool connected);
    // Empties the time port's sequence; the next run sees no events.
    void clearEvents();
    // Appends a time:Position at `frame` with the fields `p` has, in the atom
    // types the time vocabulary gives them.
    void addPosition(int64_t frame, const HostPosition& p);
    // Appends a time:Position whose tempo is a string rather than a number.
    void addPositionWithTextTempo(int64_t frame, double beat);
    void run(uint32_t frames);
    LilvInstance* lilv() const { return instance; }

private:
    void beginEvent(int64_t frame);

    BundleHost& host;            // borrowed; outlives its instances
    LilvInstance* instance;      // owned
    alignas(8) uint8_t events[4096];
    LV2_Atom_Forge forge;
    LV2_Atom_Forge_Frame sequenceFrame;
};
