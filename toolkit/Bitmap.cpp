// The part of Bitmap that is the same on every platform: its fields and its
// reference count. The pixels are the platform's.
#include "toolkit/Bitmap.h"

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
