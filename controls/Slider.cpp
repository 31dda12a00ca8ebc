#include "controls/Slider.h"

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"

#include <algorithm>
#include <cmath>

Slider::Slider(const Rect& bounds, ValueListener* listener, int tag, int minPos, int maxPos,
               Bitmap* handle, Bitmap* background, const Point& backgroundOffset, int style)
    : Control(bounds, listener, tag, background),
      backgroundOffset(backgroundOffset),
      handleOffset(0, 0),
      handle(handle),
      handleWidth(handle ? handle->width() : 1),
      handleHeight(handle ? handle->height() : 1),
      trackLength(maxPos - minPos),
      style(style),
      minHandlePos(0),
      maxHandlePos(0),
      trackStart(minPos - ((style & kStyleHorizontal) ? bounds.left : bounds.top)),
      viewWidth(bounds.width()),
      viewHeight(bounds.height()),
      fineFactor(10.0f),
      transparentHandle(true),
      freeClick(true)
{
    setHandleOffset(Point(0, 0));
}

Slider::~Slider() = default;

void Slider::paint(Canvas* canvas)
{
    buffer.paint(canvas, bounds,
                 [this](Canvas* target, const Point& origin) { compose(target, origin); });
    markRepaint(false);
}

void Slider::onButtonDown(Canvas* canvas, const Point& where)
{
    if (!mouseActive)
        return;
    ButtonState state = canvas->readButtonState();
    if (resetOnControlClick(canvas, state))
        return;
    if (!(state & MouseLeft))
        return;

    const bool alongX = horizontal();
    int32_t anchor = 0;
    if (!gripAnchor(where, anchor))
        return;

    float fineBase = value;
    float lastTold = value;
    ButtonState lastState = state;
    beginEdit();
    Point mouse = where;
    // Every pass recomputes, moved or not.
    while ((state = canvas->readButtonState()) & MouseLeft) {
        // While shift stays down the base holds the value it had when shift
        // went down, so the handle creeps on from there without a jump.
        if (state != lastState && (state & KeyShift)) {
            lastState = state;
            fineBase = value;
        } else if (!(state & KeyShift)) {
            fineBase = value;
        }
        value = valueAt(alongX ? mouse.x : mouse.y, anchor, fineBase, state);
        clampValue();
        notifyDuringDrag(canvas, lastTold);
        canvas->readMousePosition(mouse);
        pacedIdle();
    }
    endEdit();
}

bool Slider::onScroll(Canvas* canvas, const Point&, float distance)
{
    return wheelScroll(canvas, distance);
}

bool Slider::onDetach(Frame*)
{
    buffer.detach();
    return true;
}

bool Slider::onAttach(Frame*)
{
    buffer.attach(ownerFrame, Rect(bounds.left, bounds.top, bounds.left + viewWidth,
                                     bounds.top + viewHeight));
    return true;
}

void Slider::setTransparentHandle(bool on) { transparentHandle = on; }

void Slider::setFreeClick(bool on) { freeClick = on; }

bool Slider::getFreeClick() { return freeClick; }

void Slider::setHandleOffset(const Point& offset)
{
    handleOffset = offset;
    minHandlePos = trackStart + (horizontal() ? offset.x : offset.y);
    maxHandlePos = minHandlePos + trackLength + (horizontal() ? handleWidth : handleHeight);
}

void Slider::setHandleBitmap(Bitmap* bitmap)
{
    handle.reset(bitmap);
    if (handle) {
        handleWidth = handle->width();
        handleHeight = handle->height();
    }
}

Bitmap* Slider::getHandleBitmap() { return handle.get(); }

void Slider::setFineFactor(float factor) { fineFactor = factor; }

float Slider::getFineFactor() { return fineFactor; }

Rect Slider::handleRect() const
{
    int32_t pos = handlePosition();
    Rect r;
    // pos counts from the slider's own edge plus the handle offset; the
    // track's start limits the handle only through minHandlePos.
    if (horizontal()) {
        r.top = handleOffset.y;
        r.bottom = r.top + handleHeight;
        r.left = pos + handleOffset.x;
        if (r.left < minHandlePos)
            r.left = minHandlePos;
        r.right = r.left + handleWidth;
        if (r.right > maxHandlePos)
            r.right = maxHandlePos;
    } else {
        r.left = handleOffset.x;
        r.right = r.left + handleWidth;
        r.top = pos + handleOffset.y;
        if (r.top < minHandlePos)
            r.top = minHandlePos;
        r.bottom = r.top + handleHeight;
        if (r.bottom > maxHandlePos)
            r.bottom = maxHandlePos;
    }
    return r;
}

bool Slider::gripAnchor(const Point& where, int32_t& anchor) const
{
    const bool alongX = horizontal();
    anchor = alongX ? bounds.left + handleOffset.x : bounds.top + handleOffset.y;
    if (freeClick) {
        // The handle's centre goes under the mouse.
        anchor += (alongX ? handleWidth : handleHeight) / 2 - 1;
        return true;
    }
    // Only a press on the handle drags, and the handle keeps its grip point.
    // The rectangle is the unlimited one, in window coordinates.
    int32_t pos = handlePosition();
    int32_t left = bounds.left + handleOffset.x + (alongX ? pos : 0);
    int32_t top = bounds.top + handleOffset.y + (alongX ? 0 : pos);
    Rect grip(left, top, left + handleWidth, top + handleHeight);
    if (!grip.contains(where.x, where.y))
        return false;
    anchor += alongX ? where.x - grip.left : where.y - grip.top;
    return true;
}

float Slider::valueAt(int32_t along, int32_t anchor, float fineBase, ButtonState state) const
{
    float v = static_cast<float>(along - anchor) / trackLength;
    if (style & kStyleFromEnd)
        v = 1.0f - v;
    if (state & KeyShift)
        v = fineBase + (v - fineBase) / fineFactor;
    return v;
}

int32_t Slider::handlePosition() const
{
    float norm = (style & kStyleFromStart) ? value : 1.0f - value;
    // The product in double: in float, 120 times the float just below 0.567
    // rounds up to 68 and the handle would sit a pixel below the mouse. A
    // value far out of range (a host's) stops a track's length past either
    // end, where the handle is limited anyway, so that adding the offsets
    // cannot overflow.
    const double pos = static_cast<double>(trackLength) * norm;
    const double reach = 2.0 * std::abs(trackLength) + 1.0;
    return truncateToInt(std::clamp(pos, -reach, reach));
}

void Slider::compose(Canvas* target, const Point& origin)
{
    drawBitmap(target, background, Rect(origin.x, origin.y, origin.x + viewWidth,
                                        origin.y + viewHeight),
               backgroundOffset);
    if (!handle)
        return;
    Rect r = handleRect();
    Rect at(origin.x + r.left, origin.y + r.top, origin.x + r.right, origin.y + r.bottom);
    if (transparentHandle)
        handle->blitKeyed(target, at, Point(0, 0));
    else
        handle->blit(target, at, Point(0, 0));
}
