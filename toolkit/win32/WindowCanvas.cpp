// WindowCanvas on Win32: the frame window's own device context (GetDC),
// released after the canvas has put back its objects.
#include "toolkit/WindowCanvas.h"

#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"
#include "toolkit/win32/Handles.h"

#include <new>

WindowCanvas::WindowCanvas(Frame* frame)
    : window(frame ? frame->window() : nullptr),
      surface(window ? win32::toNative(GetDC(win32::handleOf(window))) : nullptr),
      canvas(new (std::nothrow) Canvas(frame, surface, window))
{
}

WindowCanvas::~WindowCanvas()
{
    delete canvas;
    if (surface)
        ReleaseDC(win32::handleOf(window), win32::handleOf(surface));
}
