#include "controls/RotaryKnob.h"

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"

#include <cmath>

namespace {

// The start (225 degrees, lower left) and the sweep (270 degrees clockwise
// over the top) of every knob unless told otherwise.
constexpr float kDefaultStartAngle = 3.9269908f;
constexpr float kDefaultAngleRange = -4.712389f;

// Pixels of a linear drag from one end of the range to the other.
constexpr float kLinearSpan = 200.0f;

}  // namespace

RotaryKnob::RotaryKnob(const Rect& bounds, ValueListener* listener, int tag,
                       Bitmap* background, Bitmap* handle, const Point& backgroundOffset)
    : Control(bounds, listener, tag, background),
      backgroundOffset(backgroundOffset),
      needleEdgeColor(ColorWhite),
      needleColor(ColorGrey),
      handle(handle),
      inset(handle ? static_cast<int>(handle->width() * 0.5 + 2.5) : 3),
      startAngle(0.0f),
      angleRange(0.0f),
      halfDeadZone(0.0f),
      valuePerRadian(0.0f),
      valueAtZeroAngle(0.0f),
      radius(bounds.width() * 0.5f),
      fineFactor(1.5f)
{
    setStartAngle(kDefaultStartAngle);
    setAngleRange(kDefaultAngleRange);
}

RotaryKnob::~RotaryKnob() = default;

void RotaryKnob::paint(Canvas* canvas)
{
    drawBitmap(canvas, background, bounds, backgroundOffset);
    drawNeedle(canvas);
    markRepaint(false);
}

void RotaryKnob::onButtonDown(Canvas* canvas, const Point& where)
{
    if (!mouseActive)
        return;
    ButtonState state = canvas->readButtonState();
    if (!(state & MouseLeft))
        return;
    if (resetOnControlClick(canvas, state))
        return;

    Drag drag;
    startDrag(drag, dragModeFor(ownerFrame ? ownerFrame->knobMode() : 0, state), where, state);
    beginEdit();

    Point mouse = where;
    Point lastProcessed(-1, -1);   // so the first pass always computes
    float lastTold = value;
    for (;;) {
        state = canvas->readButtonState();
        if (mouse != lastProcessed) {
            lastProcessed = mouse;
            followDrag(drag, mouse, state);
            notifyDuringDrag(canvas, lastTold);
        }
        canvas->readMousePosition(mouse);
        pacedIdle();
        if (!(state & MouseLeft))
            break;
    }
    endEdit();
}

bool RotaryKnob::onScroll(Canvas* canvas, const Point&, float distance)
{
    return wheelScroll(canvas, distance);
}

void RotaryKnob::drawNeedle(Canvas* canvas)
{
    Point p;
    valueToPoint(p);
    if (handle) {
        int32_t w = handle->width();
        int32_t h = handle->height();
        int32_t left = bounds.left + p.x - w / 2;
        int32_t top = bounds.top + p.y - h / 2;
        handle->blitKeyed(canvas, Rect(left, top, left + w, top + h), Point(0, 0));
        return;
    }
    Point rim(bounds.left + p.x - 1, bounds.top + p.y);
    Point centre(bounds.left + bounds.width() / 2 - 1, bounds.top + bounds.height() / 2);
    canvas->setStrokeColor(needleColor);
    canvas->setPenPosition(rim);
    canvas->drawLineTo(centre);
    // The edge line one pixel up and right gives the needle its highlight.
    rim = Point(rim.x + 1, rim.y - 1);
    centre = Point(centre.x + 1, centre.y - 1);
    canvas->setStrokeColor(needleEdgeColor);
    canvas->setPenPosition(rim);
    canvas->drawLineTo(centre);
}

void RotaryKnob::setStartAngle(float angle)
{
    startAngle = angle;
    recomputeAngles();
    markRepaint(true);
}

float RotaryKnob::getStartAngle() { return startAngle; }

void RotaryKnob::setAngleRange(float range)
{
    angleRange = range;
    recomputeAngles();
    markRepaint(true);
}

float RotaryKnob::getAngleRange() { return angleRange; }

void RotaryKnob::valueToPoint(Point& out)
{
    float angle = (value - valueAtZeroAngle) / valuePerRadian;
    float reach = radius - inset;
    out.x = truncateToInt(radius + std::cos(angle) * reach + 0.5f);
    out.y = truncateToInt(radius - std::sin(angle) * reach + 0.5f);
}

float RotaryKnob::valueFromPoint(Point& where)
{
    float a = std::atan2(radius - where.y, where.x - radius);
    if (a < 0.0f)
        a += kFullTurn;
    a -= startAngle;

    // One turn at most is added or taken away: the angles here lie within
    // a turn and a half of the sweep's ends.
    auto intoTurn = [](float angle) -> float {
        if (angle < 0.0f)
            return angle + kFullTurn;
        if (angle > kFullTurnExact)
            return angle - kFullTurn;
        return angle;
    };
    auto nearSweep = [this](float angle, float limit) -> float {
        if (angle > limit)
            return angle - kFullTurn;
        if (angle < -halfDeadZone)
            return angle + kFullTurn;
        return angle;
    };

    if (angleRange < 0.0f) {
        // Measured counter-clockwise from the end of the sweep.
        float b = a - angleRange;
        float e = intoTurn(b);
        float limit = halfDeadZone - angleRange;
        if (e > limit)
            return maxValue;   // the half of the dead zone next to the end
        if (e > -angleRange)
            return minValue;   // the half next to the start
        return maxValue + valuePerRadian * nearSweep(b, limit);
    }
    float e = intoTurn(a);
    float limit = angleRange + halfDeadZone;
    if (e > limit)
        return minValue;
    if (e > angleRange)
        return maxValue;
    return minValue + valuePerRadian * nearSweep(a, limit);
}

void RotaryKnob::setInset(int pixels) { inset = pixels; }

void RotaryKnob::setNeedleColor(Color color)
{
    needleColor = color;
    markRepaint(true);
}

void RotaryKnob::setNeedleEdgeColor(Color color)
{
    needleEdgeColor = color;
    markRepaint(true);
}

void RotaryKnob::setHandleBitmap(Bitmap* bitmap)
{
    handle.reset(bitmap);
    if (handle)
        inset = static_cast<int>(handle->width() * 0.5 + 2.5);
}

void RotaryKnob::setFineFactor(float factor) { fineFactor = factor; }

float RotaryKnob::getFineFactor() { return fineFactor; }

RotaryKnob::DragMode RotaryKnob::dragModeFor(int knobMode, ButtonState state)
{
    bool alt = (state & KeyAlt) != 0;
    if (knobMode == 2)
        return alt ? DragMode::Circular : DragMode::Linear;
    return alt ? DragMode::Linear : DragMode::Circular;
}

void RotaryKnob::startDrag(Drag& drag, DragMode mode, const Point& where, ButtonState state)
{
    drag.mode = mode;
    drag.halfRange = (maxValue - minValue) * 0.5f;
    if (mode == DragMode::Circular) {
        Point local(where.x - bounds.left, where.y - bounds.top);
        drag.lastValue = valueFromPoint(local);
        return;
    }
    drag.anchor = where;
    drag.base = value;
    drag.step = linearStep(state);
    drag.scalingState = state;
}

void RotaryKnob::followDrag(Drag& drag, const Point& mouse, ButtonState state)
{
    if (drag.mode == DragMode::Linear) {
        // Right and up both raise the value, and the two directions add.
        float delta = static_cast<float>((mouse.x - drag.anchor.x) + (drag.anchor.y - mouse.y));
        if (state != drag.scalingState) {
            // Shift pressed or let go mid-drag: move the base so that the
            // value carries on from where it is instead of jumping.
            float newStep = linearStep(state);
            drag.base += (drag.step - newStep) * delta;
            drag.step = newStep;
            drag.scalingState = state;
        }
        // The base is not clamped: past an end the drag has to come back
        // as far before the value leaves that end.
        value = delta * drag.step + drag.base;
        clampValue();
        return;
    }

    Point local(mouse.x - bounds.left, mouse.y - bounds.top);
    float v = valueFromPoint(local);
    value = v;
    // A jump of more than half the range means the pointer crossed the dead
    // zone: hold the end it left, and keep lastValue there until the
    // pointer comes back within reach of it.
    if (drag.lastValue - v > drag.halfRange)
        value = maxValue;
    else if (v - drag.lastValue > drag.halfRange)
        value = minValue;
    else
        drag.lastValue = v;
}

float RotaryKnob::linearStep(ButtonState state) const
{
    float span = (state & KeyShift) ? fineFactor * kLinearSpan : kLinearSpan;
    return (maxValue - minValue) / span;
}

void RotaryKnob::recomputeAngles()
{
    // From the bounds as they are now; later bound changes leave these alone.
    halfDeadZone = (kFullTurn - std::fabs(angleRange)) * 0.5f;
    valuePerRadian = (maxValue - minValue) / angleRange;
    valueAtZeroAngle = minValue - valuePerRadian * startAngle;
}
