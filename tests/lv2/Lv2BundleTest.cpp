// The bundle as hosts read it through lilv: ports, shapes and presets,
// checked against what the effect itself answers through its record.
#include "host/Opcodes.h"
#include "lv2/PortTable.h"
#include "tests/lv2/BundleHost.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

} // namespace

TEST_F(Lv2Bundle, ControlPortsCarryTheEffectsNamesDefaultsAndKinds)
{
    Nodes nodes(bundle.world());
    const LilvPlugin* plugin = bundle.plugin();
    EXPECT_EQ(lilv_plugin_get_num_ports(plugin), kPortCount);

    for (int32_t i = 0; i < kParamCount; ++i) {
        const ControlPortInfo& info = kControlPorts[i];
        SCOPED_TRACE(info.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, kFirstControlPort + i);
        ASSERT_NE(port, nullptr);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), info.symbol);
        LilvNode* name = lilv_port_get_name(plugin, port);
        EXPECT_EQ(lilv_node_as_string(name), effectText(record, opGetParamName, i));
        lilv_node_free(name);

        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin, port, &def, &min, &max);
        ASSERT_TRUE(def && min && max);
        // Program 0's value to the bit, as a host reads the default.
        EXPECT_EQ(bitsOf(lilv_node_as_float(def)), bitsOf(record->getParamEntry(record, i)));
        EXPECT_EQ(lilv_node_as_float(min), 0.0f);
        EXPECT_EQ(lilv_node_as_float(max), 1.0f);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);

        EXPECT_EQ(lilv_port_has_property(plugin, port, nodes.uri(LV2_CORE__toggled)),
                  info.kind == ControlKind::Toggle);
        EXPECT_EQ(lilv_port_has_property(plugin, port, nodes.uri(LV2_CORE__enumeration)),
                  info.kind == ControlKind::Enumeration);
        LilvNodes* units = lilv_port_get_value(plugin, port, nodes.uri(LV2_UNITS__unit));
        EXPECT_EQ(units && lilv_nodes_contains(units, nodes.uri(LV2_UNITS__coef)),
                  info.coefficient);
        lilv_nodes_free(units);
    }
}

TEST_F(Lv2Bundle, WaveShapesAreFiveScalePointsNamedAsTheEffectShowsThem)
{
    const LilvPort* port = lilv_plugin_get_port_by_index(bundle.plugin(), kWaveForm);
    LilvScalePoints* points = lilv_port_get_scale_points(bundle.plugin(), port);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(lilv_scale_points_size(points), 5u);
    LILV_FOREACH (scale_points, i, points) {
        const LilvScalePoint* point = lilv_scale_points_get(points, i);
        const float v = lilv_node_as_float(lilv_scale_point_get_value(point));
        record->setParamEntry(record, kWaveForm, v);
        EXPECT_EQ(lilv_node_as_string(lilv_scale_point_get_label(point)),
                  effectText(record, opGetParamText, kWaveForm))
            << "at " << v;
        // Each point lies where the shape begins: value x 4 is whole.
        EXPECT_EQ(v * 4.0f, static_cast<float>(static_cast<int>(v * 4.0f))) << v;
    }
    lilv_scale_points_free(points);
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

TEST_F(Lv2Bundle, PresetsAreTheNineProgramsNamedAndValuedToTheBit)
{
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
        EXPECT_EQ(preset.count, kParamCount);
        for (int32_t i = 0; i < kParamCount; ++i) {
            EXPECT_EQ(bitsOf(preset.values[i]), bitsOf(record->getParamEntry(record, i)))
                << kControlPorts[i].symbol;
        }
    }
}
