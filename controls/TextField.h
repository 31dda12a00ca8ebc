// TextField: a value display that shows a text of its own and lets the user
// type a new one in the toolkit's edit box laid over it. Turning the text into
// a value is the listener's business.
#pragma once

#include "controls/ValueDisplay.h"
#include "toolkit/EditBox.h"

// Turn the field's text into the text shown; `shown` holds 256 characters.
typedef void (*TextFormatter)(const char* text, char* shown);
typedef void (*TextFormatterWithData)(const char* text, char* shown, void* userData);

// Editing starts on a double click only.
constexpr int EditOnDoubleClick = 0x2000;

// UI thread only. Created with one reference, which Frame::addChild takes over.
// While editing, the field is the frame's focus child and owns the edit box
// (with its font and brush); only one edit box exists at a time.
class TextField : public ValueDisplay, public EditBoxOwner {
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
    // Starts the edit: the edit box over the field, all of its text selected.
    void focusGained(Canvas* canvas) override;
    EditBox* editBox() override;   // the open edit box, or null

    // EditBoxOwner
    void editBoxColors(Color& text, Color& back) override;   // fontColor on backColor
    void editBoxDone(EditBox* box) override;                  // ends the edit

    // No listener call. Marks for repaint only when the text changes; a text
    // longer than 255 characters keeps its first 255.
    virtual void setText(const char* newText);
    virtual void getText(char* out);   // `out` must hold 256 characters
    virtual void setTextFormatterWithData(TextFormatterWithData formatter, void* data);
    virtual void setTextFormatter(TextFormatter formatter);

    // True for the second click of a pair within doubleClickTime; records the
    // first click's tick otherwise.
    bool isSecondClick();

    EditBox* getEditWindow() const { return editWindow; }
    int32_t getDoubleClickTime() const { return doubleClickTime; }

protected:
    EditBox* editWindow;   // owned while editing, else null: the box with its
                           // font and its brush, which the platform makes
    char text[256];
    int32_t lastClickTick;
    int32_t doubleClickTime;
    TextFormatter textFormatter;
    TextFormatterWithData textFormatterWithData;
};
