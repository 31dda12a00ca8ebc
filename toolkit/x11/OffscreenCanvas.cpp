// The X11 off-screen canvas: a canvas over a cairo image in memory. The copy
// to the window goes through the window's cairo surface in one operation.
#include "toolkit/OffscreenCanvas.h"

#include "toolkit/x11/Native.h"

#include <new>

OffscreenCanvas::OffscreenCanvas(Frame* owner, int32_t width, int32_t height, Color back)
    : Canvas(owner, nullptr, nullptr),
      ownsBitmap(true),
      height_(height),
      width_(width),
      backColor(back)
{
    if (!native || width <= 0 || height <= 0)
        return;
    NativeSurface* memory = new (std::nothrow) NativeSurface;
    if (!memory)
        return;
    memory->memory = true;
    memory->cairo = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(memory->cairo) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(memory->cairo);
        delete memory;
        return;
    }
    native->cr = cairo_create(memory->cairo);
    cairo_set_antialias(native->cr, CAIRO_ANTIALIAS_NONE);
    // A fresh memory surface draws text and dotted gaps on an opaque background.
    native->opaqueBackground = true;
    surface_ = memory;

    const Rect whole(0, 0, width, height);
    setBrushColor(back);
    setStrokeColor(back);
    fillArea(whole);
    outlineRect(whole);
}

OffscreenCanvas::~OffscreenCanvas()
{
    // The context goes before the surface it draws on.
    if (native && native->cr) {
        cairo_destroy(native->cr);
        native->cr = nullptr;
    }
    if (surface_) {
        cairo_surface_destroy(surface_->cairo);
        delete surface_;
        surface_ = nullptr;
    }
}

void OffscreenCanvas::blitTo(Canvas* target, Rect destination, Point source)
{
    if (!surface_ || !target || !target->surface() || !target->surface()->cairo)
        return;
    const int32_t w = destination.width(), h = destination.height();
    if (w <= 0 || h <= 0)
        return;
    cairo_surface_flush(surface_->cairo);
    cairo_t* cr = cairo_create(target->surface()->cairo);
    const double x = destination.left + target->offset.x;
    const double y = destination.top + target->offset.y;
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface_->cairo, x - source.x, y - source.y);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_destroy(cr);
}
