#include "toolkit/Canvas.h"

#include <cstring>

Canvas::Canvas(Frame* owner, HDC dc, HWND window)
    : dc(dc),
      window(window),
      owner(owner),
      fontSize(0),
      fontId(FontBold12),
      textColor(ColorWhite),
      lineWidth(1),
      strokeColor(ColorWhite),
      brushColor(ColorBlack),
      strokeStyle(StrokeSolid),
      brush(nullptr),
      pen(nullptr),
      font(nullptr),
      savedBrush(nullptr),
      savedPen(nullptr),
      savedFont(nullptr),
      penStyle(PS_SOLID)
{
    if (dc) {
        savedBrush = static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH));
        savedPen = static_cast<HPEN>(GetCurrentObject(dc, OBJ_PEN));
        savedFont = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
        SetBkMode(dc, TRANSPARENT);
    }
    RECT r;
    if (window && GetWindowRect(window, &r))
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
    // Our objects must be out of the device context before they are deleted,
    // or the caller would release a DC that still holds them.
    putBackSelections();
    if (brush)
        DeleteObject(brush);
    if (pen)
        DeleteObject(pen);
    if (font)
        DeleteObject(font);
}

void Canvas::putBackSelections()
{
    if (!dc)
        return;
    if (savedBrush)
        SelectObject(dc, savedBrush);
    if (savedPen)
        SelectObject(dc, savedPen);
    if (savedFont)
        SelectObject(dc, savedFont);
    savedBrush = nullptr;
    savedPen = nullptr;
    savedFont = nullptr;
}

void Canvas::setPenPosition(const Point& p)
{
    MoveToEx(dc, p.x + offset.x, p.y + offset.y, nullptr);
}

void Canvas::drawLineTo(const Point& p) { LineTo(dc, p.x + offset.x, p.y + offset.y); }

void Canvas::setStrokeStyle(StrokeStyle style)
{
    strokeStyle = style;
    penStyle = style == StrokeDotted ? PS_DOT : PS_SOLID;
    remakePen();
}

void Canvas::setStrokeColor(Color color)
{
    strokeColor = color;
    remakePen();
}

void Canvas::remakePen()
{
    LOGPEN lp;
    lp.lopnStyle = static_cast<UINT>(penStyle);
    lp.lopnWidth.x = lineWidth;
    lp.lopnWidth.y = lineWidth;
    lp.lopnColor = strokeColor.colorRef();
    HPEN made = CreatePenIndirect(&lp);
    if (!made)
        return;   // the previous pen stays selected and kept
    if (dc)
        SelectObject(dc, made);
    if (pen)
        DeleteObject(pen);
    pen = made;
}

void Canvas::setBrushColor(Color color)
{
    brushColor = color;
    if (dc)
        SetBkColor(dc, color.colorRef());
    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = color.colorRef();
    lb.lbHatch = 0;
    HBRUSH made = CreateBrushIndirect(&lb);
    if (!made)
        return;
    if (dc)
        SelectObject(dc, made);
    if (brush)
        DeleteObject(brush);
    brush = made;
}

void Canvas::setTextColor(Color color)
{
    textColor = color;
    if (dc)
        SetTextColor(dc, color.colorRef());
}

void Canvas::selectFont(FontId id, int32_t size, FontStyle style)
{
    if (id < 0 || id >= kFontCount)
        id = FontBold12;
    fontId = id;
    if (size == 0)
        size = kFontTable[id].size;
    fontSize = size;

    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = -fontSize;   // a character height, not a cell height
    lf.lfWeight = (style & StyleBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style & StyleItalic) ? TRUE : FALSE;
    lf.lfUnderline = (style & StyleUnderline) ? TRUE : FALSE;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_STRING_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    if (id == FontSymbol13)
        lf.lfPitchAndFamily = FF_DECORATIVE | VARIABLE_PITCH;
    if (id == FontBold12)
        lf.lfWeight = FW_BOLD;
    std::strncpy(lf.lfFaceName, kFontTable[id].face, LF_FACESIZE - 1);

    HFONT made = CreateFontIndirectA(&lf);
    if (!made)
        return;
    if (dc)
        SelectObject(dc, made);
    if (font)
        DeleteObject(font);
    font = made;
}

void Canvas::outlineRect(const Rect& r)
{
    // Each LineTo leaves out its end pixel, which the next segment starts on,
    // so the four corners are drawn once each.
    const int l = r.left + offset.x, t = r.top + offset.y;
    const int rt = r.right + offset.x, b = r.bottom + offset.y;
    MoveToEx(dc, l, t, nullptr);
    LineTo(dc, rt, t);
    LineTo(dc, rt, b);
    LineTo(dc, l, b);
    LineTo(dc, l, t);
}

void Canvas::fillArea(const Rect& r)
{
    if (!dc || !brush)
        return;
    RECT inside = {r.left + 1 + offset.x, r.top + 1 + offset.y, r.right + offset.x,
                   r.bottom + offset.y};
    HGDIOBJ previous = SelectObject(dc, GetStockObject(NULL_PEN));
    FillRect(dc, &inside, brush);
    if (previous)
        SelectObject(dc, previous);
}

void Canvas::drawText(const char* text, const Rect& r, bool opaque, TextAlign align)
{
    if (!dc || !text)
        return;
    SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
    RECT box = {r.left + offset.x, r.top + offset.y, r.right + offset.x, r.bottom + offset.y};
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (align == AlignCenter) {
        flags |= DT_CENTER;
    } else if (align == AlignRight) {
        flags |= DT_RIGHT;
    } else {
        box.left += 1;
        flags |= DT_LEFT;
    }
    DrawTextA(dc, text, static_cast<int>(std::strlen(text)), &box, flags);
    SetBkMode(dc, TRANSPARENT);
}

ButtonState Canvas::readButtonState()
{
    struct KeyBit {
        int key;
        ButtonState bit;
    };
    static const KeyBit kKeys[] = {
        {VK_LBUTTON, MouseLeft}, {VK_MBUTTON, MouseMiddle}, {VK_RBUTTON, MouseRight},
        {VK_SHIFT, KeyShift},    {VK_CONTROL, KeyControl},  {VK_MENU, KeyAlt},
    };
    ButtonState state = 0;
    for (const KeyBit& k : kKeys) {
        if (GetAsyncKeyState(k.key) & 0x8000)
            state |= k.bit;
    }
    return state;
}

void Canvas::readMousePosition(Point& out)
{
    POINT p = {0, 0};
    GetCursorPos(&p);
    out = Point(p.x - windowOrigin.x, p.y - windowOrigin.y);
}
