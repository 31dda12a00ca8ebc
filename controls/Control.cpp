#include "controls/Control.h"

#include "controls/ValueListener.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"

#include <climits>
#include <cmath>
#include <cstring>

Control::Control(const Rect& bounds, ValueListener* listener, int tag, Bitmap* background)
    : Widget(bounds),
      tag(tag),
      listener(listener),
      drawnValue(1.0f),
      defaultValue(0.5f),
      value(0.0f),
      minValue(0.0f),
      maxValue(1.0f),
      wheelStep(0.1f),
      background(background)
{
    mouseActive = true;
    seeThrough_ = false;
}

Control::~Control() = default;

bool Control::needsRepaint() { return value != drawnValue || marked; }

void Control::markRepaint(bool on)
{
    marked = on;
    if (!on) {
        drawnValue = value;
        return;
    }
    // Any value certain to differ from the current one; -1.0 is compared bit
    // for bit so that a value of exactly -1.0 still gets a different mark.
    const float minusOne = -1.0f;
    drawnValue = std::memcmp(&value, &minusOne, sizeof value) == 0 ? 0.0f : -1.0f;
}

void Control::pacedIdle()
{
    if (ownerFrame)
        ownerFrame->pacedIdle();
}

void Control::setValue(float v) { value = v; }
float Control::getValue() { return value; }
void Control::setMinValue(float v) { minValue = v; }
float Control::getMinValue() { return minValue; }
void Control::setMaxValue(float v) { maxValue = v; }
float Control::getMaxValue() { return maxValue; }
void Control::setDrawnValue(float v) { drawnValue = v; }
float Control::getDrawnValue() { return drawnValue; }
void Control::setDefaultValue(float v) { defaultValue = v; }
float Control::getDefaultValue() { return defaultValue; }
void Control::setTag(int t) { tag = t; }

void Control::setBackground(Bitmap* bitmap) { background.reset(bitmap); }

Bitmap* Control::getBackground() { return background.get(); }
void Control::setWheelStep(float step) { wheelStep = step; }
float Control::getWheelStep() { return wheelStep; }

void Control::clampValue()
{
    if (value > maxValue)
        value = maxValue;
    else if (value < minValue)
        value = minValue;
}

void Control::drawBitmap(Canvas* canvas, Bitmap* bitmap, const Rect& destination,
                         const Point& source)
{
    if (!bitmap)
        return;
    if (seeThrough())
        bitmap->blitKeyed(canvas, destination, source);
    else
        bitmap->blit(canvas, destination, source);
}

bool Control::wheelScroll(Canvas* canvas, float distance)
{
    if (!mouseActive)
        return false;
    // The distance comes from the host. A NaN would pass clampValue and reach
    // the effect as a user edit, so it is treated as a turn we cannot use.
    if (std::isnan(distance))
        return false;
    ButtonState state = canvas ? canvas->readButtonState() : 0;
    float step = wheelStep;
    if (state & KeyShift)
        step *= 0.1f;
    value += distance * step;
    clampValue();
    if (needsRepaint())
        notifyListener(canvas);
    return true;
}

void Control::notifyListener(Canvas* canvas)
{
    if (listener)
        listener->onValueChange(canvas, this);
}

// needsRepaint alone compares with the value last painted. When the pointer
// comes back to that value before the next idle repaint, the listener would
// never hear it and the effect would keep the value the pointer left.
void Control::notifyDuringDrag(Canvas* canvas, float& lastTold)
{
    if (needsRepaint() || value != lastTold) {
        lastTold = value;
        notifyListener(canvas);
    }
}

bool Control::resetOnControlClick(Canvas* canvas, ButtonState state)
{
    if (state != (MouseLeft | KeyControl))
        return false;
    value = defaultValue;
    if (needsRepaint())
        notifyListener(canvas);
    return true;
}

void Control::beginEdit()
{
    if (ownerFrame)
        ownerFrame->beginParamEdit(tag);
}

void Control::endEdit()
{
    if (ownerFrame)
        ownerFrame->endParamEdit(tag);
}

int32_t Control::truncateToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0)
        return INT_MAX;
    if (v <= -2147483649.0)
        return INT_MIN;
    return static_cast<int32_t>(v);
}
