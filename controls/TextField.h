// TextField: a value display that shows a text of its own and lets the user
// type a new one in a native edit window laid over it. Turning the text into
// a value is the listener's business.
#pragma once

#include "controls/ValueDisplay.h"

#include <windows.h>

// Turn the field's text into the text shown; `shown` holds 256 characters.
typedef void (*TextFormatter)(const char* text, char* shown);
typedef void (*TextFormatterWithData)(const char* text, char* shown, void* userData);

// Editing starts on a double click only.
constexpr int EditOnDoubleClick = 0x2000;

// UI thread only. Created with one reference, which Frame::addChild takes over.
// While editing, the field is the frame's focus child and owns the edit
// window, its font and its brush; only one edit window exists at a time.
class TextField : public ValueDisplay {
public:
    // `text` may be null (empty); a longer text keeps its first 255 characters.
    TextField(const Rect& bounds, ValueListener* listener, int tag, const char* text,
              Bitmap* background, int style);
    ~TextField() override;   // ends nothing: destroys a leftover edit window silently

    // Widget
    void paint(Canvas* canvas) override;
    void onButtonDown(Canvas* canvas, const Point& where) override;
    // Ends the edit: reads the typed text, destroys the edit window, tells the
    // listener when the text changed, and sends "LooseFocus" to the container
    // (or the frame). Does nothing unless this field is editing.
    void focusLost(Canvas* canvas) override;
    // Starts the edit: the edit window over the field, all of its text selected.
    void focusGained(Canvas* canvas) override;
    // Answers the frame window's WM_CTLCOLOREDIT while the edit window is open:
    // text and background colours on `dc`, and a fresh brush of backColor.
    HBRUSH editColors(HDC dc) override;

    // No listener call. Marks for repaint only when the text changes; a text
    // longer than 255 characters keeps its first 255.
    virtual void setText(const char* newText);
    virtual void getText(char* out);   // `out` must hold 256 characters
    virtual void setTextFormatterWithData(TextFormatterWithData formatter, void* data);
    virtual void setTextFormatter(TextFormatter formatter);

    // True for the second click of a pair within doubleClickTime; records the
    // first click's tick otherwise.
    bool isSecondClick();

    HWND getEditWindow() const { return editWindow; }
    HBRUSH getEditBrush() const { return editBrush; }
    int32_t getDoubleClickTime() const { return doubleClickTime; }

protected:
    HBRUSH editBrush;    // owned; made on WM_CTLCOLOREDIT, deleted when the edit ends
    HWND editWindow;     // owned while editing, else null
    HFONT editFont;      // owned while editing, else null
    char text[256];
    int32_t lastClickTick;
    int32_t doubleClickTime;
    TextFormatter textFormatter;
    TextFormatterWithData textFormatterWithData;

private:
    void destroyEditWindow();
    static LRESULT CALLBACK editWindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam);
};
