// The part of Canvas that is the same on every platform: the setters store
// the value and hand it to the platform, the outline is four lines, and the
// pointer comes from the platform's services.
#include "toolkit/Canvas.h"

#include "toolkit/Frame.h"
#include "toolkit/OffscreenCanvas.h"
#include "toolkit/Scale.h"

namespace {

// The window whose display to ask about the pointer: the canvas's own, else
// its frame's (a canvas on a memory surface has no window of its own).
NativeWindow* displayWindow(NativeWindow* own, Frame* owner)
{
    if (own)
        return own;
    return owner ? owner->window() : nullptr;
}

}  // namespace

void Canvas::setStrokeStyle(StrokeStyle style)
{
    strokeStyle = style;
    applyPen();
}

void Canvas::setStrokeColor(Color color)
{
    strokeColor = color;
    applyPen();
}

void Canvas::setBrushColor(Color color)
{
    brushColor = color;
    applyBrush();
}

void Canvas::setTextColor(Color color)
{
    textColor = color;
    applyTextColor();
}

void Canvas::selectFont(FontId id, int32_t size, FontStyle style)
{
    if (id < 0 || id >= kFontCount)
        id = FontBold12;
    fontId = id;
    if (size == 0)
        size = kFontTable[id].size;
    fontSize = size;
    applyFont(style);
}

void Canvas::outlineRect(const Rect& r)
{
    // Each line leaves out its end pixel, which the next segment starts on,
    // so the four corners are drawn once each.
    setPenPosition(Point(r.left, r.top));
    drawLineTo(Point(r.right, r.top));
    drawLineTo(Point(r.right, r.bottom));
    drawLineTo(Point(r.left, r.bottom));
    drawLineTo(Point(r.left, r.top));
}

ButtonState Canvas::readButtonState()
{
    return platform::buttonState(displayWindow(window_, owner));
}

void Canvas::readMousePosition(Point& out)
{
    const Point p = platform::pointerPosition(displayWindow(window_, owner));
    out = scale::toLogical(Point(p.x - windowOrigin.x, p.y - windowOrigin.y), scale_);
}

int32_t Canvas::scaleOf(const Frame* frame) { return frame ? frame->scale() : 100; }

Point Canvas::toDevice(const Point& p) const
{
    const int32_t x = place.x + offset.x + p.x, y = place.y + offset.y + p.y;
    return Point(scale::toDevice(x, scale_) - scale::toDevice(place.x, scale_),
                 scale::toDevice(y, scale_) - scale::toDevice(place.y, scale_));
}

Rect Canvas::toDevice(const Rect& r) const
{
    const Point topLeft = toDevice(Point(r.left, r.top));
    const Point bottomRight = toDevice(Point(r.right, r.bottom));
    return Rect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

int32_t Canvas::deviceLength(int32_t logical) const { return scale::toDevice(logical, scale_); }

int32_t OffscreenCanvas::deviceWidth() const
{
    return scale::toDevice(place.x + width_, scale_) - scale::toDevice(place.x, scale_);
}

int32_t OffscreenCanvas::deviceHeight() const
{
    return scale::toDevice(place.y + height_, scale_) - scale::toDevice(place.y, scale_);
}
