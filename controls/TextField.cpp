#include "controls/TextField.h"

#include "controls/ValueListener.h"
#include "host/ModuleInstance.h"
#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"

#include <cstdint>
#include <cstring>

namespace {

// The procedure the edit window had before editWindowProc replaced it. Every
// edit window is of the class "EDIT", and only one exists at a time.
WNDPROC previousEditProc = nullptr;

// Copies at most 255 characters and always terminates.
void copyText(char* to, const char* from)
{
    std::strncpy(to, from, 255);
    to[255] = 0;
}

}  // namespace

TextField::TextField(const Rect& bounds, ValueListener* listener, int tag, const char* text,
                     Bitmap* background, int style)
    : ValueDisplay(bounds, background, style),
      editBrush(nullptr),
      editWindow(nullptr),
      editFont(nullptr),
      lastClickTick(-1),
      doubleClickTime(250),
      textFormatter(nullptr),
      textFormatterWithData(nullptr)
{
    this->listener = listener;
    this->tag = tag;
    this->text[0] = 0;
    if (text)
        copyText(this->text, text);
    UINT systemTime = GetDoubleClickTime();
    if (systemTime > 250)
        doubleClickTime = systemTime > INT32_MAX ? INT32_MAX : static_cast<int32_t>(systemTime);
}

TextField::~TextField()
{
    // The frame ends a running edit before it releases its children; this
    // only covers a field destroyed some other way. The listener is not told,
    // and the dying window must not find the field through its user data.
    if (editWindow)
        SetWindowLongPtrA(editWindow, GWLP_USERDATA, 0);
    destroyEditWindow();
    editWindow = nullptr;
    if (editBrush) {
        DeleteObject(editBrush);
        editBrush = nullptr;
    }
}

void TextField::paint(Canvas* canvas)
{
    char shown[256];
    if (textFormatterWithData) {
        shown[0] = 0;
        textFormatterWithData(text, shown, userData);
    } else if (textFormatter) {
        shown[0] = 0;
        textFormatter(text, shown);
    } else {
        std::strcpy(shown, text);
    }
    paintText(canvas, shown, nullptr);
}

void TextField::onButtonDown(Canvas* canvas, const Point&)
{
    if (!acceptsMouse() || !canvas || !ownerFrame)
        return;
    if (!(canvas->readButtonState() & MouseLeft))
        return;
    if (ownerFrame->getFocusChild() == this)
        return;
    if ((style & EditOnDoubleClick) && !isSecondClick())
        return;
    ownerFrame->setFocusChild(this);
    focusGained(canvas);
}

bool TextField::isSecondClick()
{
    const int32_t now = ownerFrame ? static_cast<int32_t>(ownerFrame->ticks()) : 0;
    // Widened so that a tick count near the top of the range cannot overflow.
    if (lastClickTick > 0 &&
        static_cast<int64_t>(now) < static_cast<int64_t>(lastClickTick) + doubleClickTime) {
        lastClickTick = 0;   // the next click starts a new pair
        return true;
    }
    lastClickTick = now;
    return false;
}

void TextField::focusGained(Canvas* canvas)
{
    if (!ownerFrame || !ownerFrame->window())
        return;

    DWORD windowStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (alignment == AlignCenter)
        windowStyle |= ES_CENTER;
    else if (alignment == AlignRight)
        windowStyle |= ES_RIGHT;

    int x = bounds.left;
    int y = bounds.top;
    if (canvas) {
        x += canvas->offset.x;
        y += canvas->offset.y;
    }
    // One more than the width and height: the window also covers the right
    // column and the bottom row, which belong to the field in hit tests.
    editWindow = CreateWindowExA(0, "EDIT", text, windowStyle, x, y, bounds.width() + 1,
                                 bounds.height() + 1, ownerFrame->window(), nullptr,
                                 moduleInstance, nullptr);
    if (!editWindow)
        return;

    const FontId id = (fontId < 0 || fontId >= kFontCount) ? FontBold12 : fontId;
    LOGFONTA font = {};
    font.lfHeight = -kFontTable[id].size;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = ANSI_CHARSET;
    font.lfOutPrecision = OUT_STRING_PRECIS;
    font.lfClipPrecision = CLIP_STROKE_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strncpy(font.lfFaceName, kFontTable[id].face, LF_FACESIZE - 1);
    editFont = CreateFontIndirectA(&font);
    editBrush = nullptr;

    SetWindowLongPtrA(editWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SendMessageA(editWindow, WM_SETFONT, reinterpret_cast<WPARAM>(editFont), TRUE);
    SendMessageA(editWindow, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    SendMessageA(editWindow, EM_SETSEL, 0, -1);
    SetFocus(editWindow);
    previousEditProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        editWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TextField::editWindowProc)));
}

LRESULT CALLBACK TextField::editWindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam)
{
    // Read before the edit ends: focusLost may start the next edit from the
    // listener, which would overwrite the saved procedure.
    WNDPROC previous = previousEditProc;
    const bool endsEdit = message == WM_KILLFOCUS ||
                          (message == WM_KEYDOWN && wParam == VK_RETURN);
    if (endsEdit) {
        auto* field = reinterpret_cast<TextField*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (field)
            field->focusLost(nullptr);
        // The edit destroyed this window: the message has nobody left to go
        // to, and Return has done its work.
        if (!IsWindow(window))
            return 0;
    }
    if (!previous)
        return DefWindowProcA(window, message, wParam, lParam);
    return CallWindowProcA(previous, window, message, wParam, lParam);
}

void TextField::focusLost(Canvas* canvas)
{
    if (!editWindow || !ownerFrame)
        return;
    // Another widget took the focus over directly: not our edit to end. The
    // frame may clear its focus child before telling us, so null counts as
    // ours.
    Widget* focus = ownerFrame->getFocusChild();
    if (focus && focus != this)
        return;
    // From here on the edit is ending: the frame's own focusLost call below
    // and the WM_KILLFOCUS of the dying window return at the guard above.
    HWND window = editWindow;
    editWindow = nullptr;
    if (focus == this)
        ownerFrame->setFocusChild(nullptr);

    char oldText[256];
    std::memcpy(oldText, text, sizeof text);
    text[0] = 0;
    GetWindowTextA(window, text, sizeof text);
    text[255] = 0;

    DestroyWindow(window);
    destroyEditWindow();
    if (editBrush) {
        DeleteObject(editBrush);
        editBrush = nullptr;
    }

    Canvas* drawing = canvas;
    HDC dc = nullptr;
    HWND frameWindow = ownerFrame->window();
    if (!drawing && frameWindow) {
        dc = GetDC(frameWindow);
        drawing = new Canvas(ownerFrame, dc, frameWindow);
        if (container) {
            const Rect& outer = container->getBounds();
            drawing->offset = Point(outer.left, outer.top);
        }
    }
    if (std::strcmp(text, oldText) != 0)
        notifyListener(drawing);
    if (drawing != canvas) {
        delete drawing;
        ReleaseDC(frameWindow, dc);
    }

    Widget* told = container ? container : ownerFrame;
    told->onNotice(this, "LooseFocus");
}

void TextField::destroyEditWindow()
{
    if (editWindow)
        DestroyWindow(editWindow);
    if (editFont) {
        DeleteObject(editFont);
        editFont = nullptr;
    }
}

HBRUSH TextField::editColors(HDC dc)
{
    SetTextColor(dc, fontColor.colorRef());
    SetBkColor(dc, backColor.colorRef());
    if (editBrush)
        DeleteObject(editBrush);
    editBrush = CreateSolidBrush(backColor.colorRef());
    return editBrush;
}

void TextField::setText(const char* newText)
{
    if (!newText)
        return;
    char clipped[256];
    copyText(clipped, newText);
    if (std::strcmp(clipped, text) == 0)
        return;
    std::memcpy(text, clipped, sizeof text);
    markRepaint(true);
}

void TextField::getText(char* out)
{
    if (out)
        std::strcpy(out, text);
}

void TextField::setTextFormatterWithData(TextFormatterWithData formatter, void* data)
{
    textFormatterWithData = formatter;
    userData = data;
}

void TextField::setTextFormatter(TextFormatter formatter) { textFormatter = formatter; }
