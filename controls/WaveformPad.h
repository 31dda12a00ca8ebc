// WaveformPad: two sampled curves and a zero line over a piece of the
// background, and a two-axis drag surface whose horizontal and vertical
// values run from 0 to 1. Draws no marker for its values.
#pragma once

#include "controls/Control.h"

// What the pad draws.
constexpr int PadShowCurve0 = 1;
constexpr int PadShowCurve1 = 2;
constexpr int PadShowZeroLine = 4;   // also starts and ends both curves on it

// UI thread only. Created with one reference, which Frame::addChild takes
// over. Owns its two curve arrays. The inherited value is not used.
class WaveformPad : public Control {
public:
    WaveformPad(const Rect& bounds, ValueListener* listener, int tag, Bitmap* background,
                int showFlags);
    ~WaveformPad() override;   // frees the curves

    // Widget
    // Leaves the repaint mark to refresh.
    void paint(Canvas* canvas) override;
    // Follows the drag until the button is released. Shift makes it three
    // times finer, alt holds the horizontal value, control the vertical one.
    void onButtonDown(Canvas* canvas, const Point& where) override;

    virtual void setCurveColor(int index, Color color);   // index 0, else curve 1
    // Samples from -1 to 1 span the pad's height less a pixel above and below
    // the zero line, positive upward. The last point is always 0; samples
    // beyond the pad's points are left out.
    virtual void setCurve(int index, const float* samples, int count);
    virtual void setCurveScale(float scale);   // marks only when it changes
    // Parameters announced at the start and end of a drag; -1 for none.
    virtual void setEditTags(int x, int y);
    int getEditTagX() const { return xTag; }
    int getEditTagY() const { return yTag; }

    // No repaint mark: the pad draws no marker for its values.
    void setPadX(float x) { padX = x; }
    void setPadY(float y) { padY = y; }

    int getPointCount() const { return pointCount; }
    int getCenterY() const { return centerY; }
    float getCurveScale() const { return curveScale; }
    Color getCurveColor(int index) const { return curveColors[index == 0 ? 0 : 1]; }
    // Point `i` of curve `index`; 0 outside the curve.
    float curvePoint(int index, int i) const;
    // The pad-local row at which a point of `offset` pixels is drawn.
    int drawnY(float offset) const;

    float padX;   // 0 to 1, read directly
    float padY;   // 0 to 1, growing upward, read directly

protected:
    Color curveColors[2];     // colour 1 also draws the zero line
    Point backgroundOffset;   // where in the background the pad's backdrop starts
    int originX;
    int centerY;
    int pointCount;           // one point per pixel column
    float* curves[2];         // owned; pointCount floats each
    float curveScale;
    int showFlags;
    int padWidth;
    int padHeight;
    int xTag;
    int yTag;
};
