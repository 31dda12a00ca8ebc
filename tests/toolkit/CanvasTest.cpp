/*
 * Checks Canvas and OffscreenCanvas against GDI: shapes, the pen, the font table, text alignment,
 * and the state a Canvas sets on and restores to a device context. Most tests wrap a
 * MemorySurface's DC in a Canvas and draw. They then read the pixels, or query the objects
 * selected in the DC with GetCurrentObject and GetObjectA. The text tests compare against
 * DrawTextA drawn the same way on a second surface, not against fixed pixel values.
 */
#include "tests/support/GuiTestSupport.h"
#include "toolkit/Canvas.h"
#include "toolkit/OffscreenCanvas.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Reads the logical font now selected in the DC. The zero-initialised struct stays all zero if
// GetObjectA fails.
LOGFONTA selectedFont(HDC dc)
{
    LOGFONTA lf = {};
    GetObjectA(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
    return lf;
}

// Reads the logical pen now selected in the DC, in the same way as selectedFont.
LOGPEN selectedPen(HDC dc)
{
    LOGPEN lp = {};
    GetObjectA(GetCurrentObject(dc, OBJ_PEN), sizeof lp, &lp);
    return lp;
}

}  // namespace

TEST(CanvasShapes, FillThenOutlineCoverEveryPixelExactlyOnce)
{
    // The outline is drawn in XOR: a pixel drawn twice would turn black again,
    // and one also filled would come out as red XOR white.
    MemorySurface surface(20, 16);
    // The loop treats right and bottom as inclusive: r covers x 3..14 and y 2..11. Only its border
    // is white and its interior red.
    const Rect r(3, 2, 14, 11);
    {
        Canvas canvas(nullptr, win32::toNative(surface.dc()), nullptr);
        canvas.setBrushColor(ColorRed);
        canvas.fillArea(r);
        // The XOR raster operation is set straight on the DC, so the Canvas's white pen combines
        // with what is already there. COPYPEN is restored before the canvas ends.
        SetROP2(surface.dc(), R2_XORPEN);
        canvas.setStrokeColor(ColorWhite);
        canvas.outlineRect(r);
        SetROP2(surface.dc(), R2_COPYPEN);
    }
    const PixelImage image = surface.pixels();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool inside = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
            const bool edge = inside && (x == r.left || x == r.right || y == r.top ||
                                         y == r.bottom);
            const uint32_t expected = !inside ? 0x000000 : edge ? 0xFFFFFF : 0xFF0000;
            ASSERT_EQ(expected, image.at(x, y)) << "at " << x << "," << y;
        }
    }
}

TEST(CanvasShapes, OffsetMovesEveryDrawingOperation)
{
    MemorySurface surface(20, 16);
    {
        Canvas canvas(nullptr, win32::toNative(surface.dc()), nullptr);
        // The offset (5,4) moves the line from (0,0)..(3,0) to (5,4)..(8,4).
        canvas.offset = Point(5, 4);
        canvas.setStrokeColor(ColorGreen);
        canvas.setPenPosition(Point(0, 0));
        canvas.drawLineTo(Point(3, 0));
    }
    const PixelImage image = surface.pixels();
    EXPECT_EQ(0x00FF00u, image.at(5, 4));
    EXPECT_EQ(0x00FF00u, image.at(7, 4));
    EXPECT_EQ(0x000000u, image.at(8, 4)) << "LineTo leaves out its end pixel";
    EXPECT_EQ(0x000000u, image.at(0, 0));
}

TEST(CanvasShapes, SpareByteDrawsLikeZero)
{
    MemorySurface surface(6, 6);
    {
        Canvas canvas(nullptr, win32::toNative(surface.dc()), nullptr);
        // The fourth byte, 0xAB, must not change the fill: 10, 200, 30 packs to 0x0AC81E. The
        // rectangle starts at -1 so that it covers the whole surface.
        canvas.setBrushColor(Color(10, 200, 30, 0xAB));
        canvas.fillArea(Rect(-1, -1, 6, 6));
    }
    EXPECT_EQ(0x0AC81Eu, surface.pixels().at(2, 2));
}

struct AlignCase {
    TextAlign align;
    UINT referenceFlags;
    // Pixels to move DrawText's box right so that its output lines up with the canvas's.
    int shift;   // how far the canvas's text lies right of DrawText's own
};

// Each case pairs a canvas alignment with the DrawText flag that should give the same pixels.
const AlignCase kAlignCases[] = {
    {AlignLeft, DT_LEFT, 1},   // left text starts one pixel inside the box
    {AlignCenter, DT_CENTER, 0},
    {AlignRight, DT_RIGHT, 0},
    {static_cast<TextAlign>(7), DT_LEFT, 1},   // unknown values align left
};

class CanvasTextAlign : public ::testing::TestWithParam<AlignCase> {};

TEST_P(CanvasTextAlign, MatchesDrawTextInTheSameBox)
{
    const AlignCase& c = GetParam();
    const Rect box(10, 2, 90, 22);
    // Both surfaces have the same size and font. Equal pixels show that the canvas draws a single
    // line, vertically centred, without prefix processing, in the given alignment.
    MemorySurface drawn(100, 24), reference(100, 24);
    {
        Canvas canvas(nullptr, win32::toNative(drawn.dc()), nullptr);
        canvas.selectFont(FontArial14);
        canvas.drawText("Wave 42", box, false, c.align);
    }
    {
        Canvas canvas(nullptr, win32::toNative(reference.dc()), nullptr);
        canvas.selectFont(FontArial14);
        RECT r = {box.left + c.shift, box.top, box.right + c.shift, box.bottom};
        DrawTextA(reference.dc(), "Wave 42", -1, &r,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | c.referenceFlags);
    }
    const PixelImage a = drawn.pixels(), b = reference.pixels();
    // Counting lit pixels rules out a false pass: two blank surfaces would also compare equal.
    int lit = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        lit += a.pixels[i] != 0;
    EXPECT_GT(lit, 20) << "some text was drawn";
    EXPECT_EQ(b.pixels, a.pixels);
}

INSTANTIATE_TEST_SUITE_P(Table, CanvasTextAlign, ::testing::ValuesIn(kAlignCases));

TEST(CanvasText, OpaqueTextIsBackedByBrushColourAndModeEndsTransparent)
{
    MemorySurface surface(60, 20);
    {
        Canvas canvas(nullptr, win32::toNative(surface.dc()), nullptr);
        canvas.setBrushColor(ColorBlue);
        canvas.selectFont(FontArial12);
        // The DC is made OPAQUE before drawing with opaque text. Afterwards the mode must be
        // TRANSPARENT, and some pixel must show the blue brush colour as the text's backing.
        SetBkMode(surface.dc(), OPAQUE);
        canvas.drawText("ab", Rect(0, 0, 60, 20), true, AlignCenter);
        EXPECT_EQ(TRANSPARENT, GetBkMode(surface.dc()));
    }
    bool blueBacking = false;
    const PixelImage image = surface.pixels();
    for (uint32_t p : image.pixels)
        blueBacking = blueBacking || p == 0x0000FF;
    EXPECT_TRUE(blueBacking);
}

TEST(CanvasPen, StrokeStyleOtherThanDottedIsSolid)
{
    MemorySurface surface(4, 4);
    Canvas canvas(nullptr, win32::toNative(surface.dc()), nullptr);
    const struct {
        int32_t style;
        UINT pen;
    } cases[] = {{StrokeDotted, PS_DOT}, {StrokeSolid, PS_SOLID}, {5, PS_SOLID}, {-1, PS_SOLID}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        canvas.setStrokeStyle(static_cast<StrokeStyle>(c.style));
        const LOGPEN lp = selectedPen(surface.dc());
        EXPECT_EQ(c.pen, lp.lopnStyle);
        EXPECT_EQ(1, lp.lopnWidth.x);
    }
}

struct FontCase {
    int32_t id;
    int32_t size;
    FontStyle style;
    const char* face;
    LONG height;
    LONG weight;
    BYTE italic, underline, family;
};

// The expected logical font for each table entry. A negative height asks GDI for a character
// height. A size of 0 keeps the table's height, while 25 replaces it.
const FontCase kFontCases[] = {
    {8, 0, 0, "Arial", -12, 700, 0, 0, FF_SWISS},    // out of range: entry 0
    {-1, 0, 0, "Arial", -12, 700, 0, 0, FF_SWISS},
    {FontBold12, 0, 0, "Arial", -12, 700, 0, 0, FF_SWISS},   // bold whatever the style
    {FontSymbol13, 0, 0, "Symbol", -13, 400, 0, 0, FF_DECORATIVE},
    {FontArial9, 0, StyleBold, "Arial", -9, 700, 0, 0, FF_SWISS},
    {FontArial18, 0, StyleItalic | StyleUnderline, "Arial", -18, 400, 1, 1, FF_SWISS},
    {FontArial11, 25, 0, "Arial", -25, 400, 0, 0, FF_SWISS},   // size given: a character height
};

TEST(CanvasFont, SelectsTheTableEntry)
{
    MemorySurface surface(4, 4);
    Canvas canvas(nullptr, win32::toNative(surface.dc()), nullptr);
    for (const FontCase& c : kFontCases) {
        SCOPED_TRACE(c.id);
        canvas.selectFont(static_cast<FontId>(c.id), c.size, c.style);
        const LOGFONTA lf = selectedFont(surface.dc());
        EXPECT_STREQ(c.face, lf.lfFaceName);
        EXPECT_EQ(c.height, lf.lfHeight);
        EXPECT_EQ(c.weight, lf.lfWeight);
        EXPECT_EQ(c.italic, lf.lfItalic);
        EXPECT_EQ(c.underline, lf.lfUnderline);
        // lfPitchAndFamily holds the family in its high nibble and the pitch in its low nibble.
        EXPECT_EQ(c.family, lf.lfPitchAndFamily & 0xF0);
        EXPECT_EQ(VARIABLE_PITCH, lf.lfPitchAndFamily & 0x0F);
        EXPECT_EQ(ANSI_CHARSET, lf.lfCharSet);
    }
}

TEST(CanvasLifetime, PutsBackWhatTheContextHadSelected)
{
    MemorySurface surface(4, 4);
    HDC dc = surface.dc();
    // Objects are selected before the Canvas exists. It must put each of them back when it is
    // destroyed.
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(4, 5, 6));
    HFONT font = CreateFontA(-20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen),
            oldFont = SelectObject(dc, font);
    {
        Canvas canvas(nullptr, win32::toNative(dc), nullptr);
        canvas.setBrushColor(ColorRed);
        canvas.setStrokeColor(ColorGreen);
        canvas.selectFont(FontArial9);
        EXPECT_NE(brush, GetCurrentObject(dc, OBJ_BRUSH));
        EXPECT_NE(font, GetCurrentObject(dc, OBJ_FONT));
    }
    EXPECT_EQ(brush, GetCurrentObject(dc, OBJ_BRUSH));
    EXPECT_EQ(pen, GetCurrentObject(dc, OBJ_PEN));
    EXPECT_EQ(font, GetCurrentObject(dc, OBJ_FONT));
    // The originals go back before the test's objects are deleted, because GDI objects still
    // selected in a DC should not be deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(brush);
    DeleteObject(pen);
    DeleteObject(font);
}

TEST(CanvasLifetime, StartsWithTheDocumentedSettings)
{
    MemorySurface surface(4, 4);
    // The DC is made OPAQUE first, which shows that the constructor itself sets TRANSPARENT.
    SetBkMode(surface.dc(), OPAQUE);
    Canvas canvas(nullptr, win32::toNative(surface.dc()), nullptr);
    EXPECT_EQ(TRANSPARENT, GetBkMode(surface.dc()));
    EXPECT_EQ(ColorWhite.colorRef(), GetTextColor(surface.dc()));
    EXPECT_EQ(ColorBlack.colorRef(), GetBkColor(surface.dc()));
    EXPECT_EQ(ColorWhite.colorRef(), selectedPen(surface.dc()).lopnColor);
}

TEST(CanvasLifetime, WithoutDeviceContextDrawsAndRecordsNothing)
{
    // With no DC, each drawing call must do nothing, and the canvas reports no device context.
    Canvas canvas(nullptr, nullptr, nullptr);
    canvas.outlineRect(Rect(0, 0, 5, 5));
    canvas.fillArea(Rect(0, 0, 5, 5));
    canvas.drawText("x", Rect(0, 0, 5, 5));
    EXPECT_EQ(nullptr, win32::deviceContextOf(&canvas));
}

TEST(CanvasMouse, WithoutWindowReportsScreenCoordinates)
{
    // The expected position is read back with GetCursorPos, not assumed to be (123, 87).
    SetCursorPos(123, 87);
    POINT screen;
    GetCursorPos(&screen);
    Canvas canvas(nullptr, nullptr, nullptr);
    Point p;
    canvas.readMousePosition(p);
    EXPECT_EQ(Point(screen.x, screen.y), p);
}

TEST(CanvasMouse, WithWindowReportsPositionInTheWindow)
{
    // Per the last check, the window's origin is (200,150). The cursor at (210,163) should
    // therefore read as (10,13).
    TestWindow parent(60, 40, 200, 150);
    SetCursorPos(210, 163);
    Canvas canvas(nullptr, nullptr, win32::toNative(parent.handle()));
    canvas.offset = Point(50, 50);   // the offset is not subtracted
    Point p;
    canvas.readMousePosition(p);
    EXPECT_EQ(Point(10, 13), p);
    EXPECT_EQ(Point(200, 150), canvas.windowOrigin);
}

TEST(OffscreenCanvas, NewCanvasHasItsBackColourEverywhere)
{
    const Color back(12, 34, 56);
    // A 7x5 canvas must come out filled with the back colour; rgbOf packs it as 0x00RRGGBB.
    OffscreenCanvas canvas(nullptr, 7, 5, back);
    ASSERT_NE(nullptr, win32::deviceContextOf(&canvas));
    const PixelImage image = capturePixels(win32::deviceContextOf(&canvas));
    ASSERT_EQ(7, image.width);
    ASSERT_EQ(5, image.height);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(rgbOf(back), image.at(x, y)) << "at " << x << "," << y;
}

TEST(OffscreenCanvas, BlitToCopiesABlockAtTheTargetsOffset)
{
    OffscreenCanvas source(nullptr, 8, 8, ColorBlack);
    source.setBrushColor(ColorYellow);
    source.fillArea(Rect(1, 1, 4, 4));   // (2,2)..(3,3) yellow
    MemorySurface surface(20, 20);
    {
        Canvas target(nullptr, win32::toNative(surface.dc()), nullptr);
        target.offset = Point(10, 0);
        source.offset = Point(3, 3);   // not applied to the source
        // Trace: the destination Rect(0,5,4,9) plus the target's offset (10,0) gives
        // (10,5)..(13,8), copied from source (0,0). The yellow source pixels (2,2)..(3,3)
        // therefore land on (12,7)..(13,8).
        source.blitTo(&target, Rect(0, 5, 4, 9), Point(0, 0));
    }
    const PixelImage image = surface.pixels();
    EXPECT_EQ(0xFFFF00u, image.at(12, 7));
    EXPECT_EQ(0xFFFF00u, image.at(13, 8));
    EXPECT_EQ(0x000000u, image.at(11, 6));
    EXPECT_EQ(0x000000u, image.at(14, 9)) << "width and height of the destination only";
}
