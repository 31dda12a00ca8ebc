// PictureOverlay: a small hot spot that, clicked, grows to a display rectangle,
// shows a picture there and becomes the frame's modal child; a click on the
// picture closes it and hands the frame back.
#pragma once

#include "controls/Control.h"

// UI thread only. Created with one reference, which Frame::addChild takes
// over; it must be a child of the frame before it makes itself modal.
// Value 1 while open, 0 while closed.
class PictureOverlay : public Control {
public:
    PictureOverlay(const Rect& hotSpot, ValueListener* listener, int tag, Bitmap* picture,
                   const Rect& displayRect, const Point& pictureOffset);
    ~PictureOverlay() override;

    // Widget
    void paint(Canvas* canvas) override;
    void onButtonDown(Canvas* canvas, const Point& where) override;

    const Rect& getDisplayRect() const { return displayRect; }

protected:
    Rect displayRect;    // where the open overlay lies and paints, window coordinates
    Rect savedRect;      // the hot spot, kept here while open
    Point pictureOffset; // source position inside the picture
};
