// OffscreenCanvas: a canvas over a memory surface of its own, for controls
// that compose their look before one copy to the window. Lives as long as the
// control that made it.
#pragma once

#include "toolkit/Canvas.h"

// UI thread only. Owns its memory surface and the image under it.
class OffscreenCanvas : public Canvas {
public:
    // Makes the surface like the owner frame's window (like the screen when
    // there is no frame or window) and paints all of it with `back`. Without
    // memory for it the canvas has no surface and draws nothing. The size is
    // logical; `where` is the logical point of the window the canvas's
    // top-left corner stands for, the place its picture is copied to, so
    // that at the frame's scale the surface holds exactly the device pixels
    // of that part of the window.
    OffscreenCanvas(Frame* owner, int32_t width, int32_t height, Color back,
                    const Point& where = Point());
    ~OffscreenCanvas() override;

    // Copies a block of the surface onto `target` at destination + target's
    // offset, both sides mapped to device pixels by their own canvas.
    void blitTo(Canvas* target, Rect destination, Point source);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // The surface's size in device pixels.
    int32_t deviceWidth() const;
    int32_t deviceHeight() const;

private:
    bool ownsBitmap;
    int32_t height_;
    int32_t width_;
    Color backColor;
};
