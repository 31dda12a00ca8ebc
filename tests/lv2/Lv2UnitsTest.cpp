// The ports in their units: what PortUnits makes of a port value, the
// presets as hosts restore them against the DLL's programs, and a host's
// session saved and reloaded.
#include "host/Opcodes.h"
#include "lv2/PortTable.h"
#include "lv2/PortUnits.h"
#include "tests/lv2/BundleHost.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <lv2/atom/atom.h>
#include <unistd.h>

namespace {

constexpr double kRate = 44100.0;
constexpr uint32_t kBlock = 512;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kPitchPort = kFirstControlPort + kPitch;
constexpr uint32_t kDepthPort = kFirstControlPort + kDepth;
constexpr uint32_t kShapePort = kFirstControlPort + kWaveForm;
constexpr uint32_t kSyncPort = kFirstControlPort + kSync;
constexpr uint32_t kStereoPort = kFirstControlPort + kMonoStereo;

uint32_t bitsOf(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

struct MapCase {
    uint32_t port;
    float from;
    float to;
};

// toEffect: port value -> the effect's value.
const MapCase kToEffect[] = {
    {kPitchPort, 1.0f, 0.0f},
    {kPitchPort, 5000.0f, 1.0f},
    {kPitchPort, 2500.5f, 0.5f},
    {kPitchPort, -14996.0f, -3.0f},    // outside the range, not limited
    {kDepthPort, 35.0f, 0.35f},
    {kDepthPort, 100.0f, 1.0f},
    {kPortSpeedRate, 0.01f, 0.0f},
    {kPortSpeedRate, 10.0f, 1.0f},     // 1.0000000235 in double
    {kPortSpeedRate, 5.005f, 0.5f},
    {kShapePort, 3.0f, 0.75f},
    {kShapePort, 2.6f, 0.65f},         // not rounded: the effect truncates to Saw pos.
    {kPortSpeedNote, 14.0f, 14 * 0.05882353f},   // what the editor's note menu stores
    {kPortSpeedNote, 17.0f, 1.0f},
    {kSyncPort, 0.3f, 1.0f},           // on above 0, as LV2 has it
    {kSyncPort, 0.0f, 0.0f},
    {kStereoPort, -1.0f, 0.0f},
    {kStereoPort, kNaN, 0.0f},
    {kStereoPort, kInf, 1.0f},
    {kControlPortCount, 5.0f, 0.0f},   // no such port
};

// toPort: the effect's value -> port value.
const MapCase kToPort[] = {
    {kPitchPort, 0.5f, 2500.5f},
    {kPitchPort, 0.0f, 1.0f},
    {kDepthPort, 0.35f, 35.0f},
    {kPortSpeedRate, 0.1f, 1.00899994f},   // 9.99f x 0.1f + 0.01f in double, then float
    {kPortSpeedRate, 1.0f, 10.0f},
    {kShapePort, 0.3f, 1.0f},              // the shape the effect plays: truncated
    {kShapePort, 1.0f, 4.0f},
    {kShapePort, -1.0f, 4.0f},             // the effect shows anything else as Triangle
    {kPortSpeedNote, 0.8f, 14.0f},         // rounded, as the effect picks the note
    {kPortSpeedNote, 0.45f, 8.0f},
    {kPortSpeedNote, 1.5f, 17.0f},         // the effect plays the last note
    {kPortSpeedNote, kNaN, 0.0f},
    {kSyncPort, 0.5f, 0.0f},               // the effect counts on strictly above 0.5
    {kSyncPort, 0.51f, 1.0f},
    {kControlPortCount, 0.5f, 0.0f},
};

} // namespace

TEST(PortUnitsMapping, TakesPortValuesToTheEffectsValues)
{
    for (const MapCase& c : kToEffect) {
        SCOPED_TRACE("port " + std::to_string(c.port) + " at " + std::to_string(c.from));
        EXPECT_EQ(bitsOf(PortUnits::toEffect(c.port, c.from)), bitsOf(c.to));
    }
    EXPECT_TRUE(std::isnan(PortUnits::toEffect(kPitchPort, kNaN)));
    EXPECT_EQ(PortUnits::toEffect(kDepthPort, kInf), kInf);
}

TEST(PortUnitsMapping, TakesTheEffectsValuesToPortValues)
{
    for (const MapCase& c : kToPort) {
        SCOPED_TRACE("port " + std::to_string(c.port) + " at " + std::to_string(c.from));
        EXPECT_EQ(bitsOf(PortUnits::toPort(c.port, c.from)), bitsOf(c.to));
    }
    EXPECT_TRUE(std::isnan(PortUnits::toPort(kPortSpeedRate, kNaN)));
}

TEST(PortUnitsMapping, SyncPicksTheSpeedPort)
{
    EXPECT_EQ(PortUnits::portFor(kSpeed, 0.0f), kPortSpeedRate);
    EXPECT_EQ(PortUnits::portFor(kSpeed, 1.0f), kPortSpeedNote);
    EXPECT_EQ(PortUnits::portFor(kSpeed, 0.5f), kPortSpeedRate);   // on strictly above 0.5
    EXPECT_EQ(PortUnits::portFor(kSpeed, kNaN), kPortSpeedRate);
    EXPECT_EQ(PortUnits::portFor(kMixLevel, 1.0f), kFirstControlPort + kMixLevel);
    EXPECT_EQ(PortUnits::portFor(kParamCount, 0.0f), kControlPortCount);
    EXPECT_EQ(PortUnits::portFor(-1, 0.0f), kControlPortCount);

    for (uint32_t port = 0; port < kControlPortCount; ++port) {
        SCOPED_TRACE(kControlPorts[port].symbol);
        EXPECT_EQ(PortUnits::sets(port, 0.0f), port != kPortSpeedNote);
        EXPECT_EQ(PortUnits::sets(port, 1.0f), port != kPortSpeedRate);
    }
    EXPECT_FALSE(PortUnits::sets(kControlPortCount, 0.0f));
}

// The control ports follow from the parameter table: each parameter's port
// bears its id, a rate's note port stands for the same parameter, and no two
// ports of the plug-in, audio and time included, share a symbol, which would
// make a description hosts refuse.
TEST(PortTable, EachParameterHasThePortItsIdNamesAndNoSymbolRepeats)
{
    for (int32_t p = 0; p < kParamCount; ++p) {
        SCOPED_TRACE(kParams[p].id);
        EXPECT_STREQ(kControlPorts[PortUnits::portFor(p, 0.0f)].symbol, kParams[p].id);
        EXPECT_EQ(kControlPorts[PortUnits::portFor(p, 1.0f)].parameter, p);
    }
    std::set<std::string> symbols;
    for (const ControlPortInfo& port : kControlPorts)
        EXPECT_TRUE(symbols.insert(port.symbol).second) << port.symbol;
    for (const AudioPortInfo& port : kAudioPorts)
        EXPECT_TRUE(symbols.insert(port.symbol).second) << port.symbol;
    EXPECT_TRUE(symbols.insert("time").second);   // the time port's, as the bundle writes it
}

// What the DLL's editor stores from its buttons and menus comes back from the
// ports to the bit: the five shapes, the eighteen notes and both sides of
// each switch.
TEST(PortUnitsMapping, EveryValueTheEditorsChoicesStoreRoundTrips)
{
    struct Choices {
        uint32_t port;
        int count;
        float step;
    };
    const Choices choices[] = {{kShapePort, 5, 0.25f},
                               {kPortSpeedNote, kNoteCount, 0.05882353f},
                               {kSyncPort, 2, 1.0f},
                               {kFirstControlPort + kEnableSpeed, 2, 1.0f},
                               {kStereoPort, 2, 1.0f}};
    for (const Choices& c : choices) {
        for (int i = 0; i < c.count; ++i) {
            const float v = static_cast<float>(i) * c.step;
            EXPECT_EQ(PortUnits::toPort(c.port, v), static_cast<float>(i))
                << kControlPorts[c.port].symbol << " " << i;
            EXPECT_EQ(bitsOf(PortUnits::toEffect(c.port, PortUnits::toPort(c.port, v))),
                      bitsOf(v))
                << kControlPorts[c.port].symbol << " " << i;
        }
    }
}

namespace {

// Stereo input noise, and the output of one render.
struct Take {
    explicit Take(uint32_t frames) : inL(frames), inR(frames), outL(frames), outR(frames)
    {
        uint32_t seed = 41;
        for (uint32_t k = 0; k < frames; ++k) {
            seed = seed * 1664525u + 1013904223u;
            inL[k] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            inR[k] = inL[k] * -0.5f;
        }
    }
    std::vector<float> inL, inR, outL, outR;
};

::testing::AssertionResult sameBits(const Take& a, const Take& b)
{
    for (size_t k = 0; k < a.outL.size(); ++k) {
        if (bitsOf(a.outL[k]) != bitsOf(b.outL[k]) || bitsOf(a.outR[k]) != bitsOf(b.outR[k]))
            return ::testing::AssertionFailure() << "first difference at frame " << k;
    }
    return ::testing::AssertionSuccess();
}

// Plays the take's blocks from frame `from` on to `to` (0: the end), with a host rolling on from
// quarter note 2 at 120 a minute when `timed` (a position at the start of
// each block), with no time at all otherwise.
void play(Lv2Instance& lv2, Take& t, bool timed, uint32_t from = 0, uint32_t to = 0)
{
    for (uint32_t at = from; at < (to ? to : t.inL.size()); at += kBlock) {
        lv2.clearEvents();
        if (timed) {
            HostPosition p;
            p.beat = 2.0 + at / kRate * 2.0;
            p.beatsPerMinute = 120.0;
            p.speed = 1.0;
            lv2.addPosition(0, p);
        }
        lv2.connectAudio(&t.inL[at], &t.inR[at], &t.outL[at], &t.outR[at]);
        lv2.run(kBlock);
    }
}

// The DLL's side: the same take through the record, its host answering the
// same time (the changed flag on the first block only) or none.
void play(TestHost& host, EffectRecord* r, Take& t, bool timed, uint32_t from = 0,
          uint32_t to = 0)
{
    host.answerTime = timed;
    for (uint32_t at = from; at < (to ? to : t.inL.size()); at += kBlock) {
        host.transport = TransportInfo{};
        host.transport.position = 2.0 + at / kRate * 2.0;
        host.transport.tempo = 120.0;
        host.transport.timeFlags = kTimeFieldsValid | (at == 0 ? kTransportChanged : 0);
        float* ins[2] = {&t.inL[at], &t.inR[at]};
        float* outs[2] = {&t.outL[at], &t.outR[at]};
        r->processReplaceEntry(r, ins, outs, static_cast<int32_t>(kBlock));
    }
}

struct PortWrite {
    Lv2Instance* instance;
    int count;
};

// What a host does with each port value of a state it restores.
void writePort(const char* symbol, void* user, const void* value, uint32_t size, uint32_t)
{
    PortWrite& w = *static_cast<PortWrite*>(user);
    for (uint32_t port = 0; port < kControlPortCount; ++port) {
        if (std::strcmp(kControlPorts[port].symbol, symbol) == 0 && size == sizeof(float)) {
            std::memcpy(&w.instance->controls[port], value, sizeof(float));
            ++w.count;
        }
    }
}

const void* readPort(const char* symbol, void* user, uint32_t* size, uint32_t* type)
{
    std::pair<Lv2Instance*, LV2_URID>& from = *static_cast<std::pair<Lv2Instance*, LV2_URID>*>(user);
    for (uint32_t port = 0; port < kControlPortCount; ++port) {
        if (std::strcmp(kControlPorts[port].symbol, symbol) == 0) {
            *size = sizeof(float);
            *type = from.second;
            return &from.first->controls[port];
        }
    }
    *size = 0;
    *type = 0;
    return nullptr;
}

// Restores a preset through lilv, as a host's preset menu does.
int restorePreset(BundleHost& bundle, Lv2Instance& lv2, const std::string& uri)
{
    LilvNode* node = lilv_new_uri(bundle.world(), uri.c_str());
    lilv_world_load_resource(bundle.world(), node);
    LilvState* state = lilv_state_new_from_world(bundle.world(), bundle.uridMapper(), node);
    PortWrite w{&lv2, 0};
    if (state)
        lilv_state_restore(state, lv2.lilv(), writePort, &w, 0, nullptr);
    lilv_state_free(state);
    lilv_node_free(node);
    return w.count;
}

} // namespace

// Every preset chosen in a host plays the DLL's program to the bit where
// its values give the effect the program's values, with the host's time
// and without it. With the host's time, the two presets whose Speed lies
// between two notes play the same too: only the note counts then.
TEST(Lv2Presets, PlayTheDllsProgramsWhereTheirValuesRoundTrip)
{
    BundleHost bundle;
    ASSERT_NE(bundle.plugin(), nullptr);
    for (int32_t program = 0; program < kProgramCount; ++program) {
        const std::string uri = std::string(kPluginUri) + ":program:" + std::to_string(program);
        for (bool timed : {true, false}) {
            SCOPED_TRACE(uri + (timed ? " with the host's time" : " without time"));
            std::unique_ptr<Lv2Instance> lv2 = bundle.instantiate(kRate);
            ASSERT_NE(lv2, nullptr);
            ASSERT_EQ(restorePreset(bundle, *lv2, uri), static_cast<int>(kControlPortCount));

            TestHost host;
            EffectRecord* r = host.open();
            host.dispatch(r, opSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
            host.dispatch(r, opSetActive, 0, 1);
            host.dispatch(r, opSetProgram, 0, program);
            const float sync = r->getParamEntry(r, kSync);
            bool roundTrips = true, noteOnly = true;
            for (uint32_t port = 0; port < kControlPortCount; ++port) {
                const float value = r->getParamEntry(r, kControlPorts[port].parameter);
                if (PortUnits::sets(port, sync) &&
                    bitsOf(PortUnits::toEffect(port, lv2->controls[port])) != bitsOf(value)) {
                    roundTrips = false;
                    noteOnly = noteOnly && port == kPortSpeedNote &&
                               PortUnits::toPort(port, value) == lv2->controls[port];
                }
            }
            Take a(8 * kBlock), b(8 * kBlock);
            play(*lv2, a, timed);
            play(host, r, b, timed);
            if (roundTrips || (timed && noteOnly)) {
                EXPECT_TRUE(sameBits(a, b));
            }
            host.close(r);
        }
    }
}

// With two ports for Speed, the one that matches Sync sets it, run by run,
// and the other is not read. Without the host's time the free rate shows
// which value the effect got.
TEST(Lv2SpeedPorts, TheOneThatMatchesSyncSetsSpeed)
{
    BundleHost bundle;
    std::unique_ptr<Lv2Instance> lv2 = bundle.instantiate(kRate);
    ASSERT_NE(lv2, nullptr);
    TestHost host;
    EffectRecord* r = host.open();
    host.dispatch(r, opSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    host.dispatch(r, opSetActive, 0, 1);

    Take a(8 * kBlock), b(8 * kBlock);
    lv2->controls[kSyncPort] = 1.0f;
    lv2->controls[kPortSpeedNote] = 14.0f;
    lv2->controls[kPortSpeedRate] = 9.0f;
    lv2->controls[kDepthPort] = 40.0f;
    r->setParamEntry(r, kSync, 1.0f);
    r->setParamEntry(r, kSpeed, 14 * 0.05882353f);
    r->setParamEntry(r, kDepth, 0.4f);
    for (uint32_t at = 0; at < 8 * kBlock; at += 4 * kBlock) {
        play(*lv2, a, false, at, at + 4 * kBlock);
        play(host, r, b, false, at, at + 4 * kBlock);
        // Sync off: Speed in Hz takes over, from its own value.
        lv2->controls[kSyncPort] = 0.0f;
        r->setParamEntry(r, kSync, 0.0f);
        r->setParamEntry(r, kSpeed, PortUnits::toEffect(kPortSpeedRate, 9.0f));
    }
    EXPECT_TRUE(sameBits(a, b));
    host.close(r);
}

namespace {

// Port values a user may leave in a session: each preset's, and values that
// are not short decimals, at the ends of ranges and far from them. lilv
// writes a float with 8 decimals, which name every float from 0.125 up
// (all of Pitch) but not every one below; there the values are decimals of
// 8 places or fewer, as a host's own controls give them.
std::vector<std::vector<float>> sessionSettings(BundleHost& bundle)
{
    std::vector<std::vector<float>> settings;
    for (const PresetValues& preset : bundle.presets())
        settings.emplace_back(preset.values, preset.values + kControlPortCount);
    settings.push_back({1234.56787f, 0.001f, 3.0f, 1.0f, 0.0123f, 99.9999f, 12.345678f,
                        1e-6f, 0.0f, 1.0f, 11.0f});
    settings.push_back({std::nextafter(5000.0f, 0.0f), std::nextafter(100.0f, 0.0f), 4.0f,
                        0.0f, std::nextafter(10.0f, 0.0f), 0.125f,
                        std::nextafter(0.125f, 1.0f), 33.333332f, 1.0f, 0.0f, 17.0f});
    settings.push_back({std::nextafter(1.0f, 2.0f), 0.35f, 1.0f, 1.0f,
                        std::nextafter(0.125f, 1.0f), 0.0f, 100.0f, 50.0f, 1.0f, 1.0f, 0.0f});
    return settings;
}

} // namespace

// A host's session, as lilv keeps one: the port values taken from a running
// instance, saved to a file, read back by a new host and restored onto a new
// instance, which holds every value to the bit and plays the same.
TEST(Lv2Session, SavedAndReloadedRestoresEveryControlExactly)
{
    char pattern[] = "/tmp/gyre-session-XXXXXX";
    const char* dir = mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    BundleHost saving;
    ASSERT_NE(saving.plugin(), nullptr);
    const std::vector<std::vector<float>> settings = sessionSettings(saving);
    for (size_t s = 0; s < settings.size(); ++s) {
        SCOPED_TRACE("setting " + std::to_string(s));
        const std::string file = "session-" + std::to_string(s) + ".ttl";
        std::unique_ptr<Lv2Instance> before = saving.instantiate(kRate);
        ASSERT_NE(before, nullptr);
        std::memcpy(before->controls, settings[s].data(), sizeof before->controls);
        Take a(4 * kBlock);
        play(*before, a, true);

        std::pair<Lv2Instance*, LV2_URID> from{before.get(), saving.map(LV2_ATOM__Float)};
        LilvState* state = lilv_state_new_from_instance(
            saving.plugin(), before->lilv(), saving.uridMapper(), nullptr, nullptr, nullptr,
            dir, readPort, &from, 0, nullptr);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(lilv_state_save(saving.world(), saving.uridMapper(), saving.uridUnmapper(),
                                  state, nullptr, dir, file.c_str()),
                  0);
        lilv_state_free(state);

        // A new host: its own world, its own URIDs.
        BundleHost reloading;
        reloading.map("urn:kestrova:test:shift");   // so no URID number matches by chance
        const std::string path = std::string(dir) + "/" + file;
        LilvState* loaded =
            lilv_state_new_from_file(reloading.world(), reloading.uridMapper(), nullptr,
                                     path.c_str());
        ASSERT_NE(loaded, nullptr);
        std::unique_ptr<Lv2Instance> after = reloading.instantiate(kRate);
        ASSERT_NE(after, nullptr);
        PortWrite w{after.get(), 0};
        lilv_state_restore(loaded, after->lilv(), writePort, &w, 0, nullptr);
        lilv_state_free(loaded);
        EXPECT_EQ(w.count, static_cast<int>(kControlPortCount));
        for (uint32_t port = 0; port < kControlPortCount; ++port) {
            EXPECT_EQ(bitsOf(after->controls[port]), bitsOf(settings[s][port]))
                << kControlPorts[port].symbol << ": " << settings[s][port] << " came back as "
                << after->controls[port];
        }
        Take b(4 * kBlock);
        play(*after, b, true);
        EXPECT_TRUE(sameBits(a, b));
        std::remove(path.c_str());
    }
    std::remove((std::string(dir) + "/manifest.ttl").c_str());
    rmdir(dir);
}
