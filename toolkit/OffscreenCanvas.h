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
    // memory for it the canvas has no surface and draws nothing.
    OffscreenCanvas(Frame* owner, int32_t width, int32_t height, Color back);
    ~OffscreenCanvas() override;

    // Copies a block of the surface onto `target` at destination + target's offset.
    void blitTo(Canvas* target, Rect destination, Point source);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    bool ownsBitmap;
    int32_t height_;
    int32_t width_;
    Color backColor;
};
