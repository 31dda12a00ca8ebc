// The X11 off-screen canvas: a canvas over a cairo image in memory. The copy
// to the window goes through the window's cairo surface in one operation.
#include "toolkit/OffscreenCanvas.h"

#include "toolkit/Scale.h"
#include "toolkit/x11/Native.h"

#include <new>

OffscreenCanvas::OffscreenCanvas(Frame* owner, int32_t width, int32_t height, Color back,
                                 const Point& where)
    : Canvas(owner, nullptr, nullptr),
      ownsBitmap(true),
      height_(height),
      width_(width),
      backColor(back)
{
    place = where;
    if (!native || width <= 0 || height <= 0)
        return;
    NativeSurface* memory = new (std::nothrow) NativeSurface;
    if (!memory)
        return;
    memory->memory = true;
    memory->cairo = cairo_image_surface_create(CAIRO_FORMAT_RGB24, deviceWidth(), deviceHeight());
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
    const Rect d = target->toDevice(destination);
    const int32_t w = d.width(), h = d.height();
    if (w <= 0 || h <= 0)
        return;
    // The source is a point of this surface, without its drawing offset.
    const int32_t sx = scale::toDevice(place.x + source.x, scale_) - scale::toDevice(place.x, scale_);
    const int32_t sy = scale::toDevice(place.y + source.y, scale_) - scale::toDevice(place.y, scale_);
    cairo_surface_flush(surface_->cairo);
    cairo_t* cr = cairo_create(target->surface()->cairo);
    const double x = d.left;
    const double y = d.top;
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface_->cairo, x - sx, y - sy);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_destroy(cr);
}
