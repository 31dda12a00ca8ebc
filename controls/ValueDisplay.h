// ValueDisplay: a control that shows its value as one line of text over a
// bitmap, a filled box or nothing, with an optional bevel and text shadow.
// The text field and the pop-up menu draw their own texts through paintText.
#pragma once

#include "controls/Control.h"

// Turn a value into the text shown; the text buffer holds 256 characters.
typedef void (*ValueFormatter)(float value, char* text);
typedef void (*ValueFormatterWithData)(float value, char* text, void* userData);
// Kept for users of the display, which never calls it itself. Answers false
// when the text holds no value.
typedef bool (*TextParser)(const char* text, float* value, void* userData);

// Drawing styles. Other bits of the same field belong to the subclasses
// (the text field's 0x2000, the menu's 0x01, 0x200 and 0x400).
constexpr int DisplayShadow = 0x4;
constexpr int DisplayBevelBackTopLeft = 0x80;    // wins when both bevel bits are set
constexpr int DisplayBevelFrameTopLeft = 0x100;
constexpr int DisplayNoText = 0x800;
constexpr int DisplayNoDraw = 0x1000;

// UI thread only. Created with one reference, which Frame::addChild takes over.
// Has no listener and ignores the mouse.
class ValueDisplay : public Control {
public:
    ValueDisplay(const Rect& bounds, Bitmap* background, int style);
    ~ValueDisplay() override;

    // Widget
    void paint(Canvas* canvas) override;

    // The colour setters store all four bytes but mark for repaint only when
    // red, green or blue changed: the spare byte is never drawn.
    virtual void setFontId(FontId id);
    virtual void setFontColor(Color color);
    virtual void setBackColor(Color color);
    virtual void setFrameColor(Color color);
    virtual void setShadowColor(Color color);
    virtual void setAlignment(TextAlign align);
    virtual void setBackOffset(const Point& offset);
    // Wins over the plain formatter when both are set.
    virtual void setValueFormatterWithData(ValueFormatterWithData formatter, void* data);
    virtual void setValueFormatter(ValueFormatter formatter);
    virtual void setTextParser(TextParser parser);
    virtual void setStyle(int newStyle);
    virtual void setFontStyle(FontStyle newStyle);
    virtual void setTextSeeThrough(bool on);

    // Background (`picture` when given, else the display's own bitmap), bevel
    // and `text`. Clears the repaint mark whatever it draws.
    void paintText(Canvas* canvas, const char* text, Bitmap* picture);

    int getStyle() const { return style; }
    FontId getFontId() const { return fontId; }
    FontStyle getFontStyle() const { return fontStyle; }
    Color getFontColor() const { return fontColor; }
    Color getBackColor() const { return backColor; }
    Color getFrameColor() const { return frameColor; }
    Color getShadowColor() const { return shadowColor; }
    TextAlign getAlignment() const { return alignment; }
    const Point& getBackOffset() const { return backOffset; }
    TextParser getTextParser() const { return textParser; }
    void* getUserData() const { return userData; }
    bool getTextSeeThrough() const { return textSeeThrough; }

protected:
    ValueFormatter valueFormatter;
    ValueFormatterWithData valueFormatterWithData;
    TextParser textParser;
    void* userData;            // borrowed; handed to every formatter that takes it
    TextAlign alignment;
    int style;
    FontId fontId;
    FontStyle fontStyle;
    Color fontColor;
    Color backColor;           // fill, and one of the two bevel colours
    Color frameColor;          // outline, and the other bevel colour
    Color shadowColor;
    Point backOffset;          // where in the bitmap the display's top-left corner lies
    bool textSeeThrough;       // text drawn without filling behind it
};
