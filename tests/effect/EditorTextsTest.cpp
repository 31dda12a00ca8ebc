// The editor's value texts, the parsers of typed texts and the preview curves.
#include "editor/EditorTexts.h"

#include "effect/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Double NaN and infinity, for the text makers, which take double.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A maker returns a buffer it keeps for itself, as the buffer test shows, not a string for the
// caller to free.
typedef const char* (*TextMaker)(double);

struct MakerCase {
    const char* name;
    TextMaker maker;
    double value;
    const char* text;
};

// Integer texts round by adding 0.5 and truncating, results past the 32-bit int limits saturate,
// and NaN gives 0. Rate shows one decimal but stops at plus or minus 99999.0. The note index is
// the value times 17, rounded and clamped into the name list, so 0.5 gives 8.5 and then 9.
const MakerCase kMakerCases[] = {
    {"percent", percentText, 0.005, "1%"},     // 0.5 + 0.5 reaches 1 exactly
    {"percent", percentText, 0.004, "0%"},
    {"percent", percentText, 0.35f, "35%"},    // the float just below 0.35 still rounds up
    {"percent", percentText, 1.0, "100%"},
    {"pitch", pitchText, 0.5, "2501Hz"},       // 2499.5 + 1 + 0.5 is exactly 2501
    {"pitch", pitchText, 0.0, "1Hz"},
    {"pitch", pitchText, 1.0, "5000Hz"},
    {"rate", freeRateText, 0.0, "0.0Hz"},      // 0.01 shown with one decimal
    {"rate", freeRateText, 1.0, "10.0Hz"},
    {"note", noteText, 0.5, "1/8 T"},          // 9, the tenth name
    {"note", noteText, 0.0, "1/1"},
    {"note", noteText, 1.0, "1/32 D"},
    // Values a host may set: each must give a short text without undefined
    // behaviour in the integer conversion or the note lookup.
    {"percent", percentText, kNaN, "0%"},
    {"percent", percentText, kInf, "2147483647%"},
    {"percent", percentText, -kInf, "-2147483648%"},
    {"percent", percentText, 1e30, "2147483647%"},
    {"pitch", pitchText, kNaN, "0Hz"},
    {"pitch", pitchText, 1e30, "2147483647Hz"},
    {"pitch", pitchText, -1e30, "-2147483648Hz"},
    {"rate", freeRateText, kNaN, "0.0Hz"},
    {"rate", freeRateText, 1e30, "99999.0Hz"},   // "%.1f" of 1e30 would not fit
    {"rate", freeRateText, -kInf, "-99999.0Hz"},
    {"rate", freeRateText, 2.0, "20.0Hz"},       // mildly out of range stays as it is
    {"note", noteText, kNaN, "1/1"},
    {"note", noteText, 1e30, "1/32 D"},
    {"note", noteText, -kInf, "1/1"},
    {"note", noteText, 1.5, "1/32 D"},           // index 26 stops at the last name
    {"note", noteText, -0.5, "1/1"},
};

TEST(EditorTextMakers, WriteTheTextForEachValue)
{
    for (const MakerCase& c : kMakerCases) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.value));
        const char* text = c.maker(c.value);
        ASSERT_NE(nullptr, text);
        // Besides the exact text, every result, extreme values included, must be non-null and
        // shorter than 32 characters.
        EXPECT_LT(std::strlen(text), 32u);
        EXPECT_STREQ(c.text, text);
    }
}

TEST(EditorTextMakers, EachKeepsItsOwnBufferUntilItRunsAgain)
{
    const char* percent = percentText(0.5);
    const char* pitch = pitchText(0.5);
    const char* rate = freeRateText(0.5);
    const char* note = noteText(0.5);
    EXPECT_STREQ("50%", percent);
    EXPECT_STREQ("2501Hz", pitch);
    EXPECT_STREQ("5.0Hz", rate);
    EXPECT_STREQ("1/8 T", note);
    // A maker reuses one buffer: a second call returns the same pointer and overwrites the text,
    // while the texts of the other makers stay as they were.
    EXPECT_EQ(percent, percentText(0.25));
    EXPECT_STREQ("25%", percent);
    EXPECT_STREQ("2501Hz", pitch);
}

// Parsers take writable text because they may turn a decimal comma into a point in place, as the
// parseFreeRate test shows.
typedef float (*Parser)(char*);

// Adapter that gives parseNote the Parser signature used in the table below.
float parseNoteText(char* text) { return parseNote(text); }

struct ParseCase {
    const char* name;
    Parser parser;
    const char* text;
    float value;
};

// Each parser reads a number, scales it to 0..1 and clamps it, and anything with no number, NaN
// included, gives 0, never a NaN. For pitch, 2501 minus 1 is 2500, times the float near 1/4999;
// rate subtracts 0.01 and multiplies by the float near 1/9.99; a note gives its index times the
// float near 1/17.
const ParseCase kParseCases[] = {
    {"percent", parsePercent, "50", 0.5f},
    {"percent", parsePercent, "50%", 0.5f},       // trailing unit ignored
    {"percent", parsePercent, "150", 1.0f},       // above 100 is the top
    {"percent", parsePercent, "100", 1.0f},
    {"percent", parsePercent, "-3", 0.0f},
    {"percent", parsePercent, "12,5%", 12.5f * 0.01f},   // decimal comma
    {"percent", parsePercent, "abc", 0.0f},       // no number counts as 0
    {"percent", parsePercent, "", 0.0f},
    {"percent", parsePercent, "nan", 0.0f},       // never stored as a NaN
    {"percent", parsePercent, "inf", 1.0f},
    {"percent", parsePercent, "-inf", 0.0f},
    {"percent", parsePercent, "1e30", 1.0f},
    {"pitch", parsePitch, "2501Hz", 2500.0f * 0.00020004001f},
    {"pitch", parsePitch, "1", 0.0f},
    {"pitch", parsePitch, "0", 0.0f},             // below 1 Hz is the bottom
    {"pitch", parsePitch, "5000", 1.0f},          // 4999/4999 overshoots by rounding
    {"pitch", parsePitch, "99999", 1.0f},
    {"pitch", parsePitch, "Hz", 0.0f},
    {"pitch", parsePitch, "nan", 0.0f},
    {"pitch", parsePitch, "inf", 1.0f},
    {"pitch", parsePitch, "-inf", 0.0f},
    {"rate", parseFreeRate, "2,5Hz", (2.5f - 0.01f) * 0.1001001f},
    {"rate", parseFreeRate, "2.5Hz", (2.5f - 0.01f) * 0.1001001f},
    {"rate", parseFreeRate, "0.01", 0.0f},
    {"rate", parseFreeRate, "20", 1.0f},
    {"rate", parseFreeRate, "-1", 0.0f},
    {"rate", parseFreeRate, "fast", 0.0f},
    {"rate", parseFreeRate, "nan", 0.0f},
    {"rate", parseFreeRate, "inf", 1.0f},
    {"note", parseNoteText, "1/4 T", 8 * 0.05882353f},
    {"note", parseNoteText, "1/4 t", 0.0f},        // names compare case-sensitively
    {"note", parseNoteText, "1/1 T", 6 * 0.05882353f},
    {"note", parseNoteText, "1/32 D", 17 * 0.05882353f},
    {"note", parseNoteText, "1/4 T ", 0.0f},       // the whole text must match
    {"note", parseNoteText, "", 0.0f},
};

TEST(EditorTextParsers, ReadTheValueOfEachText)
{
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(std::string(c.name) + " of \"" + c.text + "\"");
        char text[256];
        // Copied into a writable buffer, because a parser may change the text.
        std::strcpy(text, c.text);
        float v = c.parser(text);
        EXPECT_FALSE(std::isnan(v));
        EXPECT_FLOAT_EQ(c.value, v);
    }
}

TEST(EditorTextParsers, TurnTheDecimalCommaIntoAPointInPlace)
{
    char text[] = "2,5,0Hz";
    parseFreeRate(text);
    // The rewrite happens in the caller's own buffer, and any later comma is left as it is.
    EXPECT_STREQ("2.5,0Hz", text);   // only the first comma
}

TEST(EditorTextParsers, NullTextCountsAsNoNumber)
{
    // A null text counts as a text with no number and gives 0, like "abc" or the empty text.
    EXPECT_EQ(0.0f, parsePercent(nullptr));
    EXPECT_EQ(0.0f, parsePitch(nullptr));
    EXPECT_EQ(0.0f, parseFreeRate(nullptr));
    EXPECT_EQ(0.0f, parseNote(nullptr));
}

// The note menu stores i x 0.05882353f (1/17 as a float). A typed name must
// store the very same float, or a note typed and the same note chosen would
// play apart wherever the free rate stands in for a missing host tempo.
TEST(EditorTextParsers, EachNoteNameGivesTheMenusValueToTheBit)
{
    for (int32_t i = 0; i < kNoteCount; ++i)
        EXPECT_EQ(static_cast<float>(i) * 0.05882353f, parseNote(kNoteNames[i])) << kNoteNames[i];
}

// A display scale maps a stored 0..1 value to the unit shown, and valueShownAs maps it back.
struct ScaleCase {
    const char* name;
    DisplayScale display;
    float value;
    float shown;   // as the nearest float
};

// Pitch shows 1 + 4999 x value, percent 100 x value and rate 0.01 + 9.99 x value; shape 0.75 shows
// 3 and note 1 shows 17, so those two scale by 4 and 17.
const ScaleCase kScaleCases[] = {
    {"pitch", kPitchDisplay, 0.0f, 1.0f},
    {"pitch", kPitchDisplay, 1.0f, 5000.0f},
    {"pitch", kPitchDisplay, 0.5f, 2500.5f},
    {"percent", kPercentDisplay, 0.0f, 0.0f},
    {"percent", kPercentDisplay, 1.0f, 100.0f},
    {"percent", kPercentDisplay, 0.35f, 35.0f},   // 0.35f is just below 0.35, and back
    {"rate", kFreeRateDisplay, 0.0f, 0.01f},
    {"rate", kFreeRateDisplay, 1.0f, 10.0f},      // 9.99f + 0.01f is 9.99999975: 10 as a float
    {"shape", kShapeDisplay, 0.75f, 3.0f},
    {"note", kNoteDisplay, 1.0f, 17.0f},
};

TEST(DisplayScales, TakeValuesToTheirUnitAndBackToTheBit)
{
    for (const ScaleCase& c : kScaleCases) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.value));
        EXPECT_EQ(c.shown, static_cast<float>(c.display.shown(c.value)));
        // The round trip must give back the stored float exactly, not just something close to it.
        EXPECT_EQ(c.value, valueShownAs(c.display, c.shown));
    }
    // NaN passes through the inverse, and a shown value below the range maps below 0, so the
    // inverse does no clamping.
    EXPECT_TRUE(std::isnan(valueShownAs(kPitchDisplay, kNaN)));
    EXPECT_EQ(-1.0f, valueShownAs(kPercentDisplay, -100.0));   // not limited to 0..1
}

class PreviewTables : public ::testing::Test {
protected:
    // The same five rows are viewed twice: tables lets fillPreviewTables write them, and readOnly
    // is the const view that computePreview takes.
    PreviewTables()
        : tables{store[0], store[1], store[2], store[3], store[4]},
          readOnly{store[0], store[1], store[2], store[3], store[4]}
    {
        fillPreviewTables(tables);
    }

    // Rows in shape order: sine, square, rising saw, falling saw, triangle, as the next test names
    // them.
    float store[kPreviewShapeCount][kPreviewLength];
    float* const tables[kPreviewShapeCount];
    const float* const readOnly[kPreviewShapeCount];
};

TEST_F(PreviewTables, HoldOnePeriodOfEachShape)
{
    const float* sine = store[0];
    const float* square = store[1];
    const float* sawUp = store[2];
    const float* sawDown = store[3];
    const float* triangle = store[4];

    EXPECT_FLOAT_EQ(0.0f, sine[0]);
    // One period spans 184 samples, so a quarter period is 46, a half 92 and three quarters 138.
    EXPECT_FLOAT_EQ(1.0f, sine[46]);       // a quarter period
    EXPECT_NEAR(0.0f, sine[92], 1e-6);
    EXPECT_FLOAT_EQ(-1.0f, sine[138]);

    // The square is +1 for the first 92 samples and -1 for the rest.
    EXPECT_EQ(1.0f, square[0]);
    EXPECT_EQ(1.0f, square[91]);
    EXPECT_EQ(-1.0f, square[92]);          // the halves meet between 91 and 92
    EXPECT_EQ(-1.0f, square[183]);

    EXPECT_FLOAT_EQ(-1.0f, sawUp[0]);
    EXPECT_FLOAT_EQ(0.0f, sawUp[92]);
    // The saw steps by 0.010869565, the float near 1/92, so it passes 0 at 92 and ends just under
    // 1 at 183.
    EXPECT_FLOAT_EQ(183 * 0.010869565f - 1.0f, sawUp[183]);
    EXPECT_FLOAT_EQ(1.0f, sawDown[0]);
    EXPECT_FLOAT_EQ(1.0f - 183 * 0.010869565f, sawDown[183]);

    // The triangle rises by the float near 1/46 per sample, takes its peak at 46 from the falling
    // formula, and its second half mirrors the first with the sign flipped.
    EXPECT_EQ(0.0f, triangle[0]);
    EXPECT_FLOAT_EQ(45 * 0.02173913f, triangle[45]);
    EXPECT_FLOAT_EQ(1.0f, triangle[46]);   // the peak, from the falling formula
    EXPECT_EQ(0.0f, triangle[92]);
    EXPECT_EQ(-triangle[91], triangle[93]);
    EXPECT_EQ(-triangle[1], triangle[183]);
    EXPECT_EQ(-triangle[46], triangle[138]);
}

TEST_F(PreviewTables, OscillatorOffShowsFlatShapeAndRectifiedSine)
{
    float shape[kPreviewLength];
    float envelope[kPreviewLength];
    // Pitch 0 is 1 Hz, a step of 0.0032 raised to one sample per pixel.
    computePreview(readOnly, 0.25f, false, 0.0f, shape, envelope);
    // With the oscillator off, the shape stays flat at 0 while the envelope still shows the
    // rectified sine, one table sample per pixel.
    for (int i = 0; i < kPreviewLength; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0.0f, shape[i]);
        EXPECT_EQ(std::fabs(store[0][i]), envelope[i]);
    }
}

TEST_F(PreviewTables, OscillatorOnMultipliesTheShapeByTheCarrier)
{
    struct Case {
        float waveForm;
        int table;
    };
    // A row is picked by truncating the wave form times 4, so 0.3 gives 1.2 and row 1; 1.0 and
    // anything larger, such as 7, stop at the last row.
    const Case cases[] = {{0.0f, 0}, {0.3f, 1}, {0.5f, 2}, {0.75f, 3}, {1.0f, 4}, {7.0f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waveForm);
        float shape[kPreviewLength];
        float envelope[kPreviewLength];
        computePreview(readOnly, c.waveForm, true, 0.0f, shape, envelope);
        for (int i = 0; i < kPreviewLength; ++i) {
            ASSERT_EQ(store[c.table][i], shape[i]) << i;
            // With the oscillator on, the envelope is the chosen shape times the rectified sine,
            // sample by sample, and is compared exactly.
            ASSERT_EQ(store[c.table][i] * std::fabs(store[0][i]), envelope[i]) << i;
        }
    }
}

TEST_F(PreviewTables, PitchSetsTheCarrierStep)
{
    float shape[kPreviewLength];
    float envelope[kPreviewLength];
    // Pitch 0.5: (2499.5 + 1) * 0.0032 = 8.0016 table samples per pixel.
    computePreview(readOnly, 0.0f, false, 0.5f, shape, envelope);
    // The carrier position starts at 0, advances 8.0016 per pixel and is read by truncation: pixel
    // 1 reads sample 8, and pixel 23 sits at 184.0368, past the end of the 184-sample period.
    EXPECT_EQ(0.0f, envelope[0]);
    EXPECT_EQ(std::fabs(store[0][8]), envelope[1]);
    EXPECT_EQ(std::fabs(store[0][16]), envelope[2]);
    EXPECT_EQ(std::fabs(store[0][0]), envelope[23]);   // 184.04 wrapped to 0.04
    EXPECT_EQ(std::fabs(store[0][8]), envelope[24]);
}

TEST_F(PreviewTables, HostileValuesStayInsideTheTables)
{
    const float hostile[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 3.0f};
    // Every pairing of NaN, infinite, huge and out-of-range values must still read inside the
    // tables, so each sample stays within plus or minus 1; a NaN sample would also fail the
    // comparison.
    for (float waveForm : hostile) {
        for (float pitch : hostile) {
            SCOPED_TRACE(std::to_string(waveForm) + " " + std::to_string(pitch));
            float shape[kPreviewLength];
            float envelope[kPreviewLength];
            computePreview(readOnly, waveForm, true, pitch, shape, envelope);
            for (int i = 0; i < kPreviewLength; ++i) {
                ASSERT_TRUE(std::fabs(shape[i]) <= 1.0f) << i;
                ASSERT_TRUE(std::fabs(envelope[i]) <= 1.0f) << i;
            }
        }
    }
}

TEST(PreviewShape, FollowsTheTruncatedWaveForm)
{
    // The index is the wave form times 4, truncated and limited to the last row: 0.24 gives 0.96
    // and row 0, 0.99 gives 3.96 and row 3, and NaN gives row 0.
    EXPECT_EQ(0, previewShapeIndex(0.24f));
    EXPECT_EQ(1, previewShapeIndex(0.3f));
    EXPECT_EQ(3, previewShapeIndex(0.99f));
    EXPECT_EQ(4, previewShapeIndex(1.0f));
    EXPECT_EQ(4, previewShapeIndex(-1.0f));
    EXPECT_EQ(0, previewShapeIndex(std::numeric_limits<float>::quiet_NaN()));
}

} // namespace
