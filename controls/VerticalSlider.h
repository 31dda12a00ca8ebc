// VerticalSlider: a Slider with the vertical style bit added; the editor's
// output and mix sliders.
#pragma once

#include "controls/Slider.h"

// UI thread only. Created with one reference, which Frame::addChild takes over.
class VerticalSlider : public Slider {
public:
    VerticalSlider(const Rect& bounds, ValueListener* listener, int tag, int minPos,
                   int maxPos, Bitmap* handle, Bitmap* background,
                   const Point& backgroundOffset, int style);
    ~VerticalSlider() override;
};
