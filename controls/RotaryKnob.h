// RotaryKnob: turns a mouse drag into a value along an arc. Holds the geometry
// between value, angle and point, the press handling with its circular and
// linear drags, and a look of its own: a face picture with a needle or a small
// handle bitmap at the value's angle. The film-strip knobs inherit all of it.
#pragma once

#include "controls/Control.h"

// UI thread only. Created with one reference, which Frame::addChild takes over.
// Angles are in radians, counter-clockwise from the right-pointing axis with y
// up, as in mathematics; knob-local points have y down, so conversions flip it.
class RotaryKnob : public Control {
public:
    RotaryKnob(const Rect& bounds, ValueListener* listener, int tag, Bitmap* background,
               Bitmap* handle, const Point& backgroundOffset);
    ~RotaryKnob() override;

    // Widget
    void paint(Canvas* canvas) override;
    // Follows the drag itself until the left button is up.
    void onButtonDown(Canvas* canvas, const Point& where) override;
    bool onScroll(Canvas* canvas, const Point& where, float distance) override;

    virtual void drawNeedle(Canvas* canvas);
    virtual void setStartAngle(float angle);
    virtual float getStartAngle();
    virtual void setAngleRange(float range);
    virtual float getAngleRange();
    // The needle end for the current value, knob-local.
    virtual void valueToPoint(Point& out);
    // The value for a knob-local point; the dead zone outside the sweep reads
    // the bound whose end of the sweep is nearer.
    virtual float valueFromPoint(Point& where);
    virtual void setInset(int pixels);
    virtual void setNeedleColor(Color color);
    virtual void setNeedleEdgeColor(Color color);
    virtual void setHandleBitmap(Bitmap* bitmap);
    virtual void setFineFactor(float factor);
    virtual float getFineFactor();

    int getInset() const { return inset; }

    // 2 pi as the float in the derived fields and additions, and as the double
    // where an angle is compared against a full turn.
    static constexpr float kFullTurn = 6.2831855f;
    static constexpr double kFullTurnExact = 6.283185307179586;

protected:
    enum class DragMode { Circular, Linear };

    // What one drag remembers between passes. Plain numbers, so the passes
    // can be replayed without a mouse.
    struct Drag {
        DragMode mode = DragMode::Circular;
        float halfRange = 0.0f;
        float lastValue = 0.0f;       // circular: the last value accepted
        Point anchor;                 // linear: the press position
        float base = 0.0f;            // linear: value at delta 0
        float step = 0.0f;            // linear: value per pixel
        ButtonState scalingState = 0; // linear: the keys `step` was made for
    };

    // Knob mode 2 drags linearly, others circularly; alt picks the other one.
    static DragMode dragModeFor(int knobMode, ButtonState state);
    // Prepares a drag pressed at `where` (window coordinates).
    void startDrag(Drag& drag, DragMode mode, const Point& where, ButtonState state);
    // One pass with the mouse at `mouse` (window coordinates): sets `value`.
    void followDrag(Drag& drag, const Point& mouse, ButtonState state);
    // Value per pixel of a linear drag, finer while shift is down.
    float linearStep(ButtonState state) const;
    void recomputeAngles();

    Point backgroundOffset;   // where the knob face lies inside `background`
    Color needleEdgeColor;
    Color needleColor;
    Ref<Bitmap> handle;
    int inset;                // pixels between the rim and the needle end
    float startAngle;
    float angleRange;         // signed sweep; negative runs clockwise
    float halfDeadZone;
    float valuePerRadian;
    float valueAtZeroAngle;
    float radius;             // the centre is (radius, radius), knob-local
    float fineFactor;
};
