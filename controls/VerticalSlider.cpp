/*
 * Hands everything to Slider unchanged except the style, which always gets kStyleVertical added to
 * whatever the caller gave.
 */
#include "controls/VerticalSlider.h"

VerticalSlider::VerticalSlider(const Rect& bounds, ValueListener* listener, int tag,
                               int minPos, int maxPos, Bitmap* handle, Bitmap* background,
                               const Point& backgroundOffset, int style)
    : Slider(bounds, listener, tag, minPos, maxPos, handle, background, backgroundOffset,
             style | kStyleVertical)
{
}

VerticalSlider::~VerticalSlider() = default;

