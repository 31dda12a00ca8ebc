// The plain value types every part of the toolkit passes around: rectangle,
// point, colour with the named colour constants, the font table's ids and the
// small enums of drawing, mouse state, cursors and drops.
#pragma once

#include <cstdint>

// Pixel coordinates in the frame window: x to the right, y downward. Nothing
// normalises a rectangle; right and bottom are bounds, not the last pixel.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    Rect() = default;
    Rect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    // Hit tests count all four edges as inside.
    bool contains(int32_t x, int32_t y) const
    {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
    // Touching edges overlap.
    bool overlaps(const Rect& b) const
    {
        return !(right < b.left || left > b.right || bottom < b.top || top > b.bottom);
    }
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    Point() = default;
    Point(int32_t x, int32_t y) : x(x), y(y) {}
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
};

// Four bytes copied as one unit; `spare` is carried along but never drawn.
struct Color {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t spare = 0;

    Color() = default;
    Color(uint8_t r, uint8_t g, uint8_t b, uint8_t s = 0) : red(r), green(g), blue(b), spare(s) {}
    bool sameRgb(const Color& o) const
    {
        return red == o.red && green == o.green && blue == o.blue;
    }
    // The Windows colour reference: red in the low byte, spare dropped.
    uint32_t colorRef() const
    {
        return static_cast<uint32_t>(red) | (static_cast<uint32_t>(green) << 8) |
               (static_cast<uint32_t>(blue) << 16);
    }
};

extern const Color ColorKeyDefault;   // the transparent colour of keyed drawing
extern const Color ColorBlack;
extern const Color ColorWhite;
extern const Color ColorGrey;
extern const Color ColorRed;
extern const Color ColorGreen;
extern const Color ColorBlue;
extern const Color ColorYellow;
extern const Color ColorMagenta;
extern const Color ColorCyan;

enum FontId : int32_t {
    FontBold12 = 0,
    FontArial18 = 1,
    FontArial14 = 2,
    FontArial12 = 3,
    FontArial11 = 4,
    FontArial10 = 5,
    FontArial9 = 6,
    FontSymbol13 = 7,
};

struct FontEntry {
    const char* face;
    int32_t size;   // pixels, a character height
};
constexpr int32_t kFontCount = 8;
extern const FontEntry kFontTable[kFontCount];

typedef int32_t FontStyle;   // bit set
constexpr FontStyle StyleBold = 1;
constexpr FontStyle StyleItalic = 2;
constexpr FontStyle StyleUnderline = 4;

enum TextAlign : int32_t { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };

enum StrokeStyle : int32_t { StrokeSolid = 0, StrokeDotted = 1 };

// Mouse buttons and modifier keys down at the moment of reading.
typedef int32_t ButtonState;
constexpr ButtonState MouseLeft = 1;
constexpr ButtonState MouseMiddle = 2;
constexpr ButtonState MouseRight = 4;
constexpr ButtonState KeyShift = 8;
constexpr ButtonState KeyControl = 16;
constexpr ButtonState KeyAlt = 32;

enum CursorType : int32_t {
    CursorDefault = 0,
    CursorWait = 1,
    CursorResizeHorizontal = 2,
    CursorResizeVertical = 3,
    CursorMove = 4,
    CursorResizeNESW = 5,
    CursorResizeNWSE = 6,
};

enum DropType : int32_t { DropFiles = 0, DropText = 1 };
