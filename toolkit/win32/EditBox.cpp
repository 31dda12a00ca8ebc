// EditBox on Win32: the system's EDIT control as a child of the frame window,
// with a font of the font table, no margins, and a subclassed procedure that
// tells the owner when Return or the loss of the keyboard focus ends the edit.
#include "toolkit/EditBox.h"

#include "toolkit/Frame.h"
#include "toolkit/Scale.h"
#include "toolkit/win32/Handles.h"

#include <cstring>
#include <new>

namespace {

// The procedure the edit window had before editWindowProc replaced it. Every
// edit window is of the class "EDIT", and only one exists at a time.
WNDPROC previousEditProc = nullptr;

struct Win32EditBox : EditBox {
    HWND window = nullptr;      // owned: the EDIT window
    HFONT font = nullptr;       // owned
    HBRUSH brush = nullptr;     // owned; made by the frame window's colouring
    EditBoxOwner* owner = nullptr;   // borrowed
};

Win32EditBox* win32Box(EditBox* box) { return static_cast<Win32EditBox*>(box); }

LRESULT CALLBACK editWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Read before the edit ends: the owner may start the next edit from its
    // listener, which would overwrite the saved procedure.
    WNDPROC previous = previousEditProc;
    const bool endsEdit = message == WM_KILLFOCUS ||
                          (message == WM_KEYDOWN && wParam == VK_RETURN);
    if (endsEdit) {
        auto* box = reinterpret_cast<Win32EditBox*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (box && box->owner)
            box->owner->editBoxDone(box);
        // The edit closed this box: the message has nobody left to go to,
        // and Return has done its work.
        if (!IsWindow(window))
            return 0;
    }
    if (!previous)
        return DefWindowProcA(window, message, wParam, lParam);
    return CallWindowProcA(previous, window, message, wParam, lParam);
}

}  // namespace

EditBox* EditBox::open(Frame* frame, const Rect& area, const char* text, FontId font,
                       TextAlign align, EditBoxOwner* owner)
{
    HWND parent = win32::windowOf(frame);
    if (!parent)
        return nullptr;
    Win32EditBox* box = new (std::nothrow) Win32EditBox;
    if (!box)
        return nullptr;

    DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (align == AlignCenter)
        style |= ES_CENTER;
    else if (align == AlignRight)
        style |= ES_RIGHT;
    // The system's box, in device pixels: placed and lettered at the frame's scale.
    const int32_t scale = frame->scale();
    const Rect device = scale::toDevice(area, scale);
    box->window = CreateWindowExA(0, "EDIT", text, style, device.left, device.top, device.width(),
                                  device.height(), parent, nullptr, win32::moduleHandle(), nullptr);
    if (!box->window) {
        delete box;
        return nullptr;
    }

    const FontId id = (font < 0 || font >= kFontCount) ? FontBold12 : font;
    LOGFONTA lf = {};
    lf.lfHeight = -scale::toDevice(kFontTable[id].size, scale);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_STRING_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    // The system's default quality at 100 %, as the editor has always asked
    // for. Above it, one-bit glyphs, as on X11: with the default quality the
    // system smooths the larger sizes (the font's own table says from which
    // size, the user's settings say how), so text at 150 % and above came out
    // grey-edged and unlike the same editor elsewhere.
    lf.lfQuality = scale == 100 ? DEFAULT_QUALITY : NONANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strncpy(lf.lfFaceName, kFontTable[id].face, LF_FACESIZE - 1);
    box->font = CreateFontIndirectA(&lf);
    box->owner = owner;

    SetWindowLongPtrA(box->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
    SendMessageA(box->window, WM_SETFONT, reinterpret_cast<WPARAM>(box->font), TRUE);
    SendMessageA(box->window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    previousEditProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        box->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&editWindowProc)));
    return box;
}

void EditBox::selectAll()
{
    SendMessageA(win32Box(this)->window, EM_SETSEL, 0, -1);
}

void EditBox::takeFocus() { SetFocus(win32Box(this)->window); }

void EditBox::readText(char* out, int32_t capacity)
{
    if (!out || capacity <= 0)
        return;
    out[0] = 0;
    GetWindowTextA(win32Box(this)->window, out, capacity);
    out[capacity - 1] = 0;
}

void EditBox::close()
{
    Win32EditBox* box = win32Box(this);
    // The dying window loses the keyboard focus; that is no news for the
    // owner, who is closing the box itself.
    SetWindowLongPtrA(box->window, GWLP_USERDATA, 0);
    DestroyWindow(box->window);
    if (box->font)
        DeleteObject(box->font);
    if (box->brush)
        DeleteObject(box->brush);
    delete box;
}

HWND win32::editWindowOf(EditBox* box) { return box ? win32Box(box)->window : nullptr; }

HBRUSH win32::editBrushOf(EditBox* box) { return box ? win32Box(box)->brush : nullptr; }

HBRUSH win32::colorEditBox(EditBox* editBox, HDC dc)
{
    Win32EditBox* box = win32Box(editBox);
    Color text = ColorWhite, back = ColorBlack;
    if (box->owner)
        box->owner->editBoxColors(text, back);
    SetTextColor(dc, text.colorRef());
    SetBkColor(dc, back.colorRef());
    if (box->brush)
        DeleteObject(box->brush);
    box->brush = CreateSolidBrush(back.colorRef());
    return box->brush;
}
