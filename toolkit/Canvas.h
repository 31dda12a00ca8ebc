// Canvas: a short-lived drawing context around a platform drawing surface.
// Made where a piece of drawing starts (a paint message, a press, an idle
// repaint) and deleted when it ends; puts back what it selected and deletes
// what it made.
#pragma once

#include "toolkit/Geometry.h"
#include "toolkit/Platform.h"

class Frame;

// UI thread only. Never gives back or deletes the surface it is given. The
// setters, the outline and the pointer are the same everywhere (Canvas.cpp);
// construction, the apply functions and the drawing are the platform's
// (toolkit/<platform>/Canvas.cpp). Nothing draws on a canvas without a surface.
class Canvas {
public:
    // `surface` and `window` may be null. With a window, windowOrigin is its
    // screen position; with a surface, the settings below are applied to it.
    Canvas(Frame* owner, NativeSurface* surface, NativeWindow* window);
    virtual ~Canvas();

    void setPenPosition(const Point& p);
    void drawLineTo(const Point& p);   // the end pixel itself is not drawn
    void setStrokeStyle(StrokeStyle style);
    void setStrokeColor(Color color);
    void setBrushColor(Color color);
    void setTextColor(Color color);
    void selectFont(FontId id, int32_t size = 0, FontStyle style = 0);
    void outlineRect(const Rect& r);
    void fillArea(const Rect& r);   // exactly the inside of outlineRect(r)
    void drawText(const char* text, const Rect& r, bool opaque = false,
                  TextAlign align = AlignCenter);

    ButtonState readButtonState();            // the keys as they are now
    // Relative to windowOrigin, in logical pixels.
    void readMousePosition(Point& out);

    // The owner frame's scale when the canvas was made (100 without one).
    // Callers draw in logical pixels; the drawing functions and the blits
    // map every coordinate, offset included, through Scale.h's rule.
    int32_t scale() const { return scale_; }
    Point toDevice(const Point& p) const;
    Rect toDevice(const Rect& r) const;   // edge by edge
    // A width or a size that is not a coordinate: a line's, a font's.
    int32_t deviceLength(int32_t logical) const;

    NativeSurface* surface() const { return surface_; }
    NativeWindow* window() const { return window_; }
    Frame* ownerFrame() const { return owner; }

    Point windowOrigin;   // screen position of the window's top-left corner
    Point offset;         // added to every coordinate a drawing operation gets

protected:
    static int32_t scaleOf(const Frame* frame);

    // The platform's: bring its drawing objects in line with the fields.
    void applyPen();                     // strokeColor, strokeStyle, lineWidth
    void applyBrush();                   // brushColor, also behind opaque text
    void applyTextColor();               // textColor
    void applyFont(FontStyle style);     // fontId and fontSize, already valid

    NativeSurface* surface_;   // borrowed; an OffscreenCanvas owns its own
    NativeWindow* window_;     // borrowed; null in an OffscreenCanvas
    Frame* owner;              // borrowed
    int32_t scale_ = scaleOf(owner);
    // The logical point of the window that this surface's top-left corner
    // stands for: (0, 0) but for an off-screen canvas composing part of the
    // window. Mapping v as D(v + place) - D(place) puts each pixel exactly
    // where drawing straight into the window would.
    Point place;
    // What a fresh canvas draws with, on every platform.
    int32_t fontSize = 0;
    FontId fontId = FontBold12;
    Color textColor = ColorWhite;
    int32_t lineWidth = 1;
    Color strokeColor = ColorWhite;
    Color brushColor = ColorBlack;
    StrokeStyle strokeStyle = StrokeSolid;
    NativeCanvasState* native;   // owned: the platform's objects made and saved
                                 // for this surface; null when memory ran out
};
