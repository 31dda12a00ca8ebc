// The bundle as hosts read it through lilv: ports, shapes and presets,
// checked against what the effect itself answers through its record.
#include "host/Opcodes.h"
#include "lv2/PortTable.h"
#include "lv2/PortUnits.h"
#include "tests/lv2/BundleHost.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/time/time.h>
#include <lv2/units/units.h>

namespace {

uint32_t bitsOf(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

std::string effectText(EffectRecord* r, int32_t opcode, int32_t index)
{
    char text[256] = {};
    r->dispatchEntry(r, opcode, index, 0, text, 0.0f);
    return text;
}

// lilv nodes made for one question and freed with the test.
class Nodes {
public:
    explicit Nodes(LilvWorld* world) : world(world) {}
    ~Nodes()
    {
        for (LilvNode* n : made)
            lilv_node_free(n);
    }
    const LilvNode* uri(const char* text)
    {
        made.push_back(lilv_new_uri(world, text));
        return made.back();
    }

private:
    LilvWorld* world;
    std::vector<LilvNode*> made;
};

// The bundle as lilv reads it, beside a new effect opened through its record
// to ask the same things.
class Lv2Bundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(bundle.plugin(), nullptr);
        record = host.open();
        ASSERT_NE(record, nullptr);
    }
    void TearDown() override
    {
        if (record)
            host.close(record);
    }

    BundleHost bundle;
    TestHost host;
    EffectRecord* record = nullptr;
};

enum class Kind { Continuous, Toggle, Enumeration };

// What a user reads in a host, port by port.
struct PortCase {
    const char* symbol;
    const char* name;
    const char* unit;   // null: none
    float minimum, maximum, initial;
    Kind kind;
};

const PortCase kPortCases[kControlPortCount] = {
    {"pitch", "Pitch", LV2_UNITS__hz, 1.0f, 5000.0f, 2500.5f, Kind::Continuous},
    {"depth", "Depth", LV2_UNITS__pc, 0.0f, 100.0f, 10.0f, Kind::Continuous},
    {"waveform", "WaveForm", nullptr, 0.0f, 4.0f, 0.0f, Kind::Enumeration},
    {"sync", "Sync", nullptr, 0.0f, 1.0f, 0.0f, Kind::Toggle},
    {"speed", "Speed", LV2_UNITS__hz, 0.01f, 10.0f, 0.01f, Kind::Continuous},
    {"input_level", "Input Level", LV2_UNITS__pc, 0.0f, 100.0f, 100.0f, Kind::Continuous},
    {"output_level", "Output Level", LV2_UNITS__pc, 0.0f, 100.0f, 100.0f,
     Kind::Continuous},
    {"mix_level", "Mix Level", LV2_UNITS__pc, 0.0f, 100.0f, 100.0f, Kind::Continuous},
    {"enable_speed", "Enable Speed", nullptr, 0.0f, 1.0f, 1.0f, Kind::Toggle},
    {"stereo", "Mono/Stereo", nullptr, 0.0f, 1.0f, 0.0f, Kind::Toggle},
    {"speed_note", "Speed Note", nullptr, 0.0f, 17.0f, 0.0f, Kind::Enumeration},
};

} // namespace

TEST_F(Lv2Bundle, ControlPortsReadInTheEditorsUnits)
{
    Nodes nodes(bundle.world());
    const LilvPlugin* plugin = bundle.plugin();
    EXPECT_EQ(lilv_plugin_get_num_ports(plugin), kPortCount);

    for (uint32_t i = 0; i < kControlPortCount; ++i) {
        const PortCase& c = kPortCases[i];
        SCOPED_TRACE(c.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, kFirstControlPort + i);
        ASSERT_NE(port, nullptr);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), c.symbol);
        EXPECT_STREQ(kControlPorts[i].symbol, c.symbol);
        LilvNode* name = lilv_port_get_name(plugin, port);
        EXPECT_STREQ(lilv_node_as_string(name), c.name);
        lilv_node_free(name);

        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin, port, &def, &min, &max);
        ASSERT_TRUE(def && min && max);
        EXPECT_EQ(lilv_node_as_float(min), c.minimum);
        EXPECT_EQ(lilv_node_as_float(max), c.maximum);
        EXPECT_EQ(lilv_node_as_float(def), c.initial);
        // The range is the effect's whole range, and the default program
        // 0's value to the bit.
        EXPECT_EQ(bitsOf(PortUnits::toEffect(i, c.minimum)), bitsOf(0.0f));
        EXPECT_EQ(bitsOf(PortUnits::toEffect(i, c.maximum)), bitsOf(1.0f));
        EXPECT_EQ(bitsOf(PortUnits::toEffect(i, c.initial)),
                  bitsOf(record->getParamEntry(record, kControlPorts[i].parameter)));
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);

        LilvNodes* units = lilv_port_get_value(plugin, port, nodes.uri(LV2_UNITS__unit));
        if (c.unit)
            EXPECT_TRUE(units && lilv_nodes_contains(units, nodes.uri(c.unit)));
        else
            EXPECT_EQ(units, nullptr);
        lilv_nodes_free(units);
        EXPECT_EQ(lilv_port_has_property(plugin, port, nodes.uri(LV2_CORE__toggled)),
                  c.kind == Kind::Toggle);
        for (const char* property : {LV2_CORE__enumeration, LV2_CORE__integer}) {
            EXPECT_EQ(lilv_port_has_property(plugin, port, nodes.uri(property)),
                      c.kind == Kind::Enumeration)
                << property;
        }
    }
}

// Each label is the effect's own text for the value the port gives it, and
// that value is the one the editor's shape buttons and note menu store.
TEST_F(Lv2Bundle, ShapesAndNotesAreScalePointsNamedAsTheEffectShowsThem)
{
    struct Enumeration {
        uint32_t port;
        float sync;   // Speed shows note names with Sync on
        uint32_t count;
        float step;
    };
    const Enumeration enumerations[] = {{kFirstControlPort + kWaveForm, 0.0f, 5, 0.25f},
                                        {kPortSpeedNote, 1.0f, kNoteCount, 0.05882353f}};
    for (const Enumeration& e : enumerations) {
        const int32_t parameter = kControlPorts[e.port].parameter;
        SCOPED_TRACE(kControlPorts[e.port].symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(bundle.plugin(), e.port);
        LilvScalePoints* points = lilv_port_get_scale_points(bundle.plugin(), port);
        ASSERT_NE(points, nullptr);
        EXPECT_EQ(lilv_scale_points_size(points), e.count);
        record->setParamEntry(record, kSync, e.sync);
        LILV_FOREACH (scale_points, i, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            const float n = lilv_node_as_float(lilv_scale_point_get_value(point));
            const float v = PortUnits::toEffect(e.port, n);
            EXPECT_EQ(bitsOf(v), bitsOf(n * e.step)) << n;
            record->setParamEntry(record, parameter, v);
            EXPECT_EQ(lilv_node_as_string(lilv_scale_point_get_label(point)),
                      effectText(record, opGetParamText, parameter))
                << "at " << n;
        }
        lilv_scale_points_free(points);
    }
}

TEST_F(Lv2Bundle, TheTimePortIsOptionalAndTakesPositions)
{
    Nodes nodes(bundle.world());
    const LilvPort* port = lilv_plugin_get_port_by_index(bundle.plugin(), kPortTime);
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(lilv_port_is_a(bundle.plugin(), port, nodes.uri(LV2_ATOM__AtomPort)));
    EXPECT_TRUE(lilv_port_supports_event(bundle.plugin(), port, nodes.uri(LV2_TIME__Position)));
    // lv2apply and other plain hosts connect nothing to it.
    EXPECT_TRUE(lilv_port_has_property(bundle.plugin(), port,
                                       nodes.uri(LV2_CORE__connectionOptional)));
}

// The presets hold the programs in the ports' units. Of the port that sets a
// parameter, each value gives the effect the program's value to the bit,
// but for four, which no port value can give:
// - the free rates of Slow and Fast LFO sine, Speed 0.1 and 0.2, are
//   1.00899994 and 2.0079999 Hz as floats, where the floats lie further
//   apart than 9.99 Hz times a float step of Speed; they give Speed one
//   step below the program's;
// - the Speed of Beat Add (0.8) and of Low Pad Vibe (0.45) lies between two
//   notes, and the note port holds whole notes (14, a dotted 1/4, and 8, a
//   1/4 triplet). Synchronised to a host they play the same note; without
//   the host's tempo their free rate differs.
TEST_F(Lv2Bundle, PresetsAreTheNineProgramsInUnits)
{
    const std::set<std::pair<int32_t, uint32_t>> inexact = {
        {2, kPortSpeedRate}, {3, kPortSpeedRate}, {7, kPortSpeedNote}, {8, kPortSpeedNote}};
    std::vector<PresetValues> presets = bundle.presets();
    ASSERT_EQ(static_cast<int32_t>(presets.size()), record->programCount);
    std::vector<bool> seen(presets.size(), false);
    for (const PresetValues& preset : presets) {
        SCOPED_TRACE(preset.uri);
        const std::string prefix = std::string(kPluginUri) + ":program:";
        ASSERT_EQ(preset.uri.compare(0, prefix.size(), prefix), 0);
        const int32_t program = std::stoi(preset.uri.substr(prefix.size()));
        ASSERT_TRUE(program >= 0 && program < record->programCount);
        EXPECT_FALSE(seen[program]);
        seen[program] = true;

        host.dispatch(record, opSetProgram, 0, program);
        EXPECT_EQ(preset.label, effectText(record, opGetProgramName, 0));
        EXPECT_EQ(preset.count, static_cast<int>(kControlPortCount));
        const float sync = record->getParamEntry(record, kSync);
        for (uint32_t port = 0; port < kControlPortCount; ++port) {
            SCOPED_TRACE(kControlPorts[port].symbol);
            const float value = record->getParamEntry(record, kControlPorts[port].parameter);
            EXPECT_EQ(bitsOf(preset.values[port]), bitsOf(PortUnits::toPort(port, value)));
            if (!PortUnits::sets(port, sync))
                continue;
            const bool exact = bitsOf(PortUnits::toEffect(port, preset.values[port])) == bitsOf(value);
            EXPECT_EQ(exact, inexact.count({program, port}) == 0);
        }
    }
}
