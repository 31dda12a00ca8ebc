// Bitmap: an image from the library's own bitmap resources, shared by
// reference count, drawn opaque, keyed on one colour, or with constant opacity.
#pragma once

#include "toolkit/Geometry.h"
#include "toolkit/Platform.h"
#include "toolkit/Scale.h"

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

    // Logical: the 100 % image's, whatever scale it is drawn at.
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t resourceId() const { return resourceId_; }
    void setKeyColor(Color color);   // a mask made earlier stays as it was

    // The blits draw the artwork made for the canvas's scale, loaded the
    // first time it is drawn at that scale and kept; where there is none
    // (missing or corrupt) they draw nothing.
    void blit(Canvas* canvas, const Rect& destination, const Point& source);
    // Leaves out the key-coloured pixels; the image is unchanged afterwards.
    void blitKeyed(Canvas* canvas, const Rect& destination, const Point& source);
    void blitBlended(Canvas* canvas, const Rect& destination, const Point& source,
                     unsigned char opacity);

    NativeImage* image() const { return image_; }   // the 100 % one

    // A blit in device pixels: the destination's top-left on the target,
    // the source's in the image at the canvas's scale, and the size; the
    // image's own size at that scale. False when there is no artwork for
    // that scale.
    struct DeviceBlit {
        int32_t x = 0, y = 0;
        int32_t sx = 0, sy = 0;
        int32_t w = 0, h = 0;
        int32_t imageWidth = 0, imageHeight = 0;
    };
    bool mapBlit(const Canvas* canvas, const Rect& destination, const Point& source,
                 DeviceBlit& out) const;

private:
    ~Bitmap();   // through release only
    // The image and keying mask at `percent`: image_ and mask at 100 %, the
    // artwork drawn for the scale above. Loads on first use, once.
    NativeImage* imageAt(int32_t percent);
    NativeImage** maskAt(int32_t percent);
    // The artwork drawn for `percent` (above 100): its resource and device
    // size, all frames; false when there is none.
    bool scaledArtwork(int32_t percent, int32_t& id, int32_t& width, int32_t& height) const;
    // The platform's: the artwork drawn for `percent` (above 100), decoded;
    // null when it is missing or corrupt.
    NativeImage* loadScaledImage(int32_t percent);
    static void freeImage(NativeImage* image);   // the platform's; null is fine
    // The platform's: load the resource into image_ and set width_ and
    // height_ (all left as they are when there is no such image).
    void loadImage();
    // Frees the images and masks of every scale.
    void freeImages();

    int32_t resourceId_;
    int32_t refs;
    int32_t width_;
    int32_t height_;
    Color keyColor;
    NativeImage* image_;   // owned; null when loading failed
    NativeImage* mask;     // owned; made by the first keyed blit where the platform needs one
    // Index i for scale::kOffered[i]; 0 (100 %) stays unused, image_ and
    // mask serve it.
    struct ScaledImage {
        NativeImage* image = nullptr;   // owned
        NativeImage* mask = nullptr;    // owned
        bool tried = false;             // a failed load is not tried again
    };
    ScaledImage scaled[scale::kOfferedCount];
};
