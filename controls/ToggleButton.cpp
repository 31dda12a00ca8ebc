#include "controls/ToggleButton.h"

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"

#include <cmath>

ToggleButton::ToggleButton(const Rect& bounds, ValueListener* listener, int tag, Bitmap* bitmap)
    : Control(bounds, listener, tag, bitmap)
{
}

ToggleButton::~ToggleButton() = default;

void ToggleButton::paint(Canvas* canvas)
{
    if (background) {
        // Anything but exactly 0 shows the lit half, so 0.5 from the host
        // already looks on.
        Point source(0, value != 0.0f ? background->height() / 2 : 0);
        drawBitmap(canvas, background, bounds, source);
    }
    markRepaint(false);
}

void ToggleButton::onButtonDown(Canvas* canvas, const Point&)
{
    if (!mouseActive)
        return;
    // Control and shift are allowed: a control-click is an ordinary click
    // here. Right and middle presses reach us too and are ignored.
    if (!(canvas->readButtonState() & MouseLeft))
        return;
    // On when the value truncates to something other than zero, so 0.5
    // turns into 1. The magnitude test says the same without converting a
    // NaN or a huge value to int.
    value = std::fabs(value) >= 1.0f ? 0.0f : 1.0f;
    pacedIdle();
    // Reported on every click, not only when the look changed: what a click
    // means is the listener's call (the wave buttons act as one radio group
    // there).
    notifyListener(canvas);
}
