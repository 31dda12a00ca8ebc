// Canvas: a short-lived drawing context around a device context. Made where a
// piece of drawing starts (a paint message, a press, an idle repaint) and
// deleted when it ends; puts back what it selected and deletes what it made.
#pragma once

#include "toolkit/Geometry.h"

#include <windows.h>

class Frame;

// UI thread only. Never releases or deletes the device context it is given.
class Canvas {
public:
    Canvas(Frame* owner, HDC dc, HWND window);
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
    void readMousePosition(Point& out);       // relative to windowOrigin

    HDC deviceContext() const { return dc; }
    HWND windowHandle() const { return window; }
    Frame* ownerFrame() const { return owner; }

    Point windowOrigin;   // screen position of the window's top-left corner
    Point offset;         // added to every coordinate a drawing operation gets

protected:
    void remakePen();
    // Selects back what the device context held when the canvas was made.
    void putBackSelections();

    HDC dc;
    HWND window;   // an OffscreenCanvas keeps its memory bitmap here
    Frame* owner;  // borrowed
    int32_t fontSize;
    FontId fontId;
    Color textColor;
    int32_t lineWidth;
    Color strokeColor;
    Color brushColor;
    StrokeStyle strokeStyle;
    HBRUSH brush;   // owned: made by this canvas, selected in dc
    HPEN pen;       // owned
    HFONT font;     // owned
    HBRUSH savedBrush;   // what dc had selected when the canvas was made
    HPEN savedPen;
    HFONT savedFont;
    int penStyle;
};
