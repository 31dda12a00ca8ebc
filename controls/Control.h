// Control: the widget that carries a value with bounds, a default, a tag and a
// listener it tells about user changes. Every interactive element derives from
// it. Repaints follow from the value: a control whose value differs from the
// value last painted is drawn at the next idle.
#pragma once

#include "toolkit/Ref.h"
#include "toolkit/Widget.h"

class Bitmap;
class ValueListener;

// UI thread only. Created with one reference, which Frame::addChild takes over.
class Control : public Widget {
public:
    Control(const Rect& bounds, ValueListener* listener, int tag, Bitmap* background);
    ~Control() override;

    // Widget
    void paint(Canvas* canvas) override = 0;
    bool needsRepaint() override;
    void markRepaint(bool on) override;

    virtual void pacedIdle();
    // No listener call and no mark. Host automation and program switches
    // arrive here; telling the listener would send the value straight back
    // to the host. The repaint follows from value != drawnValue.
    virtual void setValue(float v);
    virtual float getValue();
    virtual void setMinValue(float v);
    virtual float getMinValue();
    virtual void setMaxValue(float v);
    virtual float getMaxValue();
    virtual void setDrawnValue(float v);
    virtual float getDrawnValue();
    virtual void setDefaultValue(float v);
    virtual float getDefaultValue();
    virtual void setTag(int t);
    virtual void setBackground(Bitmap* bitmap);
    virtual Bitmap* getBackground();
    virtual void setWheelStep(float step);
    virtual float getWheelStep();
    virtual void clampValue();

    int tag;   // read directly: there is no virtual getter

protected:
    // Draws `bitmap` into `destination` from `source`, keyed when seeThrough.
    void drawBitmap(Canvas* canvas, Bitmap* bitmap, const Rect& destination, const Point& source);
    // The standard wheel handler shared by knobs and sliders.
    bool wheelScroll(Canvas* canvas, float distance);
    // Tells the listener, if there is one.
    void notifyListener(Canvas* canvas);
    // One pass of a drag loop: tells the listener when the value needs
    // repainting or differs from `lastTold`, the value it last heard.
    void notifyDuringDrag(Canvas* canvas, float& lastTold);
    // Control-click (exactly left button plus control): the default, and the
    // listener if the value now needs repainting. True when it was one.
    bool resetOnControlClick(Canvas* canvas, ButtonState state);
    void beginEdit();
    void endEdit();
    // Float to pixel, truncating toward zero like a cast, but a NaN gives 0
    // and values beyond the int range stop at its ends: a cast would be
    // undefined there, and a value from the host may be anything.
    static int32_t truncateToInt(double v);

    ValueListener* listener;   // borrowed; the editor outlives the controls it listens to
    float drawnValue;
    float defaultValue;
    float value;
    float minValue;
    float maxValue;
    float wheelStep;
    Ref<Bitmap> background;
};
