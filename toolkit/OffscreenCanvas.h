// OffscreenCanvas: a canvas over a memory bitmap of its own, for controls that
// compose their look before one copy to the window. Lives as long as the
// control that made it.
#pragma once

#include "toolkit/Canvas.h"

// UI thread only. Owns its memory device context and bitmap.
class OffscreenCanvas : public Canvas {
public:
    // Needs the owner frame's window for a compatible bitmap; paints the whole
    // bitmap with `back`.
    OffscreenCanvas(Frame* owner, int32_t width, int32_t height, Color back);
    ~OffscreenCanvas() override;

    // Copies a block of the bitmap onto `target` at destination + target's offset.
    void blitTo(Canvas* target, Rect destination, Point source);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    bool ownsBitmap;
    int32_t height_;
    int32_t width_;
    Color backColor;
    HBITMAP previousBitmap;   // selected in dc before ours; put back on destruction
};
