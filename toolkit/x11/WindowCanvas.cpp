// The X11 window canvas: a canvas on the frame window's cairo surface, which
// the window keeps for its whole life; giving it back sends what was drawn.
#include "toolkit/WindowCanvas.h"

#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"
#include "toolkit/x11/Connection.h"
#include "toolkit/x11/Native.h"

#include <new>

WindowCanvas::WindowCanvas(Frame* frame)
    : window(frame ? frame->window() : nullptr), surface(nullptr), canvas(nullptr)
{
    // A window the server has destroyed takes no more drawing.
    if (window && !window->destroyed && window->surface.cairo)
        surface = &window->surface;
    canvas = new (std::nothrow) Canvas(frame, surface, window);
}

WindowCanvas::~WindowCanvas()
{
    delete canvas;
    if (surface) {
        cairo_surface_flush(surface->cairo);
        xcb_flush(window->connection->xcb());
    }
}
