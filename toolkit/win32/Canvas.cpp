// Canvas on GDI: a device context with a pen, a brush and a font of the
// canvas's own, each put back out of the context before it is deleted.
#include "toolkit/Canvas.h"

#include "toolkit/win32/CanvasState.h"
#include "toolkit/win32/Handles.h"

#include <cstring>
#include <new>

Canvas::Canvas(Frame* owner, NativeSurface* surface, NativeWindow* window)
    : surface_(surface),
      window_(window),
      owner(owner),
      native(new (std::nothrow) NativeCanvasState)
{
    HDC dc = win32::handleOf(surface_);
    if (dc && native) {
        native->savedBrush = static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH));
        native->savedPen = static_cast<HPEN>(GetCurrentObject(dc, OBJ_PEN));
        native->savedFont = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
        SetBkMode(dc, TRANSPARENT);
    }
    RECT r;
    if (window_ && GetWindowRect(win32::handleOf(window_), &r))
        windowOrigin = Point(r.left, r.top);
    if (dc) {
        setStrokeColor(strokeColor);
        setStrokeStyle(strokeStyle);
        setBrushColor(brushColor);
        setTextColor(textColor);
    }
}

Canvas::~Canvas()
{
    if (!native)
        return;
    // Our objects must be out of the device context before they are deleted,
    // or the caller would release a DC that still holds them.
    putBackSelections(win32::handleOf(surface_), native);
    if (native->brush)
        DeleteObject(native->brush);
    if (native->pen)
        DeleteObject(native->pen);
    if (native->font)
        DeleteObject(native->font);
    delete native;
}

void Canvas::setPenPosition(const Point& p)
{
    const Point at = toDevice(p);
    MoveToEx(win32::handleOf(surface_), at.x, at.y, nullptr);
}

void Canvas::drawLineTo(const Point& p)
{
    HDC dc = win32::handleOf(surface_);
    const Point to = toDevice(p);
    const int32_t width = deviceLength(lineWidth);
    if (width <= 1) {
        LineTo(dc, to.x, to.y);
        return;
    }
    // A logical pixel of the line is a square of the pen's device width
    // with its top-left corner on the line, as it is on X11: the system's
    // one-pixel line once for each pixel of the square. A wide pen would
    // centre itself on the line and round its ends.
    POINT from;
    if (!GetCurrentPositionEx(dc, &from))
        return;
    for (int32_t dy = 0; dy < width; ++dy) {
        for (int32_t dx = 0; dx < width; ++dx) {
            MoveToEx(dc, from.x + dx, from.y + dy, nullptr);
            LineTo(dc, to.x + dx, to.y + dy);
        }
    }
    MoveToEx(dc, to.x, to.y, nullptr);
}

void Canvas::applyPen()
{
    if (!native)
        return;
    native->penStyle = strokeStyle == StrokeDotted ? PS_DOT : PS_SOLID;
    LOGPEN lp;
    lp.lopnStyle = static_cast<UINT>(native->penStyle);
    // One pixel wide at every scale: drawLineTo widens the line itself.
    lp.lopnWidth.x = 1;
    lp.lopnWidth.y = 1;
    lp.lopnColor = strokeColor.colorRef();
    HPEN made = CreatePenIndirect(&lp);
    if (!made)
        return;   // the previous pen stays selected and kept
    HDC dc = win32::handleOf(surface_);
    if (dc)
        SelectObject(dc, made);
    if (native->pen)
        DeleteObject(native->pen);
    native->pen = made;
}

void Canvas::applyBrush()
{
    HDC dc = win32::handleOf(surface_);
    if (dc)
        SetBkColor(dc, brushColor.colorRef());
    if (!native)
        return;
    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = brushColor.colorRef();
    lb.lbHatch = 0;
    HBRUSH made = CreateBrushIndirect(&lb);
    if (!made)
        return;
    if (dc)
        SelectObject(dc, made);
    if (native->brush)
        DeleteObject(native->brush);
    native->brush = made;
}

void Canvas::applyTextColor()
{
    HDC dc = win32::handleOf(surface_);
    if (dc)
        SetTextColor(dc, textColor.colorRef());
}

void Canvas::applyFont(FontStyle style)
{
    if (!native)
        return;
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    // A character height, not a cell height.
    lf.lfHeight = -deviceLength(fontSize < 0 ? -fontSize : fontSize);
    lf.lfWeight = (style & StyleBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style & StyleItalic) ? TRUE : FALSE;
    lf.lfUnderline = (style & StyleUnderline) ? TRUE : FALSE;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_STRING_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    // The system's default quality at 100 %, as the editor has always asked
    // for. Above it, one-bit glyphs, as on X11: with the default quality the
    // system smooths the larger sizes (the font's own table says from which
    // size, the user's settings say how), so text at 150 % and above came out
    // grey-edged and unlike the same editor elsewhere.
    lf.lfQuality = scale() == 100 ? DEFAULT_QUALITY : NONANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    if (fontId == FontSymbol13)
        lf.lfPitchAndFamily = FF_DECORATIVE | VARIABLE_PITCH;
    if (fontId == FontBold12)
        lf.lfWeight = FW_BOLD;
    std::strncpy(lf.lfFaceName, kFontTable[fontId].face, LF_FACESIZE - 1);

    HFONT made = CreateFontIndirectA(&lf);
    if (!made)
        return;
    HDC dc = win32::handleOf(surface_);
    if (dc)
        SelectObject(dc, made);
    if (native->font)
        DeleteObject(native->font);
    native->font = made;
}

void Canvas::fillArea(const Rect& r)
{
    HDC dc = win32::handleOf(surface_);
    if (!dc || !native || !native->brush)
        return;
    // Inside the outline, whose lines are a pen's width wide at the scale.
    const Rect d = toDevice(r);
    const int32_t pen = deviceLength(lineWidth);
    RECT inside = {d.left + pen, d.top + pen, d.right, d.bottom};
    HGDIOBJ previous = SelectObject(dc, GetStockObject(NULL_PEN));
    FillRect(dc, &inside, native->brush);
    if (previous)
        SelectObject(dc, previous);
}

void Canvas::drawText(const char* text, const Rect& r, bool opaque, TextAlign align)
{
    HDC dc = win32::handleOf(surface_);
    if (!dc || !text)
        return;
    SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
    const Rect d = toDevice(r);
    RECT box = {d.left, d.top, d.right, d.bottom};
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (align == AlignCenter) {
        flags |= DT_CENTER;
    } else if (align == AlignRight) {
        flags |= DT_RIGHT;
    } else {
        box.left = toDevice(Point(r.left + 1, r.top)).x;
        flags |= DT_LEFT;
    }
    DrawTextA(dc, text, static_cast<int>(std::strlen(text)), &box, flags);
    SetBkMode(dc, TRANSPARENT);
}

HDC win32::deviceContextOf(const Canvas* canvas)
{
    return canvas ? handleOf(canvas->surface()) : nullptr;
}
