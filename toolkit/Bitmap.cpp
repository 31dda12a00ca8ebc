// The part of Bitmap that is the same on every platform: its fields, its
// reference count, and where a blit's pixels lie at the canvas's scale. The
// pixels are the platform's.
#include "toolkit/Bitmap.h"

#include "toolkit/Canvas.h"

// The product's table of the artwork at every scale, generated with the
// artwork: plain data, no code of the product.
#include "resources/BitmapScales.h"

namespace {

const gyre::BitmapScale* findArtwork(int32_t baseId, int32_t percent)
{
    for (const gyre::BitmapScale& entry : gyre::kBitmapScaleTable) {
        if (entry.baseId == baseId && entry.scale == percent)
            return &entry;
    }
    return nullptr;
}

}  // namespace

Bitmap::Bitmap(int32_t resourceId)
    : resourceId_(resourceId),
      refs(1),
      width_(0),
      height_(0),
      keyColor(ColorKeyDefault),
      image_(nullptr),
      mask(nullptr)
{
    loadImage();
}

Bitmap::~Bitmap() { freeImages(); }

void Bitmap::retain() { ++refs; }

void Bitmap::release()
{
    if (refs <= 0)
        return;
    if (--refs == 0)
        delete this;
}

void Bitmap::setKeyColor(Color color) { keyColor = color; }

void Bitmap::freeImages()
{
    freeImage(image_);
    freeImage(mask);
    image_ = nullptr;
    mask = nullptr;
    for (ScaledImage& s : scaled) {
        freeImage(s.image);
        freeImage(s.mask);
        s = ScaledImage();
    }
}

bool Bitmap::scaledArtwork(int32_t percent, int32_t& id, int32_t& width, int32_t& height) const
{
    const gyre::BitmapScale* art = findArtwork(resourceId_ & 0xFFFF, percent);
    if (!art || percent == 100)
        return false;
    id = art->resourceId;
    width = art->width;
    height = art->frameHeight * art->frameCount;
    return true;
}

NativeImage* Bitmap::imageAt(int32_t percent)
{
    const int32_t i = scale::indexOf(percent);
    if (i <= 0)
        return i == 0 ? image_ : nullptr;
    ScaledImage& s = scaled[i];
    if (!s.tried) {
        s.tried = true;
        s.image = loadScaledImage(percent);
    }
    return s.image;
}

NativeImage** Bitmap::maskAt(int32_t percent)
{
    const int32_t i = scale::indexOf(percent);
    if (i < 0)
        return nullptr;
    return i == 0 ? &mask : &scaled[i].mask;
}

bool Bitmap::mapBlit(const Canvas* canvas, const Rect& destination, const Point& source,
                     DeviceBlit& out) const
{
    const int32_t p = canvas->scale();
    const Point at = canvas->toDevice(Point(destination.left, destination.top));
    out.x = at.x;
    out.y = at.y;
    if (p == 100) {
        out.sx = source.x;
        out.sy = source.y;
        out.w = destination.width();
        out.h = destination.height();
        out.imageWidth = width_;
        out.imageHeight = height_;
        return true;
    }
    const gyre::BitmapScale* art = findArtwork(resourceId_ & 0xFFFF, p);
    if (!art || art->frameCount <= 0 || height_ <= 0)
        return false;
    // A strip's frames (a button's states) were each drawn for their place,
    // so the source goes frame by frame: frame k starts at device row
    // k * frameHeight, which D(k * logical height) need not be.
    const int32_t frameHeight = height_ / art->frameCount;
    if (frameHeight <= 0)
        return false;
    const int32_t k = static_cast<int32_t>(scale::floorDiv(source.y, frameHeight));
    out.sx = scale::toDevice(source.x, p);
    out.sy = k * art->frameHeight + scale::toDevice(source.y - k * frameHeight, p);
    if (destination.width() == width_ && destination.height() == frameHeight) {
        // A whole frame, which the artwork has at its device size.
        out.w = art->width;
        out.h = art->frameHeight;
    } else {
        const Rect d = canvas->toDevice(destination);
        out.w = d.width();
        out.h = d.height();
    }
    out.imageWidth = art->width;
    out.imageHeight = art->frameHeight * art->frameCount;
    return true;
}
