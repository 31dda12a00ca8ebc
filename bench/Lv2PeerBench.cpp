// lv2_peer_bench: a small LV2 host on lilv that times Gyre beside the ring
// modulators LV2 users already have, in one run, at 512-frame stereo blocks.
// Rounds interleave the plug-ins (in a rotating order) so that a busy machine
// slows all of them alike; the median round counts. A mono plug-in runs as
// two instances, one per channel, as a host runs it on a stereo track.
//   lv2_peer_bench [--rounds N] [--blocks N]
// LV2_PATH, when not set, is this build's bundle folder and /usr/lib/lv2.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

namespace {

// kRate is the sample rate given to every instance; kBlock is both the frame count of each run and
// the length of every input and output buffer.
constexpr double kRate = 44100.0;
constexpr uint32_t kBlock = 512;

// A control port named by its symbol and the value it gets; setPortValue compares the symbol with
// each port's own.
struct Setting {
    const char* symbol;
    float value;
};

struct Peer {
    const char* label;
    const char* uri;
    const char* preset;              // applied before the settings; may be null
    std::vector<Setting> settings;   // the rest stay at their defaults
};

// Each one a carrier times the input, with its LFO moving: Gyre as the
// callgrind figure is measured (program 4 in stereo), the others as ring
// modulators with a sine carrier.
const Peer kPeers[] = {
    {"Gyre", "urn:kestrova:gyre2", "urn:kestrova:gyre2:program:4", {{"stereo", 1.0f}}},
    {"Calf Ring Modulator", "http://calf.sourceforge.net/plugins/RingModulator", nullptr, {}},
    {"swh Ringmod with LFO (x2)", "http://plugin.org.uk/swh-plugins/ringmod_1i1o1l", nullptr,
     {{"depthp", 2.0f}, {"freq", 440.0f}, {"sin", 1.0f}}},
};

// The URID table: a URI's id is its index plus one, so ids start at 1.
std::vector<std::string> uris;

// Linear search: the first URI asked gets 1 and the next new one gets 2, while asking the first
// again returns 1. The handle is unused, so the constructor calls this directly with null.
LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri)
{
    auto found = std::find(uris.begin(), uris.end(), uri);
    if (found != uris.end())
        return static_cast<LV2_URID>(found - uris.begin() + 1);
    uris.push_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

LV2_URID_Map uridMap{nullptr, mapUri};
LV2_Feature mapFeature{LV2_URID__map, &uridMap};
// The null-terminated feature list offers URID mapping alone.
const LV2_Feature* features[] = {&mapFeature, nullptr};

// One plug-in on a stereo signal: its instances, their control values and
// every buffer they are connected to.
class Runner {
public:
    // Input ports are connected straight to inL's and inR's data, so both vectors must outlive the
    // Runner.
    Runner(LilvWorld* world, const LilvPlugin* plugin, const Peer& peer,
           const std::vector<float>& inL, const std::vector<float>& inR);
    ~Runner();
    // True once at least one instance was made.
    bool ready() const { return !instances.empty(); }
    void runBlock();

private:
    void setPortValue(const char* symbol, float value);
    static void presetValue(const char* symbol, void* self, const void* value, uint32_t size,
                            uint32_t type);

    const LilvPlugin* plugin;
    std::vector<LilvInstance*> instances;   // owned
    std::vector<float> controls;             // by port index
    std::vector<std::vector<float>> outputs;
    // Shared by every instance's atom inputs; alignas(8) keeps the atom header on the 64-bit
    // boundary atoms use.
    alignas(8) uint8_t events[256] = {};     // an empty atom sequence for each atom input
};

Runner::Runner(LilvWorld* world, const LilvPlugin* plugin, const Peer& peer,
               const std::vector<float>& inL, const std::vector<float>& inR)
    : plugin(plugin)
{
    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> mins(ports), maxs(ports);
    controls.resize(ports);
    // Ports without a default get NaN here, which the next loop turns into 0.
    lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), controls.data());
    for (float& v : controls)
        v = std::isnan(v) ? 0.0f : v;
    // Preset values land first so that a peer's own settings override any port they share.
    if (peer.preset) {
        LilvNode* preset = lilv_new_uri(world, peer.preset);
        lilv_world_load_resource(world, preset);
        if (LilvState* state = lilv_state_new_from_world(world, &uridMap, preset)) {
            lilv_state_emit_port_values(state, presetValue, this);
            lilv_state_free(state);
        }
        lilv_node_free(preset);
    }
    for (const Setting& s : peer.settings)
        setPortValue(s.symbol, s.value);

    LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
    uint32_t audioIns = 0;
    // Counts audio inputs: a plug-in with exactly one runs as two copies, one per channel.
    for (uint32_t p = 0; p < ports; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        audioIns += lilv_port_is_a(plugin, port, audio) && lilv_port_is_a(plugin, port, input);
    }
    const int copies = audioIns == 1 ? 2 : 1;
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(events);
    // A body-sized sequence holds no events.
    sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
    sequence->atom.type = mapUri(nullptr, LV2_ATOM__Sequence);

    // Every copy is connected to the same controls array, so one setting reaches both. A failed
    // instantiation stops the loop, and a Runner with no instance reports not ready.
    for (int c = 0; c < copies; ++c) {
        LilvInstance* instance = lilv_plugin_instantiate(plugin, kRate, features);
        if (!instance)
            break;
        instances.push_back(instance);
        uint32_t audioIn = 0;
        for (uint32_t p = 0; p < ports; ++p) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
            const bool in = lilv_port_is_a(plugin, port, input);
            void* data = nullptr;
            if (lilv_port_is_a(plugin, port, control)) {
                data = &controls[p];   // outputs write here too; nobody reads them
            } else if (lilv_port_is_a(plugin, port, audio) && in) {
                // With two copies, copy 0 reads left and copy 1 right; with one copy, the first
                // audio input reads left and every later one right.
                const std::vector<float>& source = (copies == 2 ? c : audioIn) == 0 ? inL : inR;
                data = const_cast<float*>(source.data());
                ++audioIn;
            } else if (lilv_port_is_a(plugin, port, audio)) {
                // Moving an inner vector when outputs grows keeps its storage, so pointers already
                // handed to ports stay valid.
                outputs.emplace_back(kBlock);
                data = outputs.back().data();
            } else if (lilv_port_is_a(plugin, port, atom) && in) {
                // Ports of any other kind, atom outputs included, are connected to null.
                data = events;
            }
            lilv_instance_connect_port(instance, p, data);
        }
        // Activated only after each port is connected.
        lilv_instance_activate(instance);
    }
    lilv_node_free(atom);
    lilv_node_free(input);
    lilv_node_free(control);
    lilv_node_free(audio);
}

Runner::~Runner()
{
    for (LilvInstance* instance : instances) {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
}

// Sets every port with that symbol; an unknown symbol changes nothing. Instances read the new
// value on their next run, since they hold pointers into controls.
void Runner::setPortValue(const char* symbol, float value)
{
    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    for (uint32_t p = 0; p < ports; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        if (std::strcmp(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), symbol) == 0)
            controls[p] = value;
    }
}

void Runner::presetValue(const char* symbol, void* self, const void* value, uint32_t size,
                         uint32_t)
{
    // Only values of float size are taken; any other preset value is ignored.
    if (size == sizeof(float)) {
        float v;
        std::memcpy(&v, value, sizeof v);
        static_cast<Runner*>(self)->setPortValue(symbol, v);
    }
}

// A mono plug-in's two copies run one after the other, so one call is one stereo block.
void Runner::runBlock()
{
    for (LilvInstance* instance : instances)
        lilv_instance_run(instance, kBlock);
}

// For an even count this is the upper of the two middle values: with four values, index 2.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 41, blocks = 400;
    // Flags are read in pairs and unknown ones skipped; a count that is not a number gives 0 from
    // atoi, raised to 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--blocks"))
            blocks = std::max(1, std::atoi(argv[i + 1]));
    }
    // The last argument 0 keeps an LV2_PATH that is already set.
    setenv("LV2_PATH", GYRE_LV2_PATH ":/usr/lib/lv2", 0);
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);

    std::vector<float> inL(kBlock), inR(kBlock);
    uint32_t seed = 12345u;
    for (uint32_t k = 0; k < kBlock; ++k) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the LCG state over 2^24 lie in [0, 1), so inputs lie in [-0.5, 0.5).
        inL[k] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        // Since 7 is odd and 512 a power of two, k * 7 % 512 visits every index once, so the right
        // channel is the left reordered and scaled by 0.8.
        inR[k] = inL[(k * 7) % kBlock] * 0.8f;
    }

    std::vector<std::unique_ptr<Runner>> runners;
    // Runners keep kPeers' order, so index 0 is Gyre when the table is printed.
    for (const Peer& peer : kPeers) {
        LilvNode* uri = lilv_new_uri(world, peer.uri);
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        if (!plugin) {
            std::fprintf(stderr, "lv2_peer_bench: %s not found (LV2_PATH %s)\n", peer.uri,
                         std::getenv("LV2_PATH"));
            lilv_world_free(world);
            return 1;
        }
        runners.push_back(std::make_unique<Runner>(world, plugin, peer, inL, inR));
        if (!runners.back()->ready()) {
            std::fprintf(stderr, "lv2_peer_bench: %s refused to instantiate\n", peer.uri);
            // Instances are freed before the world their plugins belong to.
            runners.clear();
            lilv_world_free(world);
            return 1;
        }
        // These warm-up blocks are not timed.
        for (int b = 0; b < 50; ++b)   // warm caches and any lazy set-up
            runners.back()->runBlock();
    }

    const size_t n = runners.size();
    std::vector<std::vector<double>> nsPerFrame(n);
    for (int r = 0; r < rounds; ++r) {
        for (size_t j = 0; j < n; ++j) {
            // Round r starts with runner r mod n: with three runners, round 1 runs 1, 2, 0.
            const size_t i = (j + r) % n;
            const auto start = std::chrono::steady_clock::now();
            for (int b = 0; b < blocks; ++b)
                runners[i]->runBlock();
            const std::chrono::duration<double, std::nano> took =
                std::chrono::steady_clock::now() - start;
            // Divided by the frames, not by the instances, so a mono plug-in's two copies add up
            // to one stereo frame's cost.
            nsPerFrame[i].push_back(took.count() / (static_cast<double>(blocks) * kBlock));
        }
    }

    // Gyre's median is the divisor of the "against Gyre" column.
    const double gyre = median(nsPerFrame[0]);
    std::printf("%d rounds of %d blocks of %u stereo frames at %.0f Hz; median round\n\n",
                rounds, blocks, kBlock, kRate);
    std::printf("| Plug-in | ns per stereo frame | fastest round | against Gyre |\n");
    std::printf("|---|---|---|---|\n");
    for (size_t i = 0; i < n; ++i) {
        const double m = median(nsPerFrame[i]);
        const double best = *std::min_element(nsPerFrame[i].begin(), nsPerFrame[i].end());
        std::printf("| %s | %.2f | %.2f | %.1fx |\n", kPeers[i].label, m, best, m / gyre);
    }
    // Runners go before the world, as on the error paths.
    runners.clear();
    lilv_world_free(world);
    return 0;
}
