// Which scale the editor opens at, source by source, and the saved default's
// text. Plain C++: it runs in the Windows builds and natively.
#include "toolkit/ScaleChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

TEST(ScaleChoice, TheFirstOfferedSourceWins)
{
    struct Case {
        ScaleSources sources;
        int32_t scale;
    };
    const Case cases[] = {
        {{0, false, 0, 0, 0}, 100},
        {{0, false, 0, 0, 150}, 150},
        {{0, false, 0, 200, 150}, 200},         // the host's over the system's, never both
        {{0, false, 250, 200, 150}, 250},       // the saved default over both
        {{125, false, 250, 200, 150}, 125},     // the instance's choice over everything
        {{130, false, 0, 0, 175}, 175},  // a choice that is no offered scale counts as none
        {{-100, false, 99, 301, 0}, 100},
        {{0, true, 250, 200, 150}, 200},   // following host and system, not the saved size
        {{0, true, 250, 0, 150}, 150},
        {{0, true, 250, 0, 0}, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scalechoice::choose(c.sources), c.scale)
            << c.sources.chosen << " " << c.sources.saved << " " << c.sources.host << " "
            << c.sources.system;
    }
}

TEST(ScaleChoice, FactorsSnapToTheNearestOfferedScale)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double factor;
        int32_t scale;
    };
    const Case cases[] = {
        {1.0, 100},   {1.25, 125},  {1.5, 150},   {2.0, 200},  {3.0, 300},
        {1.1, 100},   {1.13, 125},  {1.125, 100},  // a tie goes to the smaller
        {2.25, 200},  {2.3, 250},   {2.75, 250},  {2.76, 300},
        {0.5, 100},   {0.01, 100},  {4.0, 300},   {8.0, 300},  // kept within 100 to 300
        {8.01, 0},    {0.0, 0},     {-1.0, 0},    {nan, 0},    {inf, 0},  {-inf, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scalechoice::snap(c.factor), c.scale) << c.factor;
}

TEST(ScaleChoice, XftDpiIsReadFromTheResourceDatabase)
{
    struct Case {
        const char* database;
        int32_t scale;
    };
    const Case cases[] = {
        {"Xft.dpi:\t96\n", 100},
        {"Xft.dpi:\t120\n", 125},
        {"Xft.dpi:\t144\n", 150},
        {"Xft.dpi:\t168\n", 175},
        {"Xft.dpi:\t192\n", 200},
        {"Xft.antialias:\t1\nXft.dpi:  144  \nXft.hinting:\t1\n", 150},
        {"Xft.dpi:\t192", 200},                         // no line end after the last
        {"Xft.dpi:\t144.0\n", 150},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 200},          // the last one, as xrdb keeps it
        {"", 0},
        {"Xft.hinting:\t1\n", 0},
        {"*dpi:\t192\n", 0},                             // only Xft.dpi itself
        {"Xft.dpix:\t192\n", 0},
        {"Xft.dpi:\tlarge\n", 0},
        {"Xft.dpi:\t10000\n", 0},
        {"Xft.dpi:\t0\n", 0},
        {"Xft.dpi:\t-96\n", 0},
        {"Xft.dpi:\t96dpi\n", 0},
        {"Xft.dpi:\t1e3\n", 0},
        {"Xft.dpi:\t.5\n", 0},
        {"Xft.dpi:\t96.\n", 0},
        {"Xft.dpi:\t\n", 0},
        {"Xft.dpi:\t99999999999999999999999\n", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scalechoice::fromXftDpi(c.database, std::strlen(c.database)), c.scale)
            << c.database;
    // The property's bytes end where its length says, not at a 0.
    const char cut[] = "Xft.dpi:\t192";
    EXPECT_EQ(scalechoice::fromXftDpi(cut, sizeof cut - 1), 200);
    EXPECT_EQ(scalechoice::fromXftDpi(cut, sizeof cut - 2), 0);   // 19 dots per inch: too few
    EXPECT_EQ(scalechoice::fromXftDpi(cut, 0), 0);
    EXPECT_EQ(scalechoice::fromXftDpi(nullptr, 5), 0);
}

TEST(ScaleChoice, GdkScaleIsASmallWholeNumber)
{
    struct Case {
        const char* value;
        int32_t scale;
    };
    const Case cases[] = {
        {"1", 100}, {"2", 200}, {"3", 300}, {"8", 300},
        {nullptr, 0}, {"", 0}, {"0", 0}, {"9", 0}, {"12", 0}, {"02", 0}, {"1.5", 0},
        {"-2", 0}, {"2 ", 0}, {"two", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scalechoice::fromGdkScale(c.value), c.scale) << (c.value ? c.value : "null");
}

TEST(ScaleChoice, TheSavedDefaultIsReadStrictly)
{
    struct Case {
        const char* text;
        int32_t scale;
    };
    const Case cases[] = {
        {"scale=100\n", 100}, {"scale=125\n", 125}, {"scale=300\n", 300},
        {"scale=200", 200},   {"scale=200\r\n", 200},
        {"scale=auto\n", 0},  {"", 0},            {"scale=\n", 0},
        {"scale=130\n", 0},   {"scale=0200\n", 0}, {"scale=2000\n", 0},
        {"scale= 200\n", 0},  {"scale=200 \n", 0}, {"scale=200\n\n", 0},
        {"Scale=200\n", 0},   {"scale=200\nscale=300\n", 0}, {"scale=-100\n", 0},
        {"scale=200\r", 0},   {"x", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scalechoice::parseSetting(c.text, std::strlen(c.text)), c.scale) << c.text;
    // A 0 inside the file is a corrupt file too.
    EXPECT_EQ(scalechoice::parseSetting("scale=2\0000\n", 10), 0);
}

TEST(ScaleChoice, TheSavedDefaultReadsBackAsWritten)
{
    char text[32];
    for (int32_t scale : {100, 125, 150, 175, 200, 250, 300}) {
        const size_t length = scalechoice::formatSetting(scale, text, sizeof text);
        ASSERT_GT(length, 0u);
        EXPECT_EQ(scalechoice::parseSetting(text, length), scale);
    }
    EXPECT_EQ(std::string(text, scalechoice::formatSetting(0, text, sizeof text)), "scale=auto\n");
    EXPECT_EQ(std::string(text, scalechoice::formatSetting(130, text, sizeof text)), "scale=auto\n");
    // Too small a buffer writes nothing rather than a cut line.
    EXPECT_EQ(scalechoice::formatSetting(200, text, 10), 0u);
    EXPECT_EQ(text[0], '\0');
}

}  // namespace
