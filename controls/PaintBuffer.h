// PaintBuffer: the off-screen canvas of a control that composes its look
// (a piece of the backdrop, then its own bitmap over it) before one copy to
// the window, so that a drag never shows a half-drawn control. Made when
// the control is attached to a frame, dropped when it is detached.
#pragma once

#include "toolkit/OffscreenCanvas.h"

// UI thread only; a member of the control it buffers.
class PaintBuffer {
public:
    PaintBuffer() = default;
    ~PaintBuffer();   // a control dropped while still attached
    PaintBuffer(const PaintBuffer&) = delete;
    PaintBuffer& operator=(const PaintBuffer&) = delete;

    // A canvas of width x height like `frame`'s window, made afresh. Without
    // memory for it the control paints straight onto its target.
    void attach(Frame* frame, int32_t width, int32_t height);
    void detach();

    // Calls compose(target, origin) to draw the control with its top left at
    // `origin` of `target`, then shows the result at `bounds` of `canvas`:
    // composed off screen and copied in one step while attached, straight
    // onto `canvas` otherwise, which can flicker but shows the right picture.
    template <typename Compose>
    void paint(Canvas* canvas, const Rect& bounds, Compose compose)
    {
        if (offscreen) {
            compose(offscreen, Point(0, 0));
            offscreen->blitTo(canvas, bounds, Point(0, 0));
        } else {
            compose(canvas, Point(bounds.left, bounds.top));
        }
    }

    OffscreenCanvas* canvas() const { return offscreen; }

private:
    OffscreenCanvas* offscreen = nullptr;   // owned; exists only while attached
};
