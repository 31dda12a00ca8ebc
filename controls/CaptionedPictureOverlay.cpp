#include "controls/CaptionedPictureOverlay.h"

#include "toolkit/Canvas.h"

#include <cstring>

CaptionedPictureOverlay::CaptionedPictureOverlay(const Rect& hotSpot, ValueListener* listener,
                                                 int tag, Bitmap* picture,
                                                 const Rect& displayRect,
                                                 const Point& pictureOffset,
                                                 const Point& captionPos, const char* caption)
    : PictureOverlay(hotSpot, listener, tag, picture, displayRect, pictureOffset),
      captionPos(captionPos),
      caption{},
      captionColor(ColorWhite)
{
    if (caption) {
        // Cut, never overrun: the field holds 255 characters and its terminator.
        std::strncpy(this->caption, caption, kCaptionCapacity - 1);
        this->caption[kCaptionCapacity - 1] = '\0';
    }
}

CaptionedPictureOverlay::~CaptionedPictureOverlay() = default;

void CaptionedPictureOverlay::paint(Canvas* canvas)
{
    // Closed: nothing to draw, and the repaint state is left to refresh.
    if (getValue() == 0.0f)
        return;
    PictureOverlay::paint(canvas);
    canvas->selectFont(FontArial11, 0, 0);
    canvas->setTextColor(captionColor);
    canvas->drawText(caption, captionRect(), false, AlignCenter);
}

Rect CaptionedPictureOverlay::captionRect() const
{
    // Width from the bounds, which while open are the display rectangle.
    int32_t left = displayRect.left + captionPos.x;
    int32_t top = displayRect.top + captionPos.y;
    return Rect(left, top, left + bounds.width(), top + 15);
}
