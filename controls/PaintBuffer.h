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

    // A canvas like `frame`'s window for the control at `bounds`, made
    // afresh. Without memory for it the control paints straight onto its
    // target.
    void attach(Frame* frame, const Rect& bounds);
    void detach();

    // Calls compose(target, origin) to draw the control with its top left at
    // `origin` of `target`, then shows the result at `bounds` of `canvas`:
    // composed off screen and copied in one step while attached, straight
    // onto `canvas` otherwise, which can flicker but shows the right picture.
    template <typename Compose>
    void paint(Canvas* canvas, const Rect& bounds, Compose compose)
    {
        // The frame's scale changed since the canvas was made.
        if (offscreen && offscreen->scale() != canvas->scale())
            remake();
        if (offscreen) {
            compose(offscreen, Point(0, 0));
            offscreen->blitTo(canvas, bounds, Point(0, 0));
        } else {
            compose(canvas, Point(bounds.left, bounds.top));
        }
    }

    OffscreenCanvas* canvas() const { return offscreen; }

private:
    void remake();

    OffscreenCanvas* offscreen = nullptr;   // owned; exists only while attached
    Frame* frame = nullptr;                 // borrowed; the one attached to
    Rect place;                             // the control's bounds when attached
};
