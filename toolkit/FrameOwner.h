// FrameOwner: what a frame needs from whoever owns it, declared here so that
// the toolkit never names the editor, the effect or the host. The editor
// implements it and hands itself to each frame it makes.
#pragma once

#include "toolkit/Geometry.h"

#include <cstdint>

class Canvas;

// UI thread only, like the frame that calls it. The owner outlives its
// frames, and is never deleted through this interface.
class FrameOwner {
public:
    // The millisecond tick count; the text field times double clicks by it.
    virtual uint32_t ticks() = 0;
    // Rate-limited idle work for a control that follows the mouse in a loop
    // of its own, so that the host and the other controls keep up.
    virtual void pacedIdle() = 0;
    // The knob mode the host chose last; one for the whole process.
    virtual int knobMode() = 0;
    // The brackets around a user's drag of the parameter the control's tag
    // names, for the host.
    virtual void beginParamEdit(int index) = 0;
    virtual void endParamEdit(int index) = 0;
    // A press that no child takes, with no modal child showing, at `where`
    // (logical, in the frame); the canvas reads which buttons are down.
    virtual void pressedOnBackground(Canvas* canvas, const Point& where) = 0;

protected:
    ~FrameOwner() = default;
};
