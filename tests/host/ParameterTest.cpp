#include "host/Opcodes.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Indices as the host sees them; the test speaks the record's language only.
enum : int32_t {
    Pitch, Depth, WaveForm, Sync, Speed, InputLevel, OutputLevel, MixLevel, EnableSpeed,
    MonoStereo
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A host's text buffer with a fence: a text longer than the longest we
// promise (64 characters) would show as a missing terminator inside it.
std::string hostText(TestHost& host, EffectRecord* record, int32_t opcode, int32_t index)
{
    char buffer[256];
    std::memset(buffer, '#', sizeof buffer);
    host.dispatch(record, opcode, index, 0, buffer);
    const void* end = std::memchr(buffer, '\0', 65);
    EXPECT_NE(end, nullptr) << "opcode " << opcode << ", index " << index;
    return end ? std::string(buffer) : std::string();
}

class Parameters : public ::testing::Test {
protected:
    void SetUp() override { record = host.open(); ASSERT_NE(record, nullptr); }
    void TearDown() override { if (record) host.close(record); }

    void set(int32_t index, float value) { record->setParamEntry(record, index, value); }
    float get(int32_t index) { return record->getParamEntry(record, index); }
    std::string name(int32_t index) { return hostText(host, record, opGetParamName, index); }
    std::string unit(int32_t index) { return hostText(host, record, opGetParamUnit, index); }
    std::string text(int32_t index) { return hostText(host, record, opGetParamText, index); }
    intptr_t typeIn(int32_t index, const char* typed)
    {
        return host.dispatch(record, opParamFromText, index, 0, const_cast<char*>(typed));
    }

    TestHost host;
    EffectRecord* record = nullptr;
};

TEST_F(Parameters, NamesAndUnits)
{
    struct Case { int32_t index; const char* name; const char* unit; };
    const Case cases[] = {
        {Pitch, "Pitch", "Hz"},
        {Depth, "Depth", "%"},
        {WaveForm, "WaveForm", ""},
        {Sync, "Sync", ""},
        {Speed, "Speed", "Hz"},   // free rate while Sync is off
        {InputLevel, "Input Level", "%"},
        {OutputLevel, "Output Level", "%"},
        {MixLevel, "Mix Level", "%"},
        {EnableSpeed, "Enable Speed", ""},
        {MonoStereo, "Mono/Stereo", ""},
        {10, "???", "???"},
        {-1, "???", "???"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(name(c.index), c.name);
        EXPECT_EQ(unit(c.index), c.unit);
    }
}

TEST_F(Parameters, SpeedUnitIsNoteWithSyncOn)
{
    set(Sync, 0.51f);
    EXPECT_EQ(unit(Speed), "Note");
    set(Sync, 0.5f);   // on only strictly above one half
    EXPECT_EQ(unit(Speed), "Hz");
}

TEST_F(Parameters, ProgramZeroShowsItsTexts)
{
    const char* const texts[] = {"2500", "10", "Sine", "Off", "0.0100",
                                 "100", "100", "100", "On", "Mono"};
    for (int32_t index = 0; index < 10; ++index)
        EXPECT_EQ(text(index), texts[index]) << "index " << index;
}

struct TextCase {
    int32_t index;
    float value;
    bool syncOn;
    const char* text;
};

const TextCase kTextCases[] = {
    {Pitch, 0.0f, false, "1"},
    {Pitch, 0.5f, false, "2500"},          // 0.5 * 4999 + 1 = 2500.5, truncated
    {Pitch, 1.0f, false, "5000"},
    {Depth, 0.35f, false, "34"},           // 0.35f is just below 0.35: host texts truncate
    {Depth, 1.0f, false, "100"},
    {InputLevel, 0.999f, false, "99"},
    {OutputLevel, 0.0f, false, "0"},
    {MixLevel, 0.46f, false, "46"},
    {WaveForm, 0.24f, false, "Sine"},
    {WaveForm, 0.25f, false, "Square"},    // shape number is value * 4, truncated
    {WaveForm, 0.5f, false, "Saw pos."},
    {WaveForm, 0.74f, false, "Saw pos."},  // 2.96 truncates to 2
    {WaveForm, 0.75f, false, "Saw neg."},
    {WaveForm, 0.99f, false, "Saw neg."},
    {WaveForm, 1.0f, false, "Triangle"},   // only the top of the range
    {WaveForm, -0.3f, false, "Triangle"},  // shape numbers outside 0..3 too
    {Sync, 0.5f, false, "Off"},            // switches are on strictly above 0.5
    {EnableSpeed, 0.51f, false, "On"},
    {MonoStereo, 0.5f, false, "Mono"},
    {MonoStereo, 0.6f, false, "Stereo"},
    {Speed, 0.0f, false, "0.0100"},
    {Speed, 1.0f, false, "10.0000"},
    {Speed, 0.0f, true, "1/1"},
    {Speed, 0.8f, true, "1/4 D"},          // 0.8 * 17 + 0.5 = 14.1
    {Speed, 1.0f, true, "1/32 D"},
    {Speed, 0.45f, true, "1/4 T"},
    {Speed, 0.0294f, true, "1/1"},         // 0.4998 + 0.5 stays below 1
    {Speed, 0.03f, true, "1/2"},           // 0.51 + 0.5 reaches 1: rounds to nearest
};

class ParamText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ParamText, ShowsHostTextForStoredValue)
{
    const TextCase& c = GetParam();
    TestHost host;
    EffectRecord* record = host.open();
    ASSERT_NE(record, nullptr);
    record->setParamEntry(record, Sync, c.syncOn ? 1.0f : 0.0f);
    record->setParamEntry(record, c.index, c.value);
    EXPECT_EQ(hostText(host, record, opGetParamText, c.index), c.text)
        << "index " << c.index << ", value " << c.value;
    host.close(record);
}

INSTANTIATE_TEST_SUITE_P(Table, ParamText, ::testing::ValuesIn(kTextCases));

// A host may store anything in a parameter: every text stays short, and the
// native build's UBSan stops at any float-to-int conversion out of range.
TEST_F(Parameters, NonFiniteAndHugeValuesGiveShortTexts)
{
    const float values[] = {kNaN, -kNaN, kInf, -kInf, 1e30f, -1e30f, 3e9f, -3e9f};
    for (float syncValue : {0.0f, 1.0f, kNaN}) {
        for (float v : values) {
            for (int32_t index = 0; index < 10; ++index) {
                SCOPED_TRACE(::testing::Message() << "index " << index << ", value " << v
                                                  << ", sync " << syncValue);
                set(Sync, syncValue);
                set(index, v);
                EXPECT_LE(text(index).size(), 16u);
                EXPECT_LE(unit(index).size(), 4u);
            }
        }
    }
}

TEST_F(Parameters, NonFiniteValuesCountAsZeroOrTheirLimit)
{
    struct Case { int32_t index; float value; bool syncOn; const char* text; };
    const Case cases[] = {
        {Pitch, kNaN, false, "0"},          // the NaN product counts as 0
        {Depth, kNaN, false, "0"},
        {WaveForm, kNaN, false, "Sine"},
        {Speed, kNaN, true, "1/1"},
        {Speed, kInf, true, "1/32 D"},      // note numbers stop at the table's ends
        {Speed, -kInf, true, "1/1"},
        {Speed, 2.0f, true, "1/32 D"},
        {Speed, -1.0f, true, "1/1"},
        {Speed, kNaN, false, "0.0000"},
        {Sync, kNaN, false, "Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "index " << c.index << ", value " << c.value);
        set(Sync, c.syncOn ? 1.0f : 0.0f);
        set(c.index, c.value);
        EXPECT_EQ(text(c.index), c.text);
    }
}

TEST_F(Parameters, ValuesAreStoredUnclamped)
{
    set(Depth, 1.7f);
    EXPECT_EQ(get(Depth), 1.7f);
    set(Pitch, -0.25f);
    EXPECT_EQ(get(Pitch), -0.25f);
}

struct TypedCase {
    int32_t index;
    const char* typed;
    intptr_t answer;
    float stored;
};

// Every row starts from a stored 0.3.
const TypedCase kTypedCases[] = {
    {Pitch, "50", 1, 0.5f},            // a percentage of the range
    {Pitch, "150", 1, 1.0f},           // limited to 0..1
    {Depth, "-3", 1, 0.0f},
    {Speed, "12.5", 1, 0.125f},        // percent even where the unit is Hz
    {EnableSpeed, "0.7", 1, 1.0f},     // switches: on above one half
    {MonoStereo, "0.5", 1, 0.0f},
    {Sync, "1", 1, 1.0f},
    {Depth, "abc", 1, 0.0f},           // not a number counts as 0
    {Depth, "", 1, 0.0f},
    {Depth, "nan", 1, 0.0f},           // a NaN is never stored
    {Depth, "inf", 1, 1.0f},           // infinities stop at the limits
    {Depth, "-inf", 1, 0.0f},
    {MixLevel, "1e30", 1, 1.0f},
    {MixLevel, "1e999", 1, 1.0f},      // beyond a float: an infinity, then the limit
    {MixLevel, "-1e999", 1, 0.0f},
    {Pitch, "  25xyz", 1, 0.25f},      // the number at the start is read
    {EnableSpeed, "nan", 1, 0.0f},
    {EnableSpeed, "inf", 1, 1.0f},
    {WaveForm, "75", 1, 0.3f},         // a typed shape is not taken over
};

TEST_F(Parameters, TypedTextIsTakenOverWithoutTellingAnyone)
{
    for (const TypedCase& c : kTypedCases) {
        SCOPED_TRACE(::testing::Message() << "index " << c.index << ", text " << c.typed);
        set(c.index, 0.3f);
        host.clearCalls();
        EXPECT_EQ(typeIn(c.index, c.typed), c.answer);
        float stored = get(c.index);
        EXPECT_FALSE(std::isnan(stored));
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(host.count(reqAutomate), 0);
    }
}

TEST_F(Parameters, TypedPitchShowsItsValue)
{
    ASSERT_EQ(typeIn(Pitch, "50"), 1);
    EXPECT_EQ(text(Pitch), "2500");
}

TEST_F(Parameters, TypedTextOutsideTheTenIsRefused)
{
    EXPECT_EQ(typeIn(10, "50"), 0);
    EXPECT_EQ(typeIn(-1, "50"), 0);
    set(Depth, 0.3f);
    EXPECT_EQ(typeIn(Depth, nullptr), 1);   // no text: true, nothing changes
    EXPECT_EQ(get(Depth), 0.3f);
}

} // namespace
