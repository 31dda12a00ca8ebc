/*
 * Painting goes through the PaintBuffer: paint hands compose to the buffer as its drawing step,
 * compose lays the backdrop piece and then the strip frame over it, and onAttach and onDetach make
 * and drop the buffer's canvas with the owner frame.
 */
#include "controls/BufferedFilmstripKnob.h"

#include "toolkit/Bitmap.h"

BufferedFilmstripKnob::BufferedFilmstripKnob(const Rect& bounds, ValueListener* listener,
                                             int tag, int frameCount, int frameHeight,
                                             Bitmap* filmStrip, const Point& backgroundOffset,
                                             Bitmap* backdrop)
    : FilmstripKnob(bounds, listener, tag, frameCount, frameHeight, filmStrip,
                    backgroundOffset),
      backdrop(backdrop)
{
    // The strip's white surround must let the backdrop through.
    seeThrough_ = true;
}

BufferedFilmstripKnob::~BufferedFilmstripKnob() = default;

void BufferedFilmstripKnob::paint(Canvas* canvas)
{
    buffer.paint(canvas, bounds,
                 [this](Canvas* target, const Point& origin) { compose(target, origin); });
    // Records the painted value as drawn, so needsRepaint stays false until the value changes or a
    // new mark.
    markRepaint(false);
}

bool BufferedFilmstripKnob::onDetach(Frame*)
{
    buffer.detach();
    return true;
}

bool BufferedFilmstripKnob::onAttach(Frame*)
{
    buffer.attach(ownerFrame, bounds);
    return true;
}

void BufferedFilmstripKnob::compose(Canvas* target, const Point& origin)
{
    Rect knob(origin.x, origin.y, origin.x + bounds.width(), origin.y + bounds.height());
    // The backdrop is optional; its source point is the knob's own top left.
    if (backdrop)
        backdrop->blit(target, knob, Point(bounds.left, bounds.top));
    // seeThrough_ makes drawBitmap key the frame; a null strip draws nothing.
    drawBitmap(target, background, knob, Point(0, frameOffset()));
}
