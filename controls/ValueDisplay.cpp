/*
 * Shows a value as one line of text. paint makes the line with the formatter that takes data, else
 * the plain formatter, else a two-decimal default, and hands it to paintText. Subclasses also call
 * paintText with texts and pictures of their own. paintText lays down the bitmap or a filled,
 * outlined box, then the bevel, then the shadow and the text, each steered by style bits. The
 * setters store the look and mark a repaint only when something drawn changed.
 */
#include "controls/ValueDisplay.h"

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"

#include <cstdio>

// The listener is null and the tag is 0, so the display only shows values and reports nothing.
ValueDisplay::ValueDisplay(const Rect& bounds, Bitmap* background, int style)
    : Control(bounds, nullptr, 0, background),
      valueFormatter(nullptr),
      valueFormatterWithData(nullptr),
      textParser(nullptr),
      userData(nullptr),
      alignment(AlignCenter),
      style(style),
      fontId(FontArial12),
      fontStyle(0),
      fontColor(ColorWhite),
      backColor(ColorBlack),
      frameColor(ColorBlack),
      shadowColor(ColorRed),
      backOffset(0, 0),
      textSeeThrough(true)
{
    // A display that never draws must not hold up the idle repaint waiting
    // for its first paint.
    if (style & DisplayNoDraw)
        Control::markRepaint(false);
}

ValueDisplay::~ValueDisplay() = default;

void ValueDisplay::paint(Canvas* canvas)
{
    // Formatters write straight into this buffer. text[0] is cleared first, so a formatter that
    // writes nothing shows an empty line.
    char text[256];
    if (valueFormatterWithData) {
        text[0] = 0;
        valueFormatterWithData(value, text, userData);
    } else if (valueFormatter) {
        text[0] = 0;
        valueFormatter(value, text);
    } else {
        // Without a formatter, 0.5 shows as "0.50" and 7 as "7.00".
        std::snprintf(text, sizeof text, "%2.2f", value);
    }
    paintText(canvas, text, nullptr);
}

void ValueDisplay::setFontId(FontId id)
{
    if (id == fontId)
        return;
    fontId = id;
    markRepaint(true);
}

void ValueDisplay::setFontColor(Color color)
{
    bool changed = !color.sameRgb(fontColor);
    fontColor = color;
    if (changed)
        markRepaint(true);
}

void ValueDisplay::setBackColor(Color color)
{
    bool changed = !color.sameRgb(backColor);
    backColor = color;
    if (changed)
        markRepaint(true);
}

void ValueDisplay::setFrameColor(Color color)
{
    bool changed = !color.sameRgb(frameColor);
    frameColor = color;
    if (changed)
        markRepaint(true);
}

void ValueDisplay::setShadowColor(Color color)
{
    bool changed = !color.sameRgb(shadowColor);
    shadowColor = color;
    if (changed)
        markRepaint(true);
}

void ValueDisplay::setAlignment(TextAlign align)
{
    if (align == alignment)
        return;
    alignment = align;
    markRepaint(true);
}

// Neither the offset nor the see-through flag set below marks a repaint; each shows at the next
// paint that something else causes.
void ValueDisplay::setBackOffset(const Point& offset) { backOffset = offset; }

void ValueDisplay::setValueFormatterWithData(ValueFormatterWithData formatter, void* data)
{
    valueFormatterWithData = formatter;
    userData = data;
}

void ValueDisplay::setValueFormatter(ValueFormatter formatter) { valueFormatter = formatter; }

void ValueDisplay::setTextParser(TextParser parser) { textParser = parser; }

// Any difference marks a repaint. Unlike the constructor, a style that gains DisplayNoDraw here
// leaves the mark set until paintText clears it.
void ValueDisplay::setStyle(int newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    markRepaint(true);
}

void ValueDisplay::setFontStyle(FontStyle newStyle)
{
    if (newStyle == fontStyle)
        return;
    fontStyle = newStyle;
    markRepaint(true);
}

void ValueDisplay::setTextSeeThrough(bool on) { textSeeThrough = on; }

void ValueDisplay::paintText(Canvas* canvas, const char* text, Bitmap* picture)
{
    markRepaint(false);
    // A null canvas is treated like DisplayNoDraw: nothing is drawn, but the mark is already
    // cleared.
    if ((style & DisplayNoDraw) || !canvas)
        return;

    const bool bevelled = (style & (DisplayBevelBackTopLeft | DisplayBevelFrameTopLeft)) != 0;
    // A picture from the caller replaces the display's own bitmap for this paint only. Either one
    // is drawn starting at backOffset within the bitmap.
    Bitmap* shown = picture ? picture : background;
    if (shown) {
        drawBitmap(canvas, shown, bounds, backOffset);
    } else if (!seeThrough()) {
        canvas->setBrushColor(backColor);
        canvas->fillArea(bounds);
        // The bevel takes the place of the outline.
        if (!bevelled) {
            canvas->setStrokeColor(frameColor);
            canvas->outlineRect(bounds);
        }
    }

    if (bevelled) {
        // With DisplayBevelBackTopLeft the top and left edges take backColor and the bottom and
        // right take frameColor. With only DisplayBevelFrameTopLeft the two colours swap.
        const bool backTopLeft = (style & DisplayBevelBackTopLeft) != 0;
        // LineTo leaves out its end pixel: the top edge runs to right + 1 so
        // that the corner pixel at `right` is drawn, and the right edge then
        // starts one row lower so that it does not paint over that corner.
        canvas->setStrokeColor(backTopLeft ? backColor : frameColor);
        canvas->setPenPosition(Point(bounds.left, bounds.bottom));
        canvas->drawLineTo(Point(bounds.left, bounds.top));
        canvas->drawLineTo(Point(bounds.right + 1, bounds.top));
        canvas->setStrokeColor(backTopLeft ? frameColor : backColor);
        canvas->setPenPosition(Point(bounds.right, bounds.top + 1));
        canvas->drawLineTo(Point(bounds.right, bounds.bottom));
        canvas->drawLineTo(Point(bounds.left, bounds.bottom));
    }

    // DisplayNoText keeps the background and bevel but skips the font, shadow and text.
    if (style & DisplayNoText)
        return;
    // A null text is drawn as an empty one rather than skipped.
    if (!text)
        text = "";
    canvas->selectFont(fontId, 0, fontStyle);
    const bool opaque = !textSeeThrough;
    // The shadow is the same text one pixel right and one pixel down in shadowColor. It is drawn
    // first, so the main text lies over it.
    if (style & DisplayShadow) {
        Rect shadow(bounds.left + 1, bounds.top + 1, bounds.right + 1, bounds.bottom + 1);
        canvas->setTextColor(shadowColor);
        canvas->drawText(text, shadow, opaque, alignment);
    }
    canvas->setTextColor(fontColor);
    canvas->drawText(text, bounds, opaque, alignment);
}
