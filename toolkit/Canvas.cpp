// The part of Canvas that is the same on every platform: the setters store
// the value and hand it to the platform, the outline is four lines, and the
// pointer comes from the platform's services.
#include "toolkit/Canvas.h"

#include "toolkit/Frame.h"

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
    out = Point(p.x - windowOrigin.x, p.y - windowOrigin.y);
}
