// The X11 canvas: cairo on the window's or a memory surface, with
// anti-aliasing off and the GDI pixel rules of GdiRaster, so that lines,
// fills and text land where the Windows build puts them.
#include "toolkit/Canvas.h"

#include "toolkit/x11/GdiFont.h"
#include "toolkit/x11/GdiRaster.h"
#include "toolkit/x11/Native.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

void setSource(cairo_t* cr, const Color& c)
{
    cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

}  // namespace

Canvas::Canvas(Frame* owner, NativeSurface* surface, NativeWindow* window)
    : surface_(surface),
      window_(window),
      owner(owner),
      native(new (std::nothrow) NativeCanvasState)
{
    if (window)
        platform::windowOrigin(window, windowOrigin);
    if (native && surface && surface->cairo) {
        native->cr = cairo_create(surface->cairo);
        if (cairo_status(native->cr) != CAIRO_STATUS_SUCCESS) {
            cairo_destroy(native->cr);
            native->cr = nullptr;
        } else {
            cairo_set_antialias(native->cr, CAIRO_ANTIALIAS_NONE);
        }
        native->opaqueBackground = surface->memory;
    }
}

Canvas::~Canvas()
{
    if (native && native->cr)
        cairo_destroy(native->cr);
    delete native;
}

// The drawing functions read the fields when they draw, so there are no
// objects to remake; only the font is looked up when it changes.
void Canvas::applyPen() {}

void Canvas::applyBrush() {}

void Canvas::applyTextColor() {}

void Canvas::applyFont(FontStyle style)
{
    if (!native)
        return;
    const bool bold = (style & StyleBold) || fontId == FontBold12;
    GdiFont* made = GdiFont::find(kFontTable[fontId].face,
                                  deviceLength(fontSize < 0 ? -fontSize : fontSize), bold,
                                  (style & StyleItalic) != 0);
    // A face that cannot be had keeps the previous one, as a failed font
    // creation does on Windows.
    if (made) {
        native->font = made;
        native->underline = (style & StyleUnderline) != 0;
    }
}

void Canvas::setPenPosition(const Point& p)
{
    if (native)
        native->pen = toDevice(p);
}

void Canvas::drawLineTo(const Point& p)
{
    if (!native)
        return;
    const Point from = native->pen;
    const Point to = toDevice(p);
    native->pen = to;
    cairo_t* cr = native->cr;
    if (!cr)
        return;
    std::vector<gdi::Pixel> pixels;
    gdi::linePixels(from.x, from.y, to.x, to.y, pixels);
    if (pixels.empty())
        return;
    const bool dotted = strokeStyle == StrokeDotted;
    // A logical pixel of the line is a square of the pen's device width with
    // its top-left corner on the line, as a logical pixel v covers device
    // pixels D(v) onward; the dots stretch with it.
    const int32_t width = deviceLength(lineWidth) > 0 ? deviceLength(lineWidth) : 1;
    // The dotted pen's gaps take the background colour where the background
    // mode is opaque; the solid pen has none.
    for (int pass = 0; pass < (dotted && native->opaqueBackground ? 2 : 1); ++pass) {
        const bool inked = pass == 0;
        // Squares in a row or a column go as one rectangle: the same pixels,
        // and far fewer overlapping shapes for cairo to resolve, which at
        // large scales cost more than the rest of a repaint.
        bool open = false;
        gdi::Pixel first{0, 0}, last{0, 0}, step{0, 0};
        const auto flush = [&] {
            if (open)
                cairo_rectangle(cr, std::min(first.x, last.x), std::min(first.y, last.y),
                                std::abs(last.x - first.x) + width,
                                std::abs(last.y - first.y) + width);
            open = false;
        };
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (dotted && gdi::dotInked(static_cast<int32_t>(i) / width) != inked) {
                flush();
                continue;
            }
            const gdi::Pixel p = pixels[i];
            const gdi::Pixel next{p.x - last.x, p.y - last.y};
            const bool straight = std::abs(next.x) + std::abs(next.y) == 1;
            if (open && straight && (first == last || next == step)) {
                step = next;
                last = p;
                continue;
            }
            flush();
            first = last = p;
            open = true;
        }
        flush();
        setSource(cr, inked ? strokeColor : brushColor);
        cairo_fill(cr);
    }
}

void Canvas::fillArea(const Rect& r)
{
    if (!native || !native->cr)
        return;
    // Inside the outline, whose lines are a pen's width wide at the scale.
    const Rect d = toDevice(r);
    const int32_t pen = deviceLength(lineWidth);
    const int32_t left = d.left + pen, top = d.top + pen;
    const int32_t right = d.right, bottom = d.bottom;
    if (right <= left || bottom <= top)
        return;
    cairo_t* cr = native->cr;
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    setSource(cr, brushColor);
    cairo_fill(cr);
}

void Canvas::drawText(const char* text, const Rect& r, bool opaque, TextAlign align)
{
    if (!native || !native->cr || !text)
        return;
    GdiFont* font = native->font;
    // Before any selectFont the text takes the table's first face, standing in
    // for whatever font the surface had.
    if (!font)
        font = GdiFont::find(kFontTable[FontBold12].face, kFontTable[FontBold12].size, true, false);
    native->opaqueBackground = false;
    if (!font)
        return;

    const Rect d = toDevice(r);
    int32_t left = d.left;
    const int32_t top = d.top, right = d.right, bottom = d.bottom;
    int32_t alignCode = 0;
    if (align == AlignCenter)
        alignCode = 1;
    else if (align == AlignRight)
        alignCode = 2;
    else
        left = toDevice(Point(r.left + 1, r.top)).x;

    const size_t length = std::strlen(text);
    const int32_t width = font->width(text, length);
    int32_t x = 0, y = 0;
    gdi::textOrigin(left, top, right, bottom, width, font->height(), alignCode, x, y);

    cairo_t* cr = native->cr;
    cairo_save(cr);
    // The text is clipped to its rectangle, as the system's text drawing
    // clips it without its no-clip flag.
    if (right <= left || bottom <= top) {
        cairo_restore(cr);
        return;
    }
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_clip(cr);
    if (opaque && width > 0) {
        cairo_rectangle(cr, x, y, width, font->height());
        setSource(cr, brushColor);
        cairo_fill(cr);
    }
    setSource(cr, textColor);
    font->draw(cr, text, length, x, y + font->ascent());
    if (native->underline && width > 0) {
        const int32_t line = deviceLength(1);
        cairo_rectangle(cr, x, y + font->ascent() + line, width, line);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}
