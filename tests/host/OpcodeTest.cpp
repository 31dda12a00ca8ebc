#include "editor/EditorBase.h"
#include "host/Opcodes.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// What the opcode's pointer argument is. Null stands for every pointer opcode
// whose host forgot the buffer: nothing may be written and the answer is the
// refusal.
enum class Ptr { Null, Buffer, Text, RectOut };

struct OpcodeCase {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    Ptr ptr;
    float opt;
    intptr_t answer;
    const char* text;   // what a Buffer holds afterwards; null: not looked at
};

const int32_t kQzMW = fourCharCode("qzMW");
const int32_t kWhef = fourCharCode("Whef");

// opClose is left out: it destroys the effect (see Record). Opcode 61 answers
// whatever the editor's knob-mode operation answers, which is the editor's
// business; its forwarding is tested with the test editor.
const OpcodeCase kOpcodeCases[] = {
    {0, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {2, 0, 3, Ptr::Null, 0.0f, 0, nullptr},
    {3, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {4, 0, 0, Ptr::Text, 0.0f, 0, nullptr},
    {4, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {5, 0, 0, Ptr::Buffer, 0.0f, 0, "Default"},
    {5, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {6, 0, 0, Ptr::Buffer, 0.0f, 0, "Hz"},
    {6, 10, 0, Ptr::Buffer, 0.0f, 0, "???"},
    {6, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {7, 0, 0, Ptr::Buffer, 0.0f, 0, "2500"},
    {7, -1, 0, Ptr::Buffer, 0.0f, 0, "???"},
    {7, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {8, 9, 0, Ptr::Buffer, 0.0f, 0, "Mono/Stereo"},
    {8, 10, 0, Ptr::Buffer, 0.0f, 0, "???"},
    {8, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {9, 0, 0, Ptr::Null, 0.0f, 0, nullptr},                // no meter: level 0.0
    {10, 0, 0, Ptr::Null, 48000.0f, 0, nullptr},
    {11, 0, 512, Ptr::Null, 0.0f, 0, nullptr},
    {12, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {12, 0, 5, Ptr::Null, 0.0f, 0, nullptr},
    {13, 0, 0, Ptr::RectOut, 0.0f, 1, nullptr},
    {13, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {14, 0, 0, Ptr::Null, 0.0f, 0, nullptr},               // no parent window, no window
    {15, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {16, 1, 1, Ptr::Text, 1.0f, 0, nullptr},
    {17, 1, 1, Ptr::Text, 1.0f, 0, nullptr},
    {18, 1, 1, Ptr::Text, 1.0f, 0, nullptr},
    {19, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {20, 1, 1, Ptr::Text, 1.0f, 0, nullptr},
    {21, 1, 1, Ptr::Text, 1.0f, 0, nullptr},
    {22, 0, 0, Ptr::Null, 0.0f, fourCharCode("NvEf"), nullptr},
    {22, 7, -3, Ptr::Text, 2.5f, fourCharCode("NvEf"), nullptr},
    {23, 1, 0, Ptr::RectOut, 0.0f, 0, nullptr},            // no saved state
    {23, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {24, 1, 16, Ptr::Text, 0.0f, 0, nullptr},
    {24, 0, 16, Ptr::Null, 0.0f, 0, nullptr},
    {25, 0, 0, Ptr::Text, 0.0f, 0, nullptr},
    {26, 0, 0, Ptr::Null, 0.0f, 1, nullptr},
    {26, -7, 0, Ptr::Null, 0.0f, 1, nullptr},              // any index
    {27, 0, 0, Ptr::Text, 0.0f, 1, nullptr},
    {27, 0, 0, Ptr::Null, 0.0f, 1, nullptr},               // null text: true, nothing changes
    {27, 10, 0, Ptr::Text, 0.0f, 0, nullptr},
    {28, 0, 0, Ptr::Null, 0.0f, 1, nullptr},
    {29, 3, 0, Ptr::Buffer, 0.0f, 1, "Fast LFO sine"},
    {29, 9, 0, Ptr::Buffer, 0.0f, 0, ""},                  // refused: buffer untouched
    {29, -1, 0, Ptr::Buffer, 0.0f, 0, ""},
    {29, 3, 0, Ptr::Null, 0.0f, 0, nullptr},
    {30, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {31, 0, 1, Ptr::Null, 0.0f, 1, nullptr},
    {32, 0, 0, Ptr::Null, 0.0f, 1, nullptr},
    {33, 0, 0, Ptr::Buffer, 0.0f, 0, ""},
    {34, 0, 0, Ptr::Buffer, 0.0f, 0, ""},
    {35, 0, 0, Ptr::Null, 0.0f, 1, nullptr},
    {36, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {37, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {38, 1, 1, Ptr::Text, 0.0f, 0, nullptr},
    {39, 0, 1, Ptr::Text, 0.0f, 0, nullptr},
    {40, 0, 1, Ptr::Text, 0.0f, 0, nullptr},
    {41, 0, 0, Ptr::Text, 0.0f, 0, nullptr},
    {42, 0, 1, Ptr::Text, 0.0f, 0, nullptr},
    {43, 0, 512, Ptr::Null, 48000.0f, 1, nullptr},
    {44, 0, 1, Ptr::Null, 0.0f, 0, nullptr},
    {45, 0, 0, Ptr::Buffer, 0.0f, 0, ""},
    {46, 0, 0, Ptr::Buffer, 0.0f, 0, ""},
    {47, 0, 0, Ptr::Buffer, 0.0f, 1, "Kestrova"},
    {47, 0, 0, Ptr::Null, 0.0f, 1, nullptr},               // answers true, writes nothing
    {48, 0, 0, Ptr::Buffer, 0.0f, 0, ""},
    {49, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {50, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {50, kQzMW, kWhef, Ptr::Null, 1.0f, 0, nullptr},       // not the wheel selector
    {51, 0, 0, Ptr::Text, 0.0f, 0, nullptr},
    {51, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {52, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {53, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {54, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {55, 0, 1, Ptr::Null, 0.0f, 0, nullptr},
    {56, 0, 0, Ptr::Buffer, 0.0f, 0, ""},
    {57, 0, 0, Ptr::Null, 0.0f, 1, nullptr},               // the operation says false
    {58, 0, 0, Ptr::Null, 0.0f, 2200, nullptr},
    {59, 65, 13, Ptr::Null, 3.7f, -1, nullptr},            // the editor takes no key
    {60, 65, 13, Ptr::Null, 3.7f, -1, nullptr},
    {62, 0, 0, Ptr::Buffer, 0.0f, 0, ""},
    {63, 0, 0, Ptr::Buffer, 0.0f, -1, ""},
    {64, 0, 0, Ptr::Buffer, 0.0f, 0, ""},
    {65, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {66, 0, 0, Ptr::Buffer, 0.0f, 0, ""},
    {67, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {68, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {69, 0, 0, Ptr::Text, 0.0f, 0, nullptr},               // past the extended range
    {-1, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
    {1000, 0, 0, Ptr::Null, 0.0f, 0, nullptr},
};

class Opcode : public ::testing::TestWithParam<OpcodeCase> {};

TEST_P(Opcode, AnswersItsTableValue)
{
    const OpcodeCase& c = GetParam();
    TestHost host;
    EffectRecord* record = host.open();
    ASSERT_NE(record, nullptr);

    char buffer[256];
    std::memset(buffer, 0, sizeof buffer);
    char text[] = "50";
    EditorRect* rect = nullptr;
    void* ptr = nullptr;
    switch (c.ptr) {
    case Ptr::Null: break;
    case Ptr::Buffer: ptr = buffer; break;
    case Ptr::Text: ptr = text; break;
    case Ptr::RectOut: ptr = &rect; break;
    }

    EXPECT_EQ(host.dispatch(record, c.opcode, c.index, c.value, ptr, c.opt), c.answer);
    if (c.text) {
        EXPECT_STREQ(buffer, c.text);
    }
    EXPECT_STREQ(text, "50");   // a text handed to us is never written to
    EXPECT_EQ(host.close(record), 1);
}

std::string caseName(const ::testing::TestParamInfo<OpcodeCase>& info)
{
    const OpcodeCase& c = info.param;
    std::string name = c.opcode < 0 ? "Minus" + std::to_string(-c.opcode)
                                    : std::to_string(c.opcode);
    return "Op" + name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Table, Opcode, ::testing::ValuesIn(kOpcodeCases), caseName);

// Focused cases: the opcodes whose effect shows in a later answer.

TEST(OpcodeSetProgram, SelectsOnlyExistingPrograms)
{
    struct Case { intptr_t value; int32_t selected; };
    const Case cases[] = {
        {8, 8},    // the last program
        {9, 0},    // one past the count: ignored
        {-1, 0},   // below the count but names no program
        {static_cast<intptr_t>(INT32_MIN), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TestHost host;
        EffectRecord* record = host.open();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(host.dispatch(record, opSetProgram, 0, c.value), 0);
        EXPECT_EQ(host.dispatch(record, opGetProgram), c.selected);
        char name[256] = {};
        host.dispatch(record, opGetProgramName, 0, 0, name);
        EXPECT_STREQ(name, c.selected == 8 ? "Low Pad Vibe" : "Default");
        host.close(record);
    }
}

TEST(OpcodeEditorRect, PointsAtTheEditorsFixedRectangle)
{
    TestHost host;
    EffectRecord* record = host.open();
    ASSERT_NE(record, nullptr);
    EditorRect* rect = nullptr;
    ASSERT_EQ(host.dispatch(record, opEditorRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 214);
    EXPECT_EQ(rect->right, 308);
    host.close(record);
}

} // namespace
