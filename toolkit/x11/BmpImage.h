// BmpImage: decoding of the Windows bitmap files the editor's pictures are
// kept in, into plain pixel rows. The X11 build embeds the files themselves
// and decodes them when a Bitmap is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pixels as 0x00RRGGBB, rows top down; empty when decoding failed.
struct PixelRows {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Uncompressed 1, 4, 8, 24 and 32-bit files, bottom-up or top-down. Anything
// else, or a file shorter than its headers say, gives an empty result: the
// bytes are read as untrusted, and no read leaves `size`.
bool decodeBmp(const unsigned char* data, size_t size, PixelRows& out);
