/*
 * Draws two curves of per-column pixel offsets over a slice of the background, and turns a
 * left-button drag into two values from 0 to 1. The constructor sizes each curve to one point per
 * pixel column, and setCurve fills them from samples. paint draws the curves through drawnY onto
 * an offscreen canvas, then copies it to the window in one blit. onButtonDown polls the mouse
 * until release, reports each change to the listener, and brackets the drag with begin and end
 * edit calls for the tagged parameters.
 */
#include "controls/WaveformPad.h"

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"
#include "toolkit/OffscreenCanvas.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A NaN fails both comparisons and is returned as it is.
float clampUnit(float v)
{
    if (v > 1.0f)
        return 1.0f;
    if (v < 0.0f)
        return 0.0f;
    return v;
}

}  // namespace

WaveformPad::WaveformPad(const Rect& bounds, ValueListener* listener, int tag,
                         Bitmap* background, int showFlags)
    : Control(bounds, listener, tag, background),
      padX(0.0f),
      padY(0.0f),
      curveColors{ColorWhite, Color(180, 0, 0)},
      backgroundOffset(bounds.left, bounds.top),
      originX(0),
      centerY(bounds.height() / 2),
      pointCount(bounds.width() > 0 ? bounds.width() : 0),
      curves{nullptr, nullptr},
      curveScale(1.0f),
      showFlags(showFlags),
      padWidth(bounds.width()),
      padHeight(bounds.height()),
      xTag(-1),
      yTag(-1)
{
    if (pointCount > 0) {
        curves[0] = new (std::nothrow) float[pointCount];
        curves[1] = new (std::nothrow) float[pointCount];
    }
    // If either array cannot be allocated, both are freed and pointCount drops to 0. The fill loop
    // below, paint and curvePoint then see an empty pad instead of a null array.
    if (!curves[0] || !curves[1]) {
        delete[] curves[0];
        delete[] curves[1];
        curves[0] = curves[1] = nullptr;
        pointCount = 0;
    }
    // Every point starts at half the pad height in pixels (30 for a 60-pixel pad) until setCurve
    // replaces it.
    const float half = static_cast<float>(padHeight) / 2.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < pointCount; ++i)
            curves[c][i] = half;
}

WaveformPad::~WaveformPad()
{
    delete[] curves[0];
    delete[] curves[1];
}

float WaveformPad::curvePoint(int index, int i) const
{
    if (i < 0 || i >= pointCount)
        return 0.0f;
    return curves[index == 0 ? 0 : 1][i];
}

int WaveformPad::drawnY(float offset) const
{
    // Truncation toward zero after adding 0.5: -37.5 is drawn at -37. A
    // scale from a host's Depth out of range (NaN, huge) must not reach a
    // conversion no int can hold: NaN draws on the zero line, the rest no
    // further out than a few pad heights, where it is clipped all the same.
    const float y = offset * curveScale + 0.5f;
    if (std::isnan(y))
        return centerY;
    const float limit = 4.0f * static_cast<float>(padHeight);
    // For offset -29, scale 1 and centerY 30: y is -28.5, truncated to -28, and drawn at row 2.
    // For a 60-pixel pad the limit is ±240.
    return static_cast<int>(std::clamp(y, -limit, limit)) + centerY;
}

void WaveformPad::paint(Canvas* canvas)
{
    // An empty pad draws nothing. The offscreen canvas is pad-sized and placed at the pad's
    // top-left, and if it cannot be allocated this paint is skipped.
    if (!canvas || padWidth <= 0 || padHeight <= 0)
        return;
    OffscreenCanvas* offscreen = new (std::nothrow) OffscreenCanvas(
        ownerFrame, padWidth, padHeight, ColorBlack, Point(bounds.left, bounds.top));
    if (!offscreen)
        return;
    // backgroundOffset starts at the pad's own position, so by default the pad shows the piece of
    // background that lies behind it.
    if (background)
        background->blit(offscreen, Rect(0, 0, padWidth, padHeight), backgroundOffset);

    const bool zeroLine = (showFlags & PadShowZeroLine) != 0;
    // The zero line runs along row centerY in curve 1's colour.
    if (zeroLine) {
        offscreen->setStrokeColor(curveColors[1]);
        offscreen->setPenPosition(Point(originX, centerY));
        offscreen->drawLineTo(Point(pointCount - 1, centerY));
    }
    // Curve 1 first, so that curve 0 lies over it.
    const int order[2] = {1, 0};
    const int flag[2] = {PadShowCurve1, PadShowCurve0};
    for (int n = 0; n < 2; ++n) {
        const int c = order[n];
        if (!(showFlags & flag[n]) || pointCount <= 0)
            continue;
        const float* points = curves[c];
        offscreen->setStrokeColor(curveColors[c]);
        // With the zero line on, each curve starts on centerY and the final lineTo returns to it.
        // The loop reaches points 0 to pointCount - 2, so the last column is drawn only by that
        // closing line.
        offscreen->setPenPosition(Point(originX, zeroLine ? centerY : drawnY(points[0])));
        for (int i = 0; i <= pointCount - 2; ++i)
            offscreen->drawLineTo(Point(originX + i, drawnY(points[i])));
        if (zeroLine)
            offscreen->drawLineTo(Point(pointCount - 1, centerY));
    }

    // The whole picture reaches the window in one blit, and the offscreen canvas is freed within
    // this same paint.
    offscreen->blitTo(canvas, bounds, Point(0, 0));
    delete offscreen;
}

void WaveformPad::onButtonDown(Canvas* canvas, const Point& where)
{
    if (!mouseActive || !canvas)
        return;
    ButtonState state = canvas->readButtonState();
    if (!(state & MouseLeft))
        return;
    // Tells the frame that a gesture starts on each tagged parameter; the endParamEdit calls after
    // the loop close it. A tag of -1 is left out.
    if (ownerFrame) {
        if (xTag >= 0)
            ownerFrame->beginParamEdit(xTag);
        if (yTag >= 0)
            ownerFrame->beginParamEdit(yTag);
    }

    // One pixel of travel moves a value by 1/width or 1/height. On a 200-pixel-wide pad, a
    // 100-pixel drag to the right adds 0.5, or about 0.167 with shift held.
    const float xStep = 1.0f / static_cast<float>(padWidth);
    const float yStep = 1.0f / static_cast<float>(padHeight);
    const Point press = where;
    const float startX = padX;
    // Movement is measured from the press and from the values at that moment, not step by step. A
    // value clamped at an edge therefore returns to the same place when the mouse comes back.
    const float startY = padY;
    float previousX = padX;
    float previousY = padY;
    do {
        Point mouse;
        canvas->readMousePosition(mouse);
        // The factor scales the whole distance from the press, so pressing
        // or releasing shift mid-drag rescales all the movement so far.
        float stepX = xStep;
        float stepY = yStep;
        if (state & KeyShift) {
            stepX *= 0.33333334f;
            stepY *= 0.33333334f;
        }
        if (!(state & KeyAlt))
            padX = clampUnit(startX + static_cast<float>(mouse.x - press.x) * stepX);
        // Screen y grows downward, so moving the mouse up raises padY.
        if (!(state & KeyControl))
            padY = clampUnit(startY - static_cast<float>(mouse.y - press.y) * stepY);
        // The listener hears only real changes; a still mouse or a value held by clamping sends
        // nothing.
        if (padX != previousX || padY != previousY)
            notifyListener(canvas);
        pacedIdle();
        // The state read here sets the modifiers for the next pass and ends the loop once the left
        // button is up. The first pass uses the state read at the press.
        state = canvas->readButtonState();
        previousX = padX;
        previousY = padY;
    } while (state & MouseLeft);

    if (ownerFrame) {
        if (xTag >= 0)
            ownerFrame->endParamEdit(xTag);
        if (yTag >= 0)
            ownerFrame->endParamEdit(yTag);
    }
}

void WaveformPad::setCurveColor(int index, Color color)
{
    // Any index other than 0 means curve 1. The repaint is marked even when the colour is
    // unchanged.
    curveColors[index == 0 ? 0 : 1] = color;
    markRepaint(true);
}

void WaveformPad::setCurve(int index, const float* samples, int count)
{
    float* points = curves[index == 0 ? 0 : 1];
    // For a 60-pixel pad k is 29. A sample of 1 becomes -29, which drawnY at scale 1 puts at row
    // 2; a sample of -1 becomes 29, at row 59.
    const float k = static_cast<float>(bounds.height() / 2 - 1);
    // The curve holds one point per column; samples past the last one have
    // nowhere to go.
    const int filled = !samples ? 0 : (count < pointCount ? count : pointCount);
    for (int i = 0; i < filled; ++i)
        points[i] = -(k * samples[i]);
    if (pointCount > 0)
        points[pointCount - 1] = 0.0f;
    markRepaint(true);
}

void WaveformPad::setCurveScale(float scale)
{
    if (scale == curveScale)
        return;
    curveScale = scale;
    markRepaint(true);
}

void WaveformPad::setEditTags(int x, int y)
{
    // Only stored here; the tags are used at the next press.
    xTag = x;
    yTag = y;
}
