#include "controls/FilmstripKnob.h"

#include "toolkit/Canvas.h"

FilmstripKnob::FilmstripKnob(const Rect& bounds, ValueListener* listener, int tag,
                             int frameCount, int frameHeight, Bitmap* filmStrip,
                             const Point& backgroundOffset)
    : RotaryKnob(bounds, listener, tag, filmStrip, nullptr, backgroundOffset),
      frameCount(frameCount),
      frameHeight(frameHeight)
{
    inset = 0;
}

FilmstripKnob::~FilmstripKnob() = default;

void FilmstripKnob::paint(Canvas* canvas)
{
    drawBitmap(canvas, background, bounds, Point(0, frameOffset()));
    markRepaint(false);
}

int32_t FilmstripKnob::frameOffset() const
{
    // Written as "not above 0" so that a NaN lands here too.
    if (!(value > 0.0f))
        return 0;
    int32_t span = frameHeight * (frameCount - 1);
    // The host keeps values within 0..1, but a value above would otherwise
    // point past the end of the strip.
    if (value >= 1.0f)
        return span;
    int32_t x = static_cast<int32_t>(span * value);
    // Whole frames only; x reaches span only when value rounds up to 1.
    return x < span ? x - x % frameHeight : span;
}
