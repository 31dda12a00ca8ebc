// The X11 bitmap: the resource's file is built into the program
// (EmbeddedBitmaps), decoded into pixels once for the process
// (DecodedArtwork), and drawn with cairo; the artwork for a larger scale is a
// zlib-compressed file of the same kind, inflated and decoded the first time
// it is drawn. The three blits follow
// the Windows build's pixels: opaque copies, keyed copies that leave the key
// colour's pixels alone, and constant-opacity blends that round as the
// system's blend does.
#include "toolkit/Bitmap.h"

#include "toolkit/Canvas.h"
#include "toolkit/x11/BmpImage.h"
#include "toolkit/x11/Connection.h"
#include "toolkit/x11/DecodedArtwork.h"
#include "toolkit/x11/EmbeddedBitmaps.h"
#include "toolkit/x11/GdiRaster.h"
#include "toolkit/x11/Native.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace {

NativeImage* makeImage(x11::SharedPixels pixels, cairo_format_t format)
{
    if (!pixels)
        return nullptr;
    NativeImage* image = new (std::nothrow) NativeImage;
    if (!image)
        return nullptr;
    image->pixels = std::move(pixels);
    const PixelRows& rows = *image->pixels;
    // cairo only reads a surface it paints from, and these are never drawn on.
    image->cairo = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(rows.pixels.data())), format,
        rows.width, rows.height, rows.width * 4);
    if (cairo_surface_status(image->cairo) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image->cairo);
        delete image;
        return nullptr;
    }
    return image;
}

// The part of a blit that has pixels under it on both sides: the source
// block is cut to the image and the destination moves with it, the way the
// system clips a copy to its source.
struct Block {
    int32_t x, y;     // destination, offset included
    int32_t sx, sy;   // source
    int32_t w, h;
};

bool clipToImage(const Bitmap::DeviceBlit& d, Block& b)
{
    const int32_t width = d.imageWidth, height = d.imageHeight;
    b.x = d.x;
    b.y = d.y;
    b.sx = d.sx;
    b.sy = d.sy;
    b.w = d.w;
    b.h = d.h;
    if (b.sx < 0) {
        b.x -= b.sx;
        b.w += b.sx;
        b.sx = 0;
    }
    if (b.sy < 0) {
        b.y -= b.sy;
        b.h += b.sy;
        b.sy = 0;
    }
    if (b.sx + b.w > width)
        b.w = width - b.sx;
    if (b.sy + b.h > height)
        b.h = height - b.sy;
    return b.w > 0 && b.h > 0;
}

void paintBlock(Canvas* canvas, cairo_surface_t* image, const Block& b, cairo_operator_t op)
{
    cairo_t* cr = cairo_create(canvas->surface()->cairo);
    cairo_set_operator(cr, op);
    cairo_set_source_surface(cr, image, b.x - b.sx, b.y - b.sy);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    cairo_destroy(cr);
}

// The pixels of a block of the target as they are now: from memory, or from
// the server for a window.
bool readBack(NativeSurface* target, int32_t x, int32_t y, int32_t w, int32_t h,
              std::vector<uint32_t>& out)
{
    cairo_surface_flush(target->cairo);
    if (target->memory) {
        const unsigned char* data = cairo_image_surface_get_data(target->cairo);
        const int stride = cairo_image_surface_get_stride(target->cairo);
        for (int32_t row = 0; row < h; ++row)
            std::memcpy(&out[static_cast<size_t>(row) * w],
                        data + static_cast<size_t>(y + row) * stride + x * 4,
                        static_cast<size_t>(w) * 4);
        return true;
    }
    NativeWindow* window = target->window;
    if (!window || window->destroyed)
        return false;
    xcb_connection_t* c = window->connection->xcb();
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window->id, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h),
                      ~0u),
        nullptr);
    // The screens we draw on keep 32 bits a pixel for depth 24.
    const bool whole = reply && xcb_get_image_data_length(reply) >= w * h * 4;
    if (whole)
        std::memcpy(out.data(), xcb_get_image_data(reply), static_cast<size_t>(w) * h * 4);
    std::free(reply);
    return whole;
}

bool drawable(const Canvas* canvas)
{
    return canvas && canvas->surface() && canvas->surface()->cairo;
}

// The bytes of a BMP at most `bound` long, inflated from a zlib stream; the
// limit holds before anything of that size is allocated, so a corrupt
// resource cannot ask for more than its table entry allows.
bool inflateBounded(const unsigned char* data, size_t size, size_t bound,
                    std::vector<unsigned char>& out)
{
    out.clear();
    if (!data || size == 0 || bound == 0)
        return false;
    try {
        out.resize(bound);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uLongf length = static_cast<uLongf>(bound);
    if (uncompress(out.data(), &length, data, static_cast<uLong>(size)) != Z_OK) {
        out.clear();
        return false;
    }
    out.resize(length);
    return true;
}

}  // namespace

void Bitmap::loadImage()
{
    const int32_t id = resourceId_ & 0xFFFF;
    image_ = makeImage(x11::decodedArtwork(id,
                                           [id](PixelRows& rows) {
                                               const unsigned char* data = nullptr;
                                               size_t size = 0;
                                               return findEmbeddedBitmap(id, data, size) &&
                                                      decodeBmp(data, size, rows);
                                           }),
                       CAIRO_FORMAT_RGB24);
    if (image_) {
        width_ = image_->pixels->width;
        height_ = image_->pixels->height;
    }
}

NativeImage* Bitmap::loadScaledImage(int32_t percent)
{
    int32_t id = 0, width = 0, height = 0;
    if (!scaledArtwork(percent, id, width, height))
        return nullptr;
    const auto decode = [id, width, height](PixelRows& rows) {
        const unsigned char* data = nullptr;
        size_t size = 0;
        if (!findEmbeddedBitmap(id, data, size))
            return false;
        // The largest BMP of that size: file and info headers with room for
        // the later header versions, a full palette, 32 bits a pixel.
        const size_t bound = 14 + 124 + 256 * 4 + static_cast<size_t>(width) * 4 * height;
        std::vector<unsigned char> file;
        // Anything but the size the table gives would put frames where the
        // blits do not look for them.
        return inflateBounded(data, size, bound, file) &&
               decodeBmp(file.data(), file.size(), rows) && rows.width == width &&
               rows.height == height;
    };
    return makeImage(x11::decodedArtwork(id, decode), CAIRO_FORMAT_RGB24);
}

void Bitmap::freeImage(NativeImage* image)
{
    if (!image)
        return;
    cairo_surface_destroy(image->cairo);   // before the pixels it points into
    delete image;
}

void Bitmap::blit(Canvas* canvas, const Rect& destination, const Point& source)
{
    DeviceBlit d;
    Block b;
    if (!drawable(canvas) || !mapBlit(canvas, destination, source, d))
        return;
    NativeImage* image = imageAt(canvas->scale());
    if (!image || !clipToImage(d, b))
        return;
    paintBlock(canvas, image->cairo, b, CAIRO_OPERATOR_SOURCE);
}

void Bitmap::blitKeyed(Canvas* canvas, const Rect& destination, const Point& source)
{
    DeviceBlit d;
    if (!drawable(canvas) || !mapBlit(canvas, destination, source, d))
        return;
    NativeImage* image = imageAt(canvas->scale());
    NativeImage** keyed = maskAt(canvas->scale());
    if (!image || !keyed)
        return;
    if (!*keyed) {
        // The image with the key colour's pixels transparent, made with the
        // key of the first keyed blit and kept, as the Windows build keeps
        // its mask.
        const uint32_t key = (static_cast<uint32_t>(keyColor.red) << 16) |
                             (static_cast<uint32_t>(keyColor.green) << 8) | keyColor.blue;
        const int32_t p = canvas->scale();
        int32_t id = resourceId_ & 0xFFFF, width = 0, height = 0;
        if (p != 100 && !scaledArtwork(p, id, width, height))
            return;
        const x11::SharedPixels masked = x11::keyedArtwork(id, key, image->pixels);
        *keyed = makeImage(masked, CAIRO_FORMAT_ARGB32);
        if (!*keyed)
            return;
    }
    Block b;
    if (!clipToImage(d, b))
        return;
    // Fully opaque or fully transparent pixels: OVER copies the one and
    // leaves the target alone under the other, with no blending in between.
    paintBlock(canvas, (*keyed)->cairo, b, CAIRO_OPERATOR_OVER);
}

void Bitmap::blitBlended(Canvas* canvas, const Rect& destination, const Point& source,
                         unsigned char opacity)
{
    DeviceBlit d;
    Block b;
    if (!drawable(canvas) || !mapBlit(canvas, destination, source, d))
        return;
    NativeImage* image = imageAt(canvas->scale());
    if (!image || !clipToImage(d, b))
        return;
    NativeSurface* target = canvas->surface();
    int32_t targetWidth = 0, targetHeight = 0;
    if (target->memory) {
        targetWidth = cairo_image_surface_get_width(target->cairo);
        targetHeight = cairo_image_surface_get_height(target->cairo);
    } else if (target->window) {
        targetWidth = target->window->width;
        targetHeight = target->window->height;
    }
    // Only the part of the block on the target can be read back and mixed.
    if (b.x < 0) {
        b.sx -= b.x;
        b.w += b.x;
        b.x = 0;
    }
    if (b.y < 0) {
        b.sy -= b.y;
        b.h += b.y;
        b.y = 0;
    }
    if (b.x + b.w > targetWidth)
        b.w = targetWidth - b.x;
    if (b.y + b.h > targetHeight)
        b.h = targetHeight - b.y;
    if (b.w <= 0 || b.h <= 0)
        return;

    // cairo's own blend rounds twice; the system's rounds once, so the
    // pixels are mixed here, on the target's block read back, and the block
    // then goes back in one copy.
    std::vector<uint32_t> block(static_cast<size_t>(b.w) * b.h);
    if (!readBack(target, b.x, b.y, b.w, b.h, block))
        return;
    for (int32_t row = 0; row < b.h; ++row) {
        uint32_t* line = &block[static_cast<size_t>(row) * b.w];
        const uint32_t* from =
            &image->pixels->pixels[static_cast<size_t>(b.sy + row) * d.imageWidth + b.sx];
        for (int32_t col = 0; col < b.w; ++col) {
            const uint32_t s = from[col], d = line[col];
            const uint32_t red = gdi::blendChannel(s >> 16 & 0xFF, d >> 16 & 0xFF, opacity);
            const uint32_t green = gdi::blendChannel(s >> 8 & 0xFF, d >> 8 & 0xFF, opacity);
            const uint32_t blue = gdi::blendChannel(s & 0xFF, d & 0xFF, opacity);
            line[col] = (red << 16) | (green << 8) | blue;
        }
    }
    cairo_surface_t* mixed = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(block.data()), CAIRO_FORMAT_RGB24, b.w, b.h, b.w * 4);
    paintBlock(canvas, mixed, Block{b.x, b.y, 0, 0, b.w, b.h}, CAIRO_OPERATOR_SOURCE);
    cairo_surface_destroy(mixed);
}
