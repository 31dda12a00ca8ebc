#include "controls/BufferedFilmstripKnob.h"

#include "toolkit/Bitmap.h"
#include "toolkit/OffscreenCanvas.h"

BufferedFilmstripKnob::BufferedFilmstripKnob(const Rect& bounds, ValueListener* listener,
                                             int tag, int frameCount, int frameHeight,
                                             Bitmap* filmStrip, const Point& backgroundOffset,
                                             Bitmap* backdrop)
    : FilmstripKnob(bounds, listener, tag, frameCount, frameHeight, filmStrip,
                    backgroundOffset),
      backdrop(backdrop),
      offscreen(nullptr)
{
    // The strip's white surround must let the backdrop through.
    seeThrough_ = true;
}

BufferedFilmstripKnob::~BufferedFilmstripKnob()
{
    // The frame detaches before it releases; this covers a knob dropped
    // while still attached.
    delete offscreen;
}

void BufferedFilmstripKnob::paint(Canvas* canvas)
{
    if (offscreen) {
        compose(offscreen, Point(0, 0));
        offscreen->blitTo(canvas, bounds, Point(0, 0));
    } else {
        // Not attached, so no buffer: the same picture straight onto the
        // target, which can flicker but shows the right frame.
        compose(canvas, Point(bounds.left, bounds.top));
    }
    markRepaint(false);
}

bool BufferedFilmstripKnob::onDetach(Frame*)
{
    delete offscreen;
    offscreen = nullptr;
    return true;
}

bool BufferedFilmstripKnob::onAttach(Frame*)
{
    delete offscreen;
    offscreen = new OffscreenCanvas(ownerFrame, bounds.width(), bounds.height(), ColorBlack);
    return true;
}

void BufferedFilmstripKnob::compose(Canvas* target, const Point& origin)
{
    Rect knob(origin.x, origin.y, origin.x + bounds.width(), origin.y + bounds.height());
    if (backdrop)
        backdrop->blit(target, knob, Point(bounds.left, bounds.top));
    drawBitmap(target, background, knob, Point(0, frameOffset()));
}
