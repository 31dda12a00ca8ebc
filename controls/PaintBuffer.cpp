#include "controls/PaintBuffer.h"

#include <new>

PaintBuffer::~PaintBuffer() { delete offscreen; }

void PaintBuffer::attach(Frame* frame, int32_t width, int32_t height)
{
    delete offscreen;
    offscreen = new (std::nothrow) OffscreenCanvas(frame, width, height, ColorBlack);
}

void PaintBuffer::detach()
{
    delete offscreen;
    offscreen = nullptr;
}
