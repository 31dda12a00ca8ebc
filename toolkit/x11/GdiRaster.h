// GdiRaster: the pixel rules of the Windows drawing the editor was made with,
// as plain arithmetic: which pixels a one-pixel line covers, the dotted pen's
// rhythm, and how a constant-opacity blend rounds. The X11 canvas draws with
// these so that its picture lands on the same pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace gdi {

struct Pixel {
    int32_t x;
    int32_t y;
    bool operator==(const Pixel& o) const { return x == o.x && y == o.y; }
};

// The pixels of a one-pixel line from `from` towards `to`, in drawing order,
// the end pixel left out (a line to the point it starts at draws nothing).
// Along the longer axis every position is drawn once; across it the exact
// position is rounded half down, which is what GDI's own lines do in all
// eight directions.
void linePixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::vector<Pixel>& out);

// The dotted pen draws three pixels, leaves three out, and starts afresh with
// every line drawn: the n-th pixel of a line (from 0) is inked when this says so.
inline bool dotInked(int32_t n) { return (n % 6) < 3; }

// One channel of a constant-opacity blend of `source` over `target`.
inline uint8_t blendChannel(uint8_t source, uint8_t target, uint8_t opacity)
{
    return static_cast<uint8_t>((source * opacity + target * (255 - opacity) + 127) / 255);
}

}  // namespace gdi

namespace gdi {

// Where a single line of text `width` wide and `height` high (the font's
// ascent plus descent) starts in `box` (left, top, right, bottom), as the
// system's text drawing places it with vertical centring: the halves of the
// box and of the text are each rounded toward zero before they are
// subtracted, and so is the centred position. `align` is 0 left, 1 centre,
// 2 right.
inline void textOrigin(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
                       int32_t height, int32_t align, int32_t& x, int32_t& y)
{
    y = top + (bottom - top) / 2 - height / 2;
    if (align == 1)
        x = (left + right - width) / 2;
    else if (align == 2)
        x = right - width;
    else
        x = left;
}

}  // namespace gdi
