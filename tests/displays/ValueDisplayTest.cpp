// The value display's settings, formatters and drawing, read back pixel by
// pixel from a memory surface.
#include "DisplayHarness.h"

#include "controls/TextField.h"
#include "controls/ValueDisplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Inclusive edges: x runs 10..40 and y 10..20, so 41 and 21 are the first paper pixels past the
// box.
const Rect kBox(10, 10, 40, 20);
// Every surface starts filled with white, so any pixel still at kPaper was not drawn.
const COLORREF kPaper = RGB(255, 255, 255);

// Call counters, reset by the test that reads them.
int plainCalls = 0;
int dataCalls = 0;
void plainFormatter(float, char* text)
{
    ++plainCalls;
    std::strcpy(text, "plain");
}
// Writes the user data pointer's string as the shown text.
void dataFormatter(float, char* text, void* data)
{
    ++dataCalls;
    std::strcpy(text, static_cast<const char*>(data));
}

// Every pixel of the surface, to compare two drawings.
std::vector<COLORREF> allPixels(const PixelSurface& s)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            out.push_back(s.pixel(x, y));
    return out;
}

}  // namespace

TEST(ValueDisplayFormat, FormatterWithDataWinsOverThePlainOne)
{
    ValueDisplay display(kBox, nullptr, 0);
    PixelSurface surface(nullptr, kPaper);
    plainCalls = dataCalls = 0;
    display.setValueFormatter(plainFormatter);
    display.paint(surface.canvas());
    EXPECT_EQ(1, plainCalls);
    char word[] = "data";
    // Once a formatter with data is set, painting calls it instead of the plain one, so plainCalls
    // stays at 1.
    display.setValueFormatterWithData(dataFormatter, word);
    display.paint(surface.canvas());
    EXPECT_EQ(1, plainCalls);
    EXPECT_EQ(1, dataCalls);
    // The data pointer is stored and returned unchanged.
    EXPECT_EQ(word, display.getUserData());
}

TEST(ValueDisplayFormat, DefaultFormatShowsTwoDecimals)
{
    struct Case {
        float value;
        const char* shown;
    };
    // 0.125 shows as "0.12", not "0.13".
    const Case cases[] = {{0.5f, "0.50"}, {1.0f, "1.00"}, {0.125f, "0.12"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The display must draw exactly what a text field showing the
        // expected text draws with the same settings.
        ValueDisplay display(kBox, nullptr, 0);
        display.setValue(c.value);
        // A text field with the same rect and default settings, showing the expected text, serves
        // as the reference drawing.
        TextField field(kBox, nullptr, 0, c.shown, nullptr, 0);
        PixelSurface shown(nullptr, kPaper);
        PixelSurface expected(nullptr, kPaper);
        display.paint(shown.canvas());
        field.paint(expected.canvas());
        EXPECT_EQ(allPixels(expected), allPixels(shown));
    }
}

// Each colour setter compares only red, green and blue. A change in the spare byte alone is stored
// but does not mark the display.
TEST(ValueDisplaySettings, ColourSettersMarkOnlyWhenTheColourChanges)
{
    using Setter = void (ValueDisplay::*)(Color);
    using Getter = Color (ValueDisplay::*)() const;
    struct Case {
        Setter set;
        Getter get;
        const char* name;
    };
    const Case cases[] = {
        {&ValueDisplay::setFontColor, &ValueDisplay::getFontColor, "font"},
        {&ValueDisplay::setBackColor, &ValueDisplay::getBackColor, "back"},
        {&ValueDisplay::setFrameColor, &ValueDisplay::getFrameColor, "frame"},
        {&ValueDisplay::setShadowColor, &ValueDisplay::getShadowColor, "shadow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueDisplay display(kBox, nullptr, 0);
        (display.*c.set)(Color(1, 2, 3));
        display.markRepaint(false);
        (display.*c.set)(Color(1, 2, 3, 99));   // only the spare byte differs
        EXPECT_FALSE(display.needsRepaint());
        EXPECT_EQ(99, (display.*c.get)().spare);   // stored all the same
        (display.*c.set)(Color(1, 2, 4, 99));
        EXPECT_TRUE(display.needsRepaint());
    }
}

// Each call passes the value the display already has or uses a setter that does not mark. The bold
// font style is the first real change and marks.
TEST(ValueDisplaySettings, OtherSettersMarkOnlyOnChangeOrNever)
{
    ValueDisplay display(kBox, nullptr, 0);
    display.markRepaint(false);
    display.setFontId(FontArial12);      // the initial font
    display.setAlignment(AlignCenter);   // the initial alignment
    display.setStyle(0);
    display.setFontStyle(0);
    display.setBackOffset(Point(5, 5));
    display.setTextSeeThrough(false);
    display.setValueFormatter(plainFormatter);
    display.setTextParser(nullptr);
    EXPECT_FALSE(display.needsRepaint());
    display.setFontStyle(StyleBold);
    EXPECT_TRUE(display.needsRepaint());
}

TEST(ValueDisplaySettings, NoDrawDisplayIsNotMarkedAndDrawsNothing)
{
    // With DisplayNoDraw the display starts unmarked, while a plain one starts marked.
    ValueDisplay hidden(kBox, nullptr, DisplayNoDraw);
    EXPECT_FALSE(hidden.needsRepaint());
    ValueDisplay shown(kBox, nullptr, 0);
    EXPECT_TRUE(shown.needsRepaint());

    PixelSurface surface(nullptr, kPaper);
    std::vector<COLORREF> before = allPixels(surface);
    hidden.setValue(0.7f);
    hidden.paint(surface.canvas());
    EXPECT_EQ(before, allPixels(surface));
    EXPECT_FALSE(hidden.needsRepaint());   // the paint still clears the mark

    // Style 0 differs from DisplayNoDraw, so this marks it.
    hidden.setStyle(0);
    EXPECT_TRUE(hidden.needsRepaint());
}

// -- Drawing ----------------------------------------------------------------

TEST(ValueDisplayDrawing, BevelEdgesTakeTheirColoursAndReachPastTheCorner)
{
    const Color back(200, 0, 0);
    const Color frame(0, 0, 200);
    const COLORREF backRef = RGB(200, 0, 0);
    const COLORREF frameRef = RGB(0, 0, 200);
    struct Case {
        int style;
        COLORREF topLeft;
        COLORREF bottomRight;
    };
    const Case cases[] = {
        {DisplayBevelBackTopLeft, backRef, frameRef},
        {DisplayBevelFrameTopLeft, frameRef, backRef},
        {DisplayBevelBackTopLeft | DisplayBevelFrameTopLeft, backRef, frameRef},   // 0x80 decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // DisplayNoText leaves only the box, so every checked pixel comes from the fill or the
        // bevel edges.
        ValueDisplay display(kBox, nullptr, c.style | DisplayNoText);
        display.setBackColor(back);
        display.setFrameColor(frame);
        PixelSurface surface(nullptr, kPaper);
        display.paint(surface.canvas());

        EXPECT_EQ(c.topLeft, surface.pixel(10, 15));      // left edge
        EXPECT_EQ(c.topLeft, surface.pixel(10, 10));      // top-left corner
        EXPECT_EQ(c.topLeft, surface.pixel(40, 10));      // the top edge reaches right
        // (41, 10) is one past the inclusive right edge at 40.
        EXPECT_EQ(kPaper, surface.pixel(41, 10));         // but not one further
        EXPECT_EQ(c.bottomRight, surface.pixel(40, 11));  // the right edge starts one lower
        EXPECT_EQ(c.bottomRight, surface.pixel(40, 20));
        EXPECT_EQ(c.bottomRight, surface.pixel(25, 20));  // bottom edge
        EXPECT_EQ(c.topLeft, surface.pixel(10, 20));      // where the left edge began
        EXPECT_EQ(backRef, surface.pixel(25, 15));        // filled inside
        EXPECT_EQ(kPaper, surface.pixel(25, 21));
    }
}

TEST(ValueDisplayDrawing, PlainBoxIsFilledAndOutlined)
{
    // Without a bevel style, the whole outline takes the frame colour and the inside takes the
    // back colour.
    ValueDisplay display(kBox, nullptr, DisplayNoText);
    display.setBackColor(Color(200, 0, 0));
    display.setFrameColor(Color(0, 0, 200));
    PixelSurface surface(nullptr, kPaper);
    display.paint(surface.canvas());
    EXPECT_EQ(RGB(0, 0, 200), surface.pixel(40, 20));
    EXPECT_EQ(RGB(0, 0, 200), surface.pixel(10, 10));
    EXPECT_EQ(RGB(200, 0, 0), surface.pixel(11, 11));
    EXPECT_EQ(kPaper, surface.pixel(41, 10));
}

TEST(ValueDisplayDrawing, SeeThroughDisplayWithoutBitmapDrawsOnlyBevelAndText)
{
    ValueDisplay display(kBox, nullptr, DisplayBevelBackTopLeft | DisplayNoText);
    // See-through skips the fill only; the bevel edges are still drawn.
    display.setSeeThrough(true);
    display.setBackColor(Color(200, 0, 0));
    display.setFrameColor(Color(0, 0, 200));
    PixelSurface surface(nullptr, kPaper);
    display.paint(surface.canvas());
    EXPECT_EQ(kPaper, surface.pixel(25, 15));            // no fill
    EXPECT_EQ(RGB(200, 0, 0), surface.pixel(25, 10));    // bevel still there
    EXPECT_EQ(RGB(0, 0, 200), surface.pixel(40, 15));
}

TEST(ValueDisplayDrawing, ShadowLiesOnePixelRightAndDownUnderTheText)
{
    const Color ink(0, 255, 0);
    const Color shade(255, 0, 0);
    const COLORREF inkRef = RGB(0, 255, 0);
    const COLORREF shadeRef = RGB(255, 0, 0);
    const Rect wide(10, 5, 110, 35);
    auto draw = [&](int style, PixelSurface& surface) {
        ValueDisplay display(wide, nullptr, style);
        // dataFormatter only reads the string; the cast is there to pass it as void*.
        display.setValueFormatterWithData(dataFormatter, const_cast<char*>("IH"));
        // A large bold font gives enough fully inked pixels for the checks below.
        display.setFontId(FontArial18);
        display.setFontStyle(StyleBold);
        display.setFontColor(ink);
        display.setShadowColor(shade);
        display.setSeeThrough(true);   // no box: text on the paper alone
        display.paint(surface.canvas());
    };
    PixelSurface plain(nullptr, kPaper);
    PixelSurface shadowed(nullptr, kPaper);
    draw(0, plain);
    draw(DisplayShadow, shadowed);

    // Fully inked text pixels stay the text colour (the shadow went first);
    // where the text leaves off to the lower right, the shadow shows.
    int checked = 0;
    // For each pixel drawn in the ink colour without a shadow, the shadowed drawing must keep that
    // ink there. If the pixel one right and one down is paper in the plain drawing, it must hold
    // the shadow colour.
    for (int y = 5; y < 35; ++y) {
        for (int x = 10; x < 110; ++x) {
            if (plain.pixel(x, y) != inkRef)
                continue;
            EXPECT_EQ(inkRef, shadowed.pixel(x, y)) << x << "," << y;
            if (plain.pixel(x + 1, y + 1) == kPaper) {
                EXPECT_EQ(shadeRef, shadowed.pixel(x + 1, y + 1)) << x + 1 << "," << y + 1;
                ++checked;
            }
        }
    }
    // More than 5 such shadow pixels must have been compared, so the loop cannot pass on almost no
    // text.
    EXPECT_GT(checked, 5);
    // Nothing of the shadow lies up or left of the text.
    for (int y = 5; y < 35; ++y)
        for (int x = 10; x < 110; ++x)
            if (plain.pixel(x, y) == kPaper && plain.pixel(x + 1, y + 1) == kPaper &&
                plain.pixel(x - 1, y - 1) == kPaper && plain.pixel(x + 1, y) == kPaper &&
                plain.pixel(x, y + 1) == kPaper && plain.pixel(x - 1, y) == kPaper &&
                plain.pixel(x, y - 1) == kPaper && plain.pixel(x - 1, y + 1) == kPaper &&
                plain.pixel(x + 1, y - 1) == kPaper) {
                // A pixel counts only when its whole 3 by 3 neighbourhood is paper in the plain
                // drawing. No shadow may appear there, away from the text on any side.
                EXPECT_EQ(kPaper, shadowed.pixel(x, y)) << x << "," << y;
            }
}
