// EditBox: the one-line text box a text field lays over itself while the user
// types, opened on the frame's window and closed when the edit ends. A
// toolkit service: the system's own edit control on Win32, drawn by the
// toolkit where the platform has none.
#pragma once

#include "toolkit/Geometry.h"

class EditBox;
class Frame;

// Whoever opened a box hears from it through this; the text field is one.
class EditBoxOwner {
public:
    // The colours to draw the box's text and background in, asked whenever
    // the platform draws or colours the box, so they are always the owner's
    // current ones.
    virtual void editBoxColors(Color& text, Color& back) = 0;
    // Return was pressed in the box, or the box lost the keyboard focus: the
    // user has finished. The owner normally reads the text and closes the box
    // from here; the box is not touched again after this call once closed.
    virtual void editBoxDone(EditBox* box) = 0;

protected:
    ~EditBoxOwner() = default;
};

// UI thread only. At most one box is open at a time. open() makes it and
// close() ends it; nothing else deletes one. The functions are the
// platform's (toolkit/<platform>/EditBox.cpp); the class carries no data of
// its own, each platform keeps its state in a type derived from it.
class EditBox {
public:
    // A box over `area` (frame-window coordinates; the box covers the column
    // `right` - 1 and the row `bottom` - 1 as its last) showing `text`, in the
    // font table's `font` at its default size and normal weight, with no
    // inner margins. Null when the frame has no window or the platform
    // refuses. `owner` is borrowed and must outlive the box.
    static EditBox* open(Frame* frame, const Rect& area, const char* text, FontId font,
                         TextAlign align, EditBoxOwner* owner);

    void selectAll();
    void takeFocus();   // the keyboard goes to the box
    // The box's text, at most `capacity` - 1 characters, always terminated.
    void readText(char* out, int32_t capacity);
    // Destroys the box and deletes this object. The owner is not told, not
    // even of the focus loss that destroying the box may cause.
    void close();

protected:
    EditBox() = default;
    ~EditBox() = default;
    EditBox(const EditBox&) = delete;
    EditBox& operator=(const EditBox&) = delete;
};
