// Slider: moves a handle bitmap along a straight track and maps its position
// to a value from 0 to 1. Composes the backdrop piece and the handle off
// screen and copies the result to the window in one step.
#pragma once

#include "controls/Control.h"
#include "controls/PaintBuffer.h"

// UI thread only. Created with one reference, which Frame::addChild takes over.
class Slider : public Control {
public:
    // Style bits: 0x01 the handle moves along x (else along y); 0x02 marks a
    // VerticalSlider; 0x08 or 0x20 put value 0 at the top or left, 0x10 or
    // 0x40 at the bottom or right. minPos and maxPos are window coordinates
    // along the axis.
    static constexpr int kStyleHorizontal = 0x01;
    static constexpr int kStyleVertical = 0x02;
    static constexpr int kStyleFromStart = 0x08 | 0x20;
    static constexpr int kStyleFromEnd = 0x10 | 0x40;

    Slider(const Rect& bounds, ValueListener* listener, int tag, int minPos, int maxPos,
           Bitmap* handle, Bitmap* background, const Point& backgroundOffset, int style);
    ~Slider() override;

    // Widget
    void paint(Canvas* canvas) override;
    // Follows the drag itself until the left button is up.
    void onButtonDown(Canvas* canvas, const Point& where) override;
    bool onScroll(Canvas* canvas, const Point& where, float distance) override;
    bool onDetach(Frame* frame) override;   // deletes the off-screen canvas
    bool onAttach(Frame* frame) override;   // makes it

    virtual void setTransparentHandle(bool on);
    virtual void setFreeClick(bool on);
    virtual bool getFreeClick();
    virtual void setHandleOffset(const Point& offset);
    // Takes the new handle's size; the handle limits stay as they were.
    virtual void setHandleBitmap(Bitmap* bitmap);
    virtual Bitmap* getHandleBitmap();
    virtual void setFineFactor(float factor);
    virtual float getFineFactor();

    // Where the handle is drawn for the current value, slider-local, held
    // within minHandlePos and maxHandlePos.
    Rect handleRect() const;
    int getStyle() const { return style; }
    int getTrackLength() const { return trackLength; }
    int getMinHandlePos() const { return minHandlePos; }
    int getMaxHandlePos() const { return maxHandlePos; }
    OffscreenCanvas* getOffscreen() const { return buffer.canvas(); }

protected:
    bool horizontal() const { return (style & kStyleHorizontal) != 0; }
    // Pixels from the track's start for the current value, as painting sees it.
    int32_t handlePosition() const;
    // The axis coordinate the mouse is measured from during a drag; false
    // when freeClick is off and the press misses the handle.
    bool gripAnchor(const Point& where, int32_t& anchor) const;
    // Unclamped value for the mouse at `along` on the axis (window coordinates).
    float valueAt(int32_t along, int32_t anchor, float fineBase, ButtonState state) const;
    // Backdrop piece, then the handle, with the slider's top left at `origin`.
    void compose(Canvas* target, const Point& origin);

    Point backgroundOffset;   // where the slider's backdrop lies inside `background`
    Point handleOffset;       // the handle track's offset inside the slider
    Ref<Bitmap> handle;
    PaintBuffer buffer;
    int handleWidth;
    int handleHeight;
    int trackLength;
    int style;
    int minHandlePos;         // slider-local, the handle's leading edge at the least
    int maxHandlePos;         // slider-local, its trailing edge at the most
    int trackStart;           // minPos made slider-local
    int viewWidth;
    int viewHeight;
    float fineFactor;         // divisor of the drag speed while shift is down
    bool transparentHandle;
    bool freeClick;           // a click anywhere puts the handle's centre under the mouse
};
