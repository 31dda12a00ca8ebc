/*
 * Builds the picture the editor is expected to show at a scale percentage from its bitmap
 * resources. Each bitmap is looked up in the scale table and decoded as BMP, inflated with zlib
 * when not at 100 %. composeEditor lays knobs, buttons and slider handles, chosen by parameter
 * values, over the backdrop, and marks text fields and the waveform pad as not compared.
 * countDifferences checks a screenshot against that picture. padDrawingOf and padPixelsAstray
 * check instead that each changed pad pixel lies near the zero line or a curve.
 */
#include "tests/support/ScaledEditorPicture.h"

#include "controls/WaveformPad.h"
#include "resources/BitmapScales.h"
#include "toolkit/Scale.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace scaled_picture {

namespace {

// Little-endian reads: bytes 0x36 0x00 give le16 = 54.
uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The artwork's files: uncompressed palette or true-colour bitmaps.
bool decode(const std::vector<unsigned char>& file, int32_t& width, int32_t& height,
            std::vector<uint32_t>& out)
{
    // 54 bytes cover the 14-byte file header and a 40-byte info header.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M')
        return false;
    const unsigned char* d = file.data();
    // Standard BMP offsets: pixel data at 10, info header size at 14, width at 18, height at 22,
    // bit depth at 28, compression at 30.
    const uint32_t bitsAt = le32(d + 10), headerSize = le32(d + 14), bits = le16(d + 28);
    width = static_cast<int32_t>(le32(d + 18));
    const int32_t raw = static_cast<int32_t>(le32(d + 22));
    // A negative height marks rows stored top down.
    height = raw < 0 ? -raw : raw;
    if (le32(d + 30) != 0 || width <= 0 || height <= 0 || (bits != 8 && bits != 24 && bits != 32))
        return false;
    // Rows are padded to 32 bits: width 3 at 24 bits is 72 bits, rounded to 96, so 12 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (bitsAt + stride * height > file.size())
        return false;
    out.assign(static_cast<size_t>(width) * height, 0);
    for (int32_t row = 0; row < height; ++row) {
        const unsigned char* line = d + bitsAt + stride * row;
        // Bottom-up files store the lowest row first, so file row 0 goes to y = height − 1.
        const int32_t y = raw < 0 ? row : height - 1 - row;
        for (int32_t x = 0; x < width; ++x) {
            // An 8-bit pixel indexes the palette right after the info header, 4 bytes per entry;
            // others are read in place.
            const unsigned char* p = bits == 8 ? d + 14 + headerSize + line[x] * 4
                                               : line + x * (bits / 8);
            // Blue, green, red in file order become 0x00RRGGBB; a fourth byte is dropped.
            out[static_cast<size_t>(y) * width + x] = (p[2] << 16) | (p[1] << 8) | p[0];
        }
    }
    return true;
}

int32_t D(int32_t v, int32_t p) { return scale::toDevice(v, p); }

struct Area {
    int32_t left, top, right, bottom;
};

// Where the layout draws text, and the pad with its curves.
const Area kLeftOut[] = {
    {14, 141, 52, 152},  {64, 141, 102, 152}, {123, 141, 150, 152},
    {216, 31, 250, 42},  {256, 31, 290, 42},  {16, 33, 201, 111},
};

void put(Picture& picture, const Artwork& art, int32_t frame, int32_t x, int32_t y, int32_t w,
         int32_t h, bool keyed)
{
    // Clips to the artwork's size; w and h may ask for more than it has.
    for (int32_t row = 0; row < h && row < art.frameHeight; ++row) {
        for (int32_t col = 0; col < w && col < art.width; ++col) {
            const uint32_t c = art.at(col, frame, row);
            // Keyed drawing leaves pure white pixels out, letting the picture beneath show
            // through.
            if (keyed && c == 0xFFFFFFu)
                continue;
            picture.pixels[static_cast<size_t>(y + row) * picture.width + x + col] = c;
        }
    }
}

// The knob frame a value selects, on the strip of 63 frames of 32.
int32_t knobFrame(float v)
{
    // Also catches NaN, since every comparison with NaN is false.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 62;
    // 1984 is 62 × 32: v = 0.5 gives 992 / 32 = frame 31, v = 0.999 gives 1982 / 32 = frame 61.
    return static_cast<int32_t>(1984.0 * v) / 32;
}

}  // namespace

Artwork artwork(int32_t baseId, int32_t percent, const FindResource& find)
{
    Artwork a;
    const gyre::BitmapScale* entry = nullptr;
    for (const gyre::BitmapScale& e : gyre::kBitmapScaleTable) {
        // With duplicate entries the last one wins.
        if (e.baseId == baseId && e.scale == percent)
            entry = &e;
    }
    const unsigned char* data = nullptr;
    size_t size = 0;
    if (!entry || !find(entry->resourceId, data, size))
        return a;
    std::vector<unsigned char> file;
    // Only 100 % data is stored as a plain file; other scales are zlib data, inflated into room
    // for 32-bit pixels plus 4096 bytes of headers and palette.
    if (percent == 100) {
        file.assign(data, data + size);
    } else {
        file.resize(static_cast<size_t>(entry->width) * entry->frameHeight *
                        entry->frameCount * 4 + 4096);
        uLongf length = static_cast<uLongf>(file.size());
        if (uncompress(file.data(), &length, data, static_cast<uLong>(size)) != Z_OK)
            return a;
        file.resize(length);
    }
    int32_t w = 0, h = 0;
    // Frames are stacked vertically, so the file must be frameCount frames tall.
    if (!decode(file, w, h, a.pixels) || w != entry->width ||
        h != entry->frameHeight * entry->frameCount) {
        a.pixels.clear();
        return a;
    }
    a.width = w;
    a.frameHeight = entry->frameHeight;
    a.frameCount = entry->frameCount;
    return a;
}

Picture composeEditor(int32_t p, const std::vector<float>& v, const FindResource& find)
{
    Picture picture;
    const Artwork backdrop = artwork(1001, p, find);
    // Values up to index 9 are read below, so fewer than ten give an empty picture.
    if (backdrop.pixels.empty() || v.size() < 10)
        return picture;
    picture.width = backdrop.width;
    picture.height = backdrop.frameHeight;
    picture.pixels = backdrop.pixels;
    picture.compared.assign(picture.pixels.size(), true);

    const Artwork knob = artwork(1020, p, find);
    // Each pair is the knob's x and the index of the value it shows; all sit at y 160.
    const int32_t knobs[3][2] = {{19, 0}, {69, 1}, {129, 4}};   // Pitch, Depth, Speed
    for (const auto& k : knobs)
        put(picture, knob, knobFrame(v[k[1]]), D(k[0], p), D(160, p), knob.width,
            knob.frameHeight, true);

    // Buttons draw their state into their rectangle, as much of it as the
    // artwork has.
    struct Button { int32_t id, left, top, right, bottom; bool lit; };
    // Truncation picks the lit shape: 0.5 gives 2, lighting the third button; 1.0 gives 4.
    const int32_t shape = static_cast<int32_t>(v[2] * 4.0f);
    std::vector<Button> buttons;
    for (int32_t n = 0; n < 5; ++n)
        buttons.push_back({1011 + n, 15 + 40 * n, 120, 49 + 40 * n, 133, n == shape});
    buttons.push_back({1006, 175, 160, 209, 173, v[8] > 0.5f});
    buttons.push_back({1007, 175, 180, 209, 193, !(v[9] > 0.5f)});   // lit means mono
    buttons.push_back({1008, 154, 142, 165, 153, v[3] > 0.5f});
    for (const Button& b : buttons) {
        const Artwork art = artwork(b.id, p, find);
        // Frame 1 is lit, frame 0 dark; the size is the scaled rectangle's, so rounding matches
        // the layout's.
        put(picture, art, b.lit ? 1 : 0, D(b.left, p), D(b.top, p), D(b.right, p) - D(b.left, p),
            D(b.bottom, p) - D(b.top, p), false);
    }

    // The handle's top is 45 plus the track's 120 times what is left above
    // the value (a float difference, as the slider takes it), truncated, at
    // its place by the rule.
    const Artwork handle = artwork(1003, p, find);
    const int32_t sliders[2][2] = {{226, 6}, {266, 7}};   // Output, Mix
    for (const auto& s : sliders) {
        const float above = 1.0f - v[s[1]];
        // A value of 0.25 leaves 0.75 above it: 45 + 90 puts the handle's top at 135, before
        // scaling.
        const int32_t top = 45 + static_cast<int32_t>(120.0 * static_cast<double>(above));
        put(picture, handle, 0, D(s[0], p), D(top, p), handle.width, handle.frameHeight, true);
    }

    // A field's outline reaches a pen's width past its right and bottom.
    for (const Area& a : kLeftOut) {
        for (int32_t y = D(a.top, p); y < D(a.bottom, p) + D(1, p); ++y)
            for (int32_t x = D(a.left, p); x < D(a.right, p) + D(1, p); ++x)
                picture.compared[static_cast<size_t>(y) * picture.width + x] = false;
    }
    return picture;
}

int32_t countDifferences(const Picture& expected, const std::vector<uint32_t>& shown,
                         int32_t width, int32_t height, std::vector<int32_t>& firstAt)
{
    firstAt.clear();
    // A size mismatch answers −1, which no real count can be.
    if (width != expected.width || height != expected.height ||
        shown.size() != expected.pixels.size())
        return -1;
    int32_t count = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!expected.compared[i] || (shown[i] & 0xFFFFFFu) == expected.pixels[i])
            continue;
        // Counting continues past five; only the first five indices are kept.
        if (++count <= 5)
            firstAt.push_back(static_cast<int32_t>(i));
    }
    return count;
}

namespace {

// Distance from (px, py) to the segment a-b.
double distanceToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    // t projects the point onto the segment and is clamped to its ends; a zero-length segment
    // measures to a.
    double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double cx = ax + t * dx - px, cy = ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

}  // namespace

PadDrawing padDrawingOf(const WaveformPad& pad)
{
    PadDrawing drawing;
    const Rect& r = pad.getBounds();
    drawing.left = r.left;
    drawing.top = r.top;
    drawing.right = r.right;
    drawing.bottom = r.bottom;
    drawing.centerY = pad.getCenterY();
    // A point a column, the last column left to the zero line's end.
    for (int c = 0; c < 2; ++c) {
        for (int32_t i = 0; i <= r.width() - 2; ++i)
            drawing.curves[c].push_back(pad.drawnY(pad.curvePoint(c, i)));
    }
    return drawing;
}

int32_t padPixelsAstray(int32_t p, const PadDrawing& pad, const Artwork& backdrop,
                        const std::vector<uint32_t>& shown, int32_t width, int32_t& drawn,
                        std::vector<int32_t>& firstAt)
{
    drawn = 0;
    firstAt.clear();
    // A pen of D(1): logical pixel v covers device pixels D(v) onward, so
    // the line's centre runs through D(v) + pen / 2.
    const double pen = D(1, p);
    // Half a pen plus one device pixel: with a 2-pixel pen a pixel centre up to 2.0 away still
    // counts as on the line.
    const double tolerance = pen / 2.0 + 1.0;
    struct Place {
        double x, y;
    };
    auto place = [&](int32_t x, int32_t y) {
        return Place{D(pad.left + x, p) + pen / 2.0, D(pad.top + y, p) + pen / 2.0};
    };
    const int32_t count = pad.right - pad.left;
    std::vector<std::vector<Place>> lines;
    // The zero line goes first; every curve also starts and ends on it, as drawn.
    lines.push_back({place(0, pad.centerY), place(count - 1, pad.centerY)});
    for (const std::vector<int32_t>& curve : pad.curves) {
        std::vector<Place> line{place(0, pad.centerY)};
        for (size_t i = 0; i < curve.size(); ++i)
            line.push_back(place(static_cast<int32_t>(i), curve[i]));
        line.push_back(place(count - 1, pad.centerY));
        lines.push_back(line);
    }

    int32_t astray = 0;
    for (int32_t y = D(pad.top, p); y < D(pad.bottom, p); ++y) {
        for (int32_t x = D(pad.left, p); x < D(pad.right, p); ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            // Pixels unchanged from the backdrop are not drawing and are skipped, as are any past
            // either image's end.
            if (i >= shown.size() || i >= backdrop.pixels.size() ||
                (shown[i] & 0xFFFFFFu) == backdrop.pixels[i])
                continue;
            ++drawn;
            // Distances are measured from the pixel's centre.
            const double cx = x + 0.5, cy = y + 0.5;
            bool near = false;
            for (const std::vector<Place>& line : lines) {
                for (size_t k = 0; k + 1 < line.size() && !near; ++k) {
                    const Place a = line[k], b = line[k + 1];
                    // Segments whose x span, widened by the tolerance, misses the pixel are
                    // skipped without measuring.
                    if (cx < std::min(a.x, b.x) - tolerance || cx > std::max(a.x, b.x) + tolerance)
                        continue;
                    near = distanceToSegment(cx, cy, a.x, a.y, b.x, b.y) <= tolerance;
                }
            }
            if (!near && ++astray <= 5)
                firstAt.push_back(static_cast<int32_t>(i));
        }
    }
    return astray;
}

}  // namespace scaled_picture
