// ToggleButton: a two-state switch whose bitmap holds both looks stacked, off
// above and on below. Each accepted click flips the value between 0 and 1;
// grouping buttons into a radio set is the editor's business.
#pragma once

#include "controls/Control.h"

// UI thread only. Created with one reference, which Frame::addChild takes over.
class ToggleButton : public Control {
public:
    ToggleButton(const Rect& bounds, ValueListener* listener, int tag, Bitmap* bitmap);
    ~ToggleButton() override;

    // Widget
    void paint(Canvas* canvas) override;
    void onButtonDown(Canvas* canvas, const Point& where) override;
};
