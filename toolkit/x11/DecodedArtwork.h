// DecodedArtwork: the embedded bitmaps' pixels, decoded once and shared by
// every Bitmap in the process that draws the same resource. An editor makes
// its bitmaps afresh at each opening, and at 300 % inflating and decoding
// its artwork took more time than the rest of the opening together.
#pragma once

#include "toolkit/x11/BmpImage.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace x11 {

using SharedPixels = std::shared_ptr<const PixelRows>;

// The pixels of resource `id`: the cached ones, or what `decode` makes of it
// (false: nothing, and nothing kept, so that a later call tries again). Any
// thread. The 100 % artwork is kept for the life of the library; of the
// larger scales' artwork, what no bitmap uses any more is kept until the
// artwork of another scale is decoded, so that reopening at the same size
// decodes nothing and the memory held stays one scale's worth.
SharedPixels decodedArtwork(int32_t id, const std::function<bool(PixelRows&)>& decode);

// The same pixels as premultiplied ARGB with the pixels of colour `key`
// (0xRRGGBB) transparent and the rest opaque, made once per resource and key
// and kept as the pixels themselves are.
SharedPixels keyedArtwork(int32_t id, uint32_t key, const SharedPixels& pixels);

}  // namespace x11
