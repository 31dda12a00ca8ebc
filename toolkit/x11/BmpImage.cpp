/*
 * Reads a BMP file held in memory. It checks the 14-byte file header and an info header of at
 * least 40 bytes, reads the palette for 1 to 8-bit files, then copies each stored row into a
 * top-down buffer of 0x00RRGGBB pixels. Every offset is checked against `size` before the rows are
 * read, and any rejection leaves `out` empty.
 */
#include "toolkit/x11/BmpImage.h"

namespace {

uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Large enough for any picture of ours, small enough that a corrupt header
// cannot ask for gigabytes.
constexpr int64_t kMaxPixels = int64_t(1) << 26;

}  // namespace

bool decodeBmp(const unsigned char* data, size_t size, PixelRows& out)
{
    // Cleared first so that every early false return leaves the empty result the header promises.
    out = PixelRows();
    if (!data || size < 14 + 40 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t bitsOffset = le32(data + 10);
    const uint32_t headerSize = le32(data + 14);
    if (headerSize < 40 || 14 + static_cast<size_t>(headerSize) > size)
        return false;
    const int32_t width = static_cast<int32_t>(le32(data + 18));
    const int32_t rawHeight = static_cast<int32_t>(le32(data + 22));
    const uint32_t bitCount = le16(data + 28);
    const uint32_t compression = le32(data + 30);
    uint32_t paletteSize = le32(data + 46);
    // BI_RGB, or BI_BITFIELDS with the usual masks for 32 bits.
    if (compression != 0 && !(compression == 3 && bitCount == 32))
        return false;
    // INT32_MIN is refused because its negation would not fit in an int32_t.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN)
        return false;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (static_cast<int64_t>(width) * height > kMaxPixels)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;

    std::vector<uint32_t> palette;
    if (bitCount <= 8) {
        // A palette count of zero, or one above 2^bitCount, is taken as the full 2^bitCount
        // entries, each stored as blue, green, red and a reserved byte.
        const uint32_t most = 1u << bitCount;
        if (paletteSize == 0 || paletteSize > most)
            paletteSize = most;
        const size_t at = 14 + headerSize;
        if (at + static_cast<size_t>(paletteSize) * 4 > size)
            return false;
        for (uint32_t i = 0; i < paletteSize; ++i) {
            const unsigned char* q = data + at + i * 4;
            palette.push_back((static_cast<uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0]);
        }
    }

    // Rows are padded to a multiple of 4 bytes. For example, width 3 at 24 bits gives (72 + 31) /
    // 32 = 3 words, so 12 bytes a row.
    const size_t stride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
    // bitsOffset is checked first so that size - bitsOffset cannot wrap.
    if (bitsOffset > size || stride * height > size - bitsOffset)
        return false;

    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int32_t row = 0; row < height; ++row) {
        const unsigned char* line = data + bitsOffset + stride * row;
        const int32_t y = topDown ? row : height - 1 - row;
        uint32_t* target = &out.pixels[static_cast<size_t>(y) * width];
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            switch (bitCount) {
            case 32: pixel = le32(line + x * 4) & 0xFFFFFFu; break;
            case 24:
                pixel = (static_cast<uint32_t>(line[x * 3 + 2]) << 16) | (line[x * 3 + 1] << 8) |
                        line[x * 3];
                break;
            default: {
                // Pixels under 8 bits are packed from the high bits down. At 4 bits, x = 2 reads
                // byte 1 with shift 4, and x = 3 reads the same byte with shift 0.
                const uint32_t perByte = 8 / bitCount;
                const uint32_t byte = line[x / perByte];
                const uint32_t shift = (perByte - 1 - x % perByte) * bitCount;
                const uint32_t index = (byte >> shift) & ((1u << bitCount) - 1);
                // An index past the palette is black, as the system draws it.
                pixel = index < palette.size() ? palette[index] : 0;
                break;
            }
            }
            target[x] = pixel;
        }
    }
    return true;
}
