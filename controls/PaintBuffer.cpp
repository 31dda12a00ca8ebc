#include "controls/PaintBuffer.h"

#include <new>

PaintBuffer::~PaintBuffer() { delete offscreen; }

void PaintBuffer::attach(Frame* owner, const Rect& bounds)
{
    frame = owner;
    place = bounds;
    remake();
}

void PaintBuffer::detach()
{
    delete offscreen;
    offscreen = nullptr;
    frame = nullptr;
}

void PaintBuffer::remake()
{
    delete offscreen;
    // Standing for its place in the window, the canvas holds the very device
    // pixels that drawing straight into the window would give.
    offscreen = new (std::nothrow) OffscreenCanvas(frame, place.width(), place.height(),
                                                   ColorBlack, Point(place.left, place.top));
}
