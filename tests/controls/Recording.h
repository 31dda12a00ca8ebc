// Test doubles for the controls: a listener that records what it was told,
// and subclasses that open the knob's and slider's drag arithmetic to tests.
#pragma once

#include "controls/RotaryKnob.h"
#include "controls/ValueListener.h"
#include "controls/VerticalSlider.h"

#include <vector>

class RecordingListener : public ValueListener {
public:
    struct Call {
        int tag;
        float value;
    };
    void onValueChange(Canvas*, Control* control) override
    {
        calls.push_back({control->tag, control->getValue()});
    }
    std::vector<Call> calls;
};

// A rotary knob without pictures whose drag passes can be replayed.
class ReplayKnob : public RotaryKnob {
public:
    using RotaryKnob::Drag;
    using RotaryKnob::DragMode;
    using RotaryKnob::dragModeFor;
    using RotaryKnob::followDrag;
    using RotaryKnob::startDrag;

    explicit ReplayKnob(const Rect& bounds, ValueListener* listener = nullptr,
                        Bitmap* handle = nullptr)
        : RotaryKnob(bounds, listener, 1, nullptr, handle, Point(0, 0))
    {
    }
};

// The editor's output slider geometry, with the press arithmetic opened.
class ReplaySlider : public VerticalSlider {
public:
    using VerticalSlider::gripAnchor;
    using VerticalSlider::valueAt;

    ReplaySlider(const Rect& bounds, int minPos, int maxPos, Bitmap* handle, int style)
        : VerticalSlider(bounds, nullptr, 6, minPos, maxPos, handle, nullptr,
                         Point(bounds.left, bounds.top), style)
    {
    }
};
