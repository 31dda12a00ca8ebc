// BufferedFilmstripKnob: a film-strip knob that composes the backdrop under it and
// the current strip frame off screen, so a drag never shows a half-drawn knob.
#pragma once

#include "controls/FilmstripKnob.h"
#include "controls/PaintBuffer.h"

// UI thread only. Created with one reference, which Frame::addChild takes over.
class BufferedFilmstripKnob : public FilmstripKnob {
public:
    BufferedFilmstripKnob(const Rect& bounds, ValueListener* listener, int tag,
                          int frameCount, int frameHeight, Bitmap* filmStrip,
                          const Point& backgroundOffset, Bitmap* backdrop);
    ~BufferedFilmstripKnob() override;

    // Widget
    void paint(Canvas* canvas) override;
    bool onDetach(Frame* frame) override;   // deletes the off-screen canvas
    bool onAttach(Frame* frame) override;   // makes it

    Bitmap* getBackdrop() const { return backdrop.get(); }
    OffscreenCanvas* getOffscreen() const { return buffer.canvas(); }

private:
    // Backdrop piece, then the strip frame keyed over it, with the knob's top
    // left at `origin` of `target`.
    void compose(Canvas* target, const Point& origin);

    Ref<Bitmap> backdrop;
    PaintBuffer buffer;
};
