// CaptionedPictureOverlay: a picture overlay with one line of text drawn over
// the picture while it is open (the editor's credits with their version line).
#pragma once

#include "controls/PictureOverlay.h"

// UI thread only. Created with one reference, which Frame::addChild takes over.
class CaptionedPictureOverlay : public PictureOverlay {
public:
    // Copies `caption` (null gives an empty one); a longer text than the
    // field holds is cut at 255 characters.
    CaptionedPictureOverlay(const Rect& hotSpot, ValueListener* listener, int tag,
                            Bitmap* picture, const Rect& displayRect,
                            const Point& pictureOffset, const Point& captionPos,
                            const char* caption);
    ~CaptionedPictureOverlay() override;

    // Widget
    void paint(Canvas* canvas) override;

    // The creator sets the colour right after construction; white until then.
    void setCaptionColor(Color color) { captionColor = color; }
    Color getCaptionColor() const { return captionColor; }
    const char* getCaption() const { return caption; }
    // Where the caption is drawn for the current bounds: 15 rows from
    // captionPos inside displayRect, as wide as the overlay.
    Rect captionRect() const;

    static constexpr int kCaptionCapacity = 256;   // 255 characters and the terminator

protected:
    Point captionPos;                // top left of the caption inside displayRect
    char caption[kCaptionCapacity];
    Color captionColor;
};
