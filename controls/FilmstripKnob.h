// FilmstripKnob: a rotary knob drawn as one frame of a vertical film strip,
// the first frame showing the minimum. Geometry and mouse handling are those
// of RotaryKnob.
#pragma once

#include "controls/RotaryKnob.h"

// UI thread only. Created with one reference, which Frame::addChild takes over.
class FilmstripKnob : public RotaryKnob {
public:
    FilmstripKnob(const Rect& bounds, ValueListener* listener, int tag, int frameCount,
                  int frameHeight, Bitmap* filmStrip, const Point& backgroundOffset);
    ~FilmstripKnob() override;

    // Widget
    void paint(Canvas* canvas) override;

    // Row of the strip where the frame for the current value starts. The last
    // frame only at 1.0 and above; the first for negative values and NaN, so
    // no value addresses rows outside the strip.
    int32_t frameOffset() const;

    int getFrameCount() const { return frameCount; }
    int getFrameHeight() const { return frameHeight; }

protected:
    int frameCount;
    int frameHeight;   // frames are stacked top to bottom
};
