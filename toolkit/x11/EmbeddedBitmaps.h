// EmbeddedBitmaps: the bitmap files of a program's resource script, built
// into the program itself where the system keeps no resources (X11). Each
// program that links the toolkit links one table, written at build time by
// tools/embed-bitmaps.cmake from its script.
#pragma once

#include <cstddef>
#include <cstdint>

// The file carried for resource number `id`: true with its bytes, false
// when the program has none by that number.
bool findEmbeddedBitmap(int32_t id, const unsigned char*& data, size_t& size);
