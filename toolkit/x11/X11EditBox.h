// X11EditBox: the toolkit's edit box on X11, drawn by us: a child window of
// the frame's window over the text field, holding the keyboard focus while
// the user types and giving it back when the edit ends.
#pragma once

#include "toolkit/EditBox.h"
#include "toolkit/x11/EditLine.h"

#include <cairo/cairo.h>
#include <xcb/xcb.h>

class GdiFont;
struct NativeWindow;

// UI thread only. Made by EditBox::open, deleted by close(); the frame's
// window routes the events of the box's window here while it is open.
class X11EditBox : public EditBox {
public:
    // `font` is already at the frame's scale; `caretWidth` is in device
    // pixels.
    X11EditBox(NativeWindow* frameWindow, EditBoxOwner* owner, GdiFont* font, TextAlign align,
               int32_t caretWidth);

    // `area` in device pixels of the frame's window.
    bool create(const Rect& area, const char* text);
    void destroy();

    xcb_window_t id() const { return id_; }
    EditLine& line() { return line_; }

    // Events of the box's window.
    void paint();
    void onKey(const xcb_key_press_event_t* event);
    void onPress(const xcb_button_press_event_t* event);
    void onRelease(const xcb_button_release_event_t* event);
    void onMotion(const xcb_motion_notify_event_t* event);
    void onFocusIn(const xcb_focus_in_event_t* event);
    void onFocusOut(const xcb_focus_out_event_t* event);
    // The clipboard's text arrived for a paste, or an answer came that
    // nothing waits for any more.
    void onPasted(const xcb_selection_notify_event_t* event);

    // A paste asked of another client is answered later, in an event; the
    // system's box pastes at once. So whatever reads the text or acts on it
    // (keys, the pointer, the end of the edit) waits for the answer first,
    // for a while, and events that come meanwhile keep their turn.
    void awaitPaste();

    // One key typed into the box, already turned into an edit key or a
    // character. The host's key requests never come here: the box has the
    // keyboard focus and gets every key from the server. Answers whether
    // the box used it.
    bool acceptKey(EditKey key, char character, bool shift);

    void focus();
    void giveFocusBack();

private:
    void finish();
    // The box's commands, from its keys or its menu. Copy hands the
    // selection to the frame's window to hand out; a paste takes the text of
    // one of our own windows at once and asks any other owner for it.
    void perform(EditCommand command, xcb_timestamp_t time);
    void copy(xcb_timestamp_t time);
    void paste(xcb_timestamp_t time);
    void pasteText(const std::string& text);
    // The system's box's own menu, at a screen position.
    void showMenu(const Point& screen, xcb_timestamp_t time);
    // Whether the clipboard's owner offers text, as the menu's Paste asks.
    bool clipboardHasText(xcb_timestamp_t time);
    xcb_window_t clipboardOwner();
    // The owner's answer to our request for the clipboard as `target` made
    // at `time`, or null when it has not come within kAnswerWait.
    xcb_selection_notify_event_t* awaitAnswer(xcb_atom_t target, xcb_timestamp_t time);
    bool answers(const xcb_generic_event_t* event, xcb_atom_t target, xcb_timestamp_t time) const;
    size_t positionAt(int32_t x) const;
    int32_t textLeft(int32_t textWidth) const;
    void keepCaretVisible();

    NativeWindow* frameWindow;   // borrowed: the frame's window, which outlives us
    EditBoxOwner* owner;         // borrowed
    GdiFont* font;               // borrowed from the font cache
    TextAlign align;
    int32_t caretWidth;
    xcb_window_t id_ = XCB_WINDOW_NONE;
    cairo_surface_t* surface = nullptr;   // owned
    int32_t width = 0;
    int32_t height = 0;
    int32_t scroll = 0;           // pixels the text is moved left to show the caret
    EditLine line_;
    xcb_window_t previousFocus = XCB_WINDOW_NONE;
    bool tookFocus = false;       // we moved the keyboard focus and owe it back
    bool pressedOnce = false;     // a first click that a second may make double
    xcb_timestamp_t pressTime = 0;
    int32_t pressX = 0;
    bool focused = false;         // the server says the box has the focus
    bool pasting = false;         // a paste has been asked of another client, unanswered
    xcb_timestamp_t pasteTime = 0;   // the time of that request
};
