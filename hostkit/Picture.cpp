/*
 * writeBmp writes the picture as an uncompressed 24-bit BMP: a 14-byte file header, then a 40-byte
 * info header, then pixel rows from bottom to top. Each row is padded to a multiple of four bytes.
 * put16 and put32 write little-endian values into the header buffer.
 */
#include "hostkit/Picture.h"

#include <cstdio>

namespace hostkit {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    // The low byte is written first, which makes the values little-endian.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

bool Picture::writeBmp(const std::string& path) const
{
    if (width <= 0 || height <= 0)
        return false;
    // The row length is rounded up to a multiple of 4. A width of 5 gives 15 bytes, which becomes
    // 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(height);
    const uint32_t headerBytes = 14 + 40;
    std::vector<uint8_t> header;
    put16(header, 0x4D42);   // "BM"
    put32(header, headerBytes + dataBytes);
    put32(header, 0);        // reserved
    put32(header, headerBytes);
    put32(header, 40);       // the info header's size
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));   // positive: rows bottom up
    put16(header, 1);        // planes
    put16(header, 24);       // bits per pixel
    put32(header, 0);        // uncompressed
    put32(header, dataBytes);
    for (int i = 0; i < 4; ++i)
        put32(header, 0);    // resolution and palette: none
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // ok stops the row loop after a failed write, but the file is still closed.
    bool ok = std::fwrite(header.data(), header.size(), 1, file) == 1;
    std::vector<uint8_t> row(rowBytes, 0);
    for (int32_t y = height - 1; ok && y >= 0; --y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = at(x, y);
            // 0x00RRGGBB is stored as blue, green, red. The padding bytes past width*3 are never
            // written and stay zero.
            row[x * 3] = static_cast<uint8_t>(p);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
        }
        ok = std::fwrite(row.data(), rowBytes, 1, file) == 1;
    }
    // fclose can fail while flushing buffered data, so its result counts toward success too.
    return std::fclose(file) == 0 && ok;
}

}  // namespace hostkit
