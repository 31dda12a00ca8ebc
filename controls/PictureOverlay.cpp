#include "controls/PictureOverlay.h"

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"

PictureOverlay::PictureOverlay(const Rect& hotSpot, ValueListener* listener, int tag,
                               Bitmap* picture, const Rect& displayRect,
                               const Point& pictureOffset)
    : Control(hotSpot, listener, tag, picture),
      displayRect(displayRect),
      savedRect(0, 0, 0, 0),
      pictureOffset(pictureOffset)
{
}

PictureOverlay::~PictureOverlay() = default;

void PictureOverlay::paint(Canvas* canvas)
{
    // Closed, nothing is drawn: the editor background shows through the hot spot.
    if (value != 0.0f)
        drawBitmap(canvas, background, displayRect, pictureOffset);
    markRepaint(false);
}

void PictureOverlay::onButtonDown(Canvas* canvas, const Point&)
{
    if (!mouseActive)
        return;
    if (!(canvas->readButtonState() & MouseLeft))
        return;

    if (value == 0.0f) {
        // Opens only as the frame's modal child. Refused (or without a frame)
        // it stays closed with value 0: a value of 1 here would make the next
        // click "close" it onto a hot spot that was never saved.
        if (ownerFrame && ownerFrame->setModalChild(this)) {
            value = 1.0f;
            savedRect = bounds;
            bounds = displayRect;
            // Drawn from inside the press so the picture is there at once,
            // not at the next idle.
            paint(canvas);
            notifyListener(canvas);
        }
        markRepaint(true);
        return;
    }

    value = 0.0f;
    bounds = savedRect;
    if (ownerFrame) {
        ownerFrame->setModalChild(nullptr);
        // The whole editor over the picture, at once.
        ownerFrame->paint(canvas);
    }
    notifyListener(canvas);
    markRepaint(true);
}
