/*
 * Checks the effect's five text formatters against a table. Each case fills a 32-byte buffer with
 * '#' and calls the formatter chosen by its format. It then requires a terminator within the first
 * nine bytes and the exact expected text. The rows cover field width, truncated digits, overflow
 * to kHuge, NaN and infinity, and the special texts of the decibel, hertz and millisecond formats.
 */
#include "tests/support/ProbeEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// Chooses which formatter the test calls; the switch below has one branch for each enumerator.
enum class Format { Integer, Float, Decibel, Hertz, Millisecond };

struct FormatCase {
    Format format;
    // Held as a double so integer rows up to 2147483647 stay exact; the float formats narrow it
    // before the call.
    double value;
    const char* text;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// Eight characters with blanks around the word: what every formatter writes for a value that does
// not fit in eight characters or is not finite, with the listed exceptions for -oo and hertz.
const char kHuge[] = " Huge!  ";

// The rows imply these rules: decibels are 20·log10 of the value (10 gives 20, 1 gives 0, and 0 or
// below gives -oo), hertz is 44100 divided by the value (441 gives 100), and milliseconds turn
// 44100 samples into 1000.
const FormatCase kFormatCases[] = {
    {Format::Integer, 5, "      5"},            // "%7d": six blanks
    {Format::Integer, -5, "     -5"},
    {Format::Integer, 99999999, "99999999"},    // the largest that fits
    {Format::Integer, 100000000, kHuge},
    {Format::Integer, 2147483647, kHuge},
    {Format::Integer, -9999999, "-9999999"},
    {Format::Integer, -10000000, kHuge},        // cut to 8 it would read -1000000

    {Format::Float, 1.5, "1.500000"},
    {Format::Float, 0.25, "0.250000"},
    {Format::Float, -3, "-3.00000"},
    {Format::Float, 0, "0.000000"},
    {Format::Float, 0.999999f, "0.999998"},     // digits are truncated, not rounded
    {Format::Float, 1234567, "1234567."},       // the point fills the field
    {Format::Float, 12345678, "12345678"},      // no room for the point: never drop a digit
    {Format::Float, -1234567, "-1234567"},
    {Format::Float, 99999992, "99999992"},      // the largest float below 99999999
    {Format::Float, 100000000, kHuge},
    {Format::Float, -9999999, "-9999999"},
    {Format::Float, -10000000, kHuge},          // negative values have one place less
    {Format::Float, 1e30, kHuge},
    {Format::Float, kNaN, kHuge},
    {Format::Float, -kNaN, kHuge},
    {Format::Float, kInf, kHuge},
    {Format::Float, -kInf, kHuge},

    {Format::Decibel, 0, "  -oo   "},
    {Format::Decibel, -1, "  -oo   "},
    {Format::Decibel, -kInf, "  -oo   "},
    {Format::Decibel, 1, "0.000000"},
    {Format::Decibel, 10, "20.00000"},
    {Format::Decibel, kNaN, kHuge},
    {Format::Decibel, kInf, kHuge},

    {Format::Hertz, 0, "0.000000"},             // no division by zero samples
    {Format::Hertz, 441, "100.0000"},           // at 44100 Hz
    {Format::Hertz, kNaN, kHuge},
    {Format::Hertz, kInf, "0.000000"},

    {Format::Millisecond, 44100, "1000.000"},
    {Format::Millisecond, 0, "0.000000"},
    {Format::Millisecond, kNaN, kHuge},
    {Format::Millisecond, -kInf, kHuge},
};

class Formatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatting, WritesAtMostEightCharacters)
{
    const FormatCase& c = GetParam();
    // No callback: formatting never needs the host.
    ProbeEffect effect(nullptr);
    char text[32];
    // Any byte the formatter leaves unwritten stays '#'. A missing terminator or a stray extra
    // character therefore fails.
    std::memset(text, '#', sizeof text);
    // Float formats receive the narrowed value, so 0.999999 arrives as the nearest float, whose
    // digits print as 0.999998.
    float v = static_cast<float>(c.value);
    switch (c.format) {
    case Format::Integer: effect.integerText(static_cast<int32_t>(c.value), text); break;
    case Format::Float: effect.floatText(v, text); break;
    case Format::Decibel: effect.decibelText(v, text); break;
    case Format::Hertz: effect.hertzText(v, text); break;
    case Format::Millisecond: effect.millisecondText(v, text); break;
    }
    // Eight characters plus the terminator. This is an ASSERT so that EXPECT_STREQ never runs on
    // an unterminated buffer.
    ASSERT_NE(std::memchr(text, '\0', 9), nullptr) << "value " << c.value;
    EXPECT_STREQ(text, c.text) << "format " << static_cast<int>(c.format) << ", value "
                               << c.value;
}

// Each table row runs as its own test instance.
INSTANTIATE_TEST_SUITE_P(Table, Formatting, ::testing::ValuesIn(kFormatCases));

} // namespace
