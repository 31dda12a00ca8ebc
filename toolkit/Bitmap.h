// Bitmap: an image from the library's own bitmap resources, shared by
// reference count, drawn opaque, keyed on one colour, or with constant opacity.
#pragma once

#include "toolkit/Geometry.h"
#include "toolkit/Platform.h"

class Canvas;

// UI thread only. Created with one reference; the last release deletes it.
// Construction and counting are the same everywhere (Bitmap.cpp); loading,
// drawing and freeing the pixels are the platform's (toolkit/<platform>/).
class Bitmap {
public:
    explicit Bitmap(int32_t resourceId);   // a missing resource gives a 0 x 0 image

    void retain();
    void release();
    int32_t refCount() const { return refs; }

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t resourceId() const { return resourceId_; }
    void setKeyColor(Color color);   // a mask made earlier stays as it was

    void blit(Canvas* canvas, const Rect& destination, const Point& source);
    // Leaves out the key-coloured pixels; the image is unchanged afterwards.
    void blitKeyed(Canvas* canvas, const Rect& destination, const Point& source);
    void blitBlended(Canvas* canvas, const Rect& destination, const Point& source,
                     unsigned char opacity);

    NativeImage* image() const { return image_; }

private:
    ~Bitmap();   // through release only
    // The platform's: load the resource into image_ and set width_ and
    // height_ (all left as they are when there is no such image); free the
    // image and the mask.
    void loadImage();
    void freeImages();

    int32_t resourceId_;
    int32_t refs;
    int32_t width_;
    int32_t height_;
    Color keyColor;
    NativeImage* image_;   // owned; null when loading failed
    NativeImage* mask;     // owned; made by the first keyed blit where the platform needs one
};
