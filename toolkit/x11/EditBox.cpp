// The X11 edit box. The Windows build lays the system's edit control over
// the field; here the toolkit draws one like it: the field's font at its
// table size, text at the top, centred or right-aligned as the field is,
// white on the system's highlight blue where selected, and an inverting
// one-pixel caret.
#include "toolkit/EditBox.h"

#include "toolkit/Frame.h"
#include "toolkit/Platform.h"
#include "toolkit/PopupMenu.h"
#include "toolkit/Scale.h"
#include "toolkit/x11/Clipboard.h"
#include "toolkit/x11/Connection.h"
#include "toolkit/x11/GdiFont.h"
#include "toolkit/x11/Native.h"
#include "toolkit/x11/UriList.h"
#include "toolkit/x11/X11EditBox.h"

#include <cairo/cairo-xcb.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The selection colours of a fresh Windows system.
const Color kHighlight(48, 150, 250);
const Color kHighlightText(255, 255, 255);

// How long the box waits for a clipboard owner's answer before it acts on
// what came after the paste. Owners answer within milliseconds, a busy one
// within a few dozen; a user who types on after a paste notices nothing
// below half a second. One that never answers (hung) costs the host's UI
// that long once per paste, and its late answer is then dropped, not pasted
// after keys typed since.
constexpr uint32_t kAnswerWait = 500;

void setSource(cairo_t* cr, const Color& c)
{
    cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

EditKey editKeyOf(uint32_t keysym)
{
    switch (keysym) {
    case 0xff51: case 0xff96: return EditKey::Left;    // Left, KP_Left
    case 0xff53: case 0xff98: return EditKey::Right;   // Right, KP_Right
    case 0xff50: case 0xff95: return EditKey::Home;
    case 0xff57: case 0xff9c: return EditKey::End;
    case 0xff08: return EditKey::Backspace;
    case 0xffff: case 0xff9f: return EditKey::Delete;
    case 0xff0d: case 0xff8d: return EditKey::Return;   // Return, KP_Enter
    case 0xff1b: return EditKey::Escape;
    default: return EditKey::None;
    }
}

}  // namespace

// -- The service ----------------------------------------------------------------

EditBox* EditBox::open(Frame* frame, const Rect& area, const char* text, FontId font,
                       TextAlign align, EditBoxOwner* owner)
{
    NativeWindow* window = frame ? frame->window() : nullptr;
    if (!window || window->destroyed || !owner || !window->connection->usable())
        return nullptr;
    if (font < 0 || font >= kFontCount)
        font = FontBold12;
    // The box is a window of its own in device pixels: its place and its
    // font go by the frame's scale; inside, text metrics rule. The caret is
    // one device pixel wide at every scale, as the system's edit control
    // draws it: two at 150 % and above put a column of its own beside the
    // Windows box's.
    const int32_t scale = frame->scale();
    GdiFont* face = GdiFont::find(kFontTable[font].face,
                                  scale::toDevice(kFontTable[font].size, scale), false, false);
    if (!face)
        return nullptr;
    X11EditBox* box =
        new (std::nothrow) X11EditBox(window, owner, face, align, 1);
    if (!box)
        return nullptr;
    if (!box->create(scale::toDevice(area, scale), text ? text : "")) {
        delete box;
        return nullptr;
    }
    return box;
}

void EditBox::selectAll()
{
    X11EditBox* box = static_cast<X11EditBox*>(this);
    box->line().selectAll();
    box->paint();
}

void EditBox::takeFocus() { static_cast<X11EditBox*>(this)->focus(); }

void EditBox::readText(char* out, int32_t capacity)
{
    if (!out || capacity <= 0)
        return;
    // Whatever ends the edit reads the text here: a paste asked for first
    // belongs to it.
    static_cast<X11EditBox*>(this)->awaitPaste();
    const std::string& text = static_cast<X11EditBox*>(this)->line().text();
    const size_t n = text.size() < static_cast<size_t>(capacity - 1) ? text.size() : capacity - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

void EditBox::close()
{
    X11EditBox* box = static_cast<X11EditBox*>(this);
    box->destroy();
    delete box;
}

// -- The box ----------------------------------------------------------------------

X11EditBox::X11EditBox(NativeWindow* frameWindow, EditBoxOwner* owner, GdiFont* font,
                       TextAlign align, int32_t caretWidth)
    : frameWindow(frameWindow), owner(owner), font(font), align(align), caretWidth(caretWidth)
{
}

bool X11EditBox::create(const Rect& area, const char* text)
{
    Connection* c = frameWindow->connection;
    xcb_connection_t* x = c->xcb();
    width = area.width();
    height = area.height();
    if (width <= 0 || height <= 0)
        return false;
    id_ = xcb_generate_id(x);
    const uint32_t values[] = {
        XCB_BACK_PIXMAP_NONE,
        0,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
            XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_1_MOTION |
            XCB_EVENT_MASK_FOCUS_CHANGE,
        c->screen()->default_colormap,
    };
    xcb_void_cookie_t made = xcb_create_window_checked(
        x, c->screen()->root_depth, id_, frameWindow->id, static_cast<int16_t>(area.left),
        static_cast<int16_t>(area.top), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, c->screen()->root_visual,
        XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    xcb_generic_error_t* error = xcb_request_check(x, made);
    if (error) {
        std::free(error);
        id_ = XCB_WINDOW_NONE;
        return false;
    }
    surface = c->makeSurface(id_, width, height);
    xcb_map_window(x, id_);
    std::string initial(text);
    line_.setText(initial);
    frameWindow->editBox = this;
    paint();
    return true;
}

void X11EditBox::destroy()
{
    if (frameWindow->editBox == this)
        frameWindow->editBox = nullptr;
    if (id_ == XCB_WINDOW_NONE)
        return;
    Connection* c = frameWindow->connection;
    giveFocusBack();
    if (surface) {
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        surface = nullptr;
    }
    // Our window goes with the frame's when the host destroys its own.
    if (!frameWindow->destroyed)
        xcb_destroy_window(c->xcb(), id_);
    c->dropEventsFor(id_);
    xcb_flush(c->xcb());
    id_ = XCB_WINDOW_NONE;
}

void X11EditBox::focus()
{
    Connection* c = frameWindow->connection;
    xcb_get_input_focus_reply_t* now =
        xcb_get_input_focus_reply(c->xcb(), xcb_get_input_focus(c->xcb()), nullptr);
    if (now) {
        if (now->focus != id_)
            previousFocus = now->focus;
        std::free(now);
    }
    xcb_set_input_focus(c->xcb(), XCB_INPUT_FOCUS_PARENT, id_, XCB_CURRENT_TIME);
    tookFocus = true;
    xcb_flush(c->xcb());
}

void X11EditBox::giveFocusBack()
{
    if (!tookFocus)
        return;
    tookFocus = false;
    Connection* c = frameWindow->connection;
    xcb_get_input_focus_reply_t* now =
        xcb_get_input_focus_reply(c->xcb(), xcb_get_input_focus(c->xcb()), nullptr);
    // Only a focus that is still ours is given back: one the user or the host
    // has moved on since stays where they put it.
    const bool ours = now && now->focus == id_;
    std::free(now);
    if (!ours)
        return;
    // The window that had it may be gone by now; the server then answers with
    // an error on our connection and the focus falls back to the parent.
    xcb_set_input_focus(c->xcb(), XCB_INPUT_FOCUS_PARENT,
                        previousFocus != XCB_WINDOW_NONE ? previousFocus : frameWindow->parent,
                        XCB_CURRENT_TIME);
}

int32_t X11EditBox::textLeft(int32_t textWidth) const
{
    if (textWidth >= width)
        return -scroll;
    if (align == AlignCenter)
        return (width - textWidth) / 2;
    if (align == AlignRight)
        return width - textWidth - 1;
    return 0;
}

void X11EditBox::keepCaretVisible()
{
    const std::string& text = line_.text();
    const int32_t total = font->width(text.data(), text.size());
    if (total < width) {
        scroll = 0;
        return;
    }
    const int32_t caretX = font->width(text.data(), line_.caret());
    if (caretX - scroll > width - 1)
        scroll = caretX - (width - 1);
    if (caretX - scroll < 0)
        scroll = caretX;
    if (scroll > total - (width - 1))
        scroll = total - (width - 1);
    if (scroll < 0)
        scroll = 0;
}

void X11EditBox::paint()
{
    if (!surface || frameWindow->destroyed)
        return;
    Color ink = ColorBlack, back = ColorWhite;
    owner->editBoxColors(ink, back);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    setSource(cr, back);
    cairo_paint(cr);

    const std::string& text = line_.text();
    const int32_t total = font->width(text.data(), text.size());
    const int32_t left = textLeft(total);
    const int32_t baseline = font->ascent();
    const size_t from = line_.selectionStart(), to = line_.selectionEnd();
    const int32_t selLeft = left + font->width(text.data(), from);
    const int32_t selRight = left + font->width(text.data(), to);
    if (line_.hasSelection()) {
        cairo_rectangle(cr, selLeft, 0, selRight - selLeft, font->height());
        setSource(cr, kHighlight);
        cairo_fill(cr);
    }
    // The whole text in its colour, then the selected part again in the
    // highlight's, clipped to the highlight.
    setSource(cr, ink);
    font->draw(cr, text.data(), text.size(), left, baseline, GdiFont::Pen::Measured);
    if (line_.hasSelection()) {
        cairo_save(cr);
        cairo_rectangle(cr, selLeft, 0, selRight - selLeft, font->height());
        cairo_clip(cr);
        setSource(cr, kHighlightText);
        font->draw(cr, text.data(), text.size(), left, baseline, GdiFont::Pen::Measured);
        cairo_restore(cr);
    }
    if (focused) {
        const int32_t caretX = left + font->width(text.data(), line_.caret());
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, caretX, 0, caretWidth, font->height());
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    xcb_flush(frameWindow->connection->xcb());
}

size_t X11EditBox::positionAt(int32_t x) const
{
    const std::string& text = line_.text();
    const int32_t total = font->width(text.data(), text.size());
    const int32_t left = textLeft(total);
    // The boundary nearest to the pointer.
    size_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (size_t i = 0; i <= text.size(); ++i) {
        const int32_t at = left + font->width(text.data(), i);
        const int32_t distance = std::abs(at - x);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void X11EditBox::finish()
{
    // The owner normally closes the box from here: nothing of ours is touched
    // afterwards.
    owner->editBoxDone(this);
}

bool X11EditBox::acceptKey(EditKey key, char character, bool shift)
{
    EditLine::Outcome outcome = key != EditKey::None ? line_.press(key, shift) : line_.type(character);
    if (outcome == EditLine::Finished) {
        finish();
        return true;
    }
    if (outcome == EditLine::Ignored)
        return key == EditKey::Escape;
    keepCaretVisible();
    paint();
    return true;
}

void X11EditBox::onKey(const xcb_key_press_event_t* event)
{
    // Keys act in the order they were typed, a paste among them.
    awaitPaste();
    Connection* c = frameWindow->connection;
    const uint32_t sym = c->keysym(event->detail, event->state);
    EditKey key = editKeyOf(sym);
    const bool shift = (event->state & XCB_MOD_MASK_SHIFT) != 0;
    const bool control = (event->state & XCB_MOD_MASK_CONTROL) != 0;
    const uint32_t insert = 0xff63;
    if (control) {
        if (key == EditKey::Left)
            key = EditKey::WordLeft;
        else if (key == EditKey::Right)
            key = EditKey::WordRight;
        else if (sym == 'a' || sym == 'A')
            key = EditKey::SelectAll;
        else if (sym == 'z' || sym == 'Z')
            key = EditKey::Undo;
    }
    // The menu key, and Shift and F10, open the box's menu over its middle.
    if (sym == 0xff67 || (shift && sym == 0xffc7)) {
        xcb_translate_coordinates_reply_t* middle = xcb_translate_coordinates_reply(
            c->xcb(),
            xcb_translate_coordinates(c->xcb(), id_, c->screen()->root,
                                      static_cast<int16_t>(width / 2),
                                      static_cast<int16_t>(height / 2)),
            nullptr);
        const Point at = middle ? Point(middle->dst_x, middle->dst_y) : Point();
        const bool placed = middle != nullptr;
        std::free(middle);
        if (placed)
            showMenu(at, event->time);
        return;
    }
    // The clipboard's keys: copy, cut and paste, each two ways.
    if (control && (sym == 'c' || sym == 'C' || sym == insert)) {
        perform(EditCommand::Copy, event->time);
        return;
    }
    if ((control && (sym == 'x' || sym == 'X')) || (shift && key == EditKey::Delete)) {
        perform(EditCommand::Cut, event->time);
        return;
    }
    if ((control && (sym == 'v' || sym == 'V')) || (shift && sym == insert)) {
        perform(EditCommand::Paste, event->time);
        return;
    }
    if (key != EditKey::None) {
        acceptKey(key, 0, shift);
        return;
    }
    // Control and Alt chords type nothing.
    if (event->state & (XCB_MOD_MASK_CONTROL | c->altMask()))
        return;
    const uint32_t character = c->latin1Character(event->detail, event->state);
    if (character)
        acceptKey(EditKey::None, static_cast<char>(character), false);
}

void X11EditBox::perform(EditCommand command, xcb_timestamp_t time)
{
    switch (command) {
    case EditCommand::Undo:
        acceptKey(EditKey::Undo, 0, false);
        break;
    case EditCommand::Cut:
        copy(time);
        if (line_.hasSelection())
            acceptKey(EditKey::Delete, 0, false);
        break;
    case EditCommand::Copy:
        copy(time);
        break;
    case EditCommand::Paste:
        paste(time);
        break;
    case EditCommand::Delete:
        if (line_.hasSelection())
            acceptKey(EditKey::Delete, 0, false);
        break;
    case EditCommand::SelectAll:
        acceptKey(EditKey::SelectAll, 0, false);
        break;
    case EditCommand::Separator:
        break;
    }
}

void X11EditBox::copy(xcb_timestamp_t time)
{
    if (!line_.hasSelection())
        return;
    Connection* c = frameWindow->connection;
    x11::holdClipboardText(frameWindow->id, line_.selectedText());
    xcb_set_selection_owner(c->xcb(), frameWindow->id, c->atoms().clipboard, time);
    xcb_flush(c->xcb());
}

xcb_window_t X11EditBox::clipboardOwner()
{
    Connection* c = frameWindow->connection;
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        c->xcb(), xcb_get_selection_owner(c->xcb(), c->atoms().clipboard), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return owner;
}

void X11EditBox::paste(xcb_timestamp_t time)
{
    const xcb_window_t owner = clipboardOwner();
    if (owner == XCB_WINDOW_NONE)
        return;
    std::string ours;
    if (x11::clipboardTextOf(owner, ours)) {
        pasteText(ours);
        return;
    }
    Connection* c = frameWindow->connection;
    xcb_delete_property(c->xcb(), id_, c->atoms().gyrePaste);
    xcb_convert_selection(c->xcb(), id_, c->atoms().clipboard, c->atoms().utf8String,
                          c->atoms().gyrePaste, time);
    xcb_flush(c->xcb());
    pasting = true;
    pasteTime = time;
}

void X11EditBox::pasteText(const std::string& text)
{
    if (line_.paste(text) == EditLine::Changed) {
        keepCaretVisible();
        paint();
    }
}

bool X11EditBox::answers(const xcb_generic_event_t* event, xcb_atom_t target,
                         xcb_timestamp_t time) const
{
    if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
        return false;
    auto* s = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
    // Owners answer with the request's time, which tells an answer given
    // up on from the one awaited now; some give none.
    return s->requestor == id_ && s->selection == frameWindow->connection->atoms().clipboard &&
           s->target == target && (s->time == time || s->time == XCB_CURRENT_TIME);
}

xcb_selection_notify_event_t* X11EditBox::awaitAnswer(xcb_atom_t target, xcb_timestamp_t time)
{
    // A destroyed window gets no answer.
    if (frameWindow->destroyed)
        return nullptr;
    return reinterpret_cast<xcb_selection_notify_event_t*>(frameWindow->connection->takeEvent(
        [&](const xcb_generic_event_t* e) { return answers(e, target, time); }, kAnswerWait));
}

void X11EditBox::awaitPaste()
{
    if (!pasting)
        return;
    xcb_selection_notify_event_t* answer =
        awaitAnswer(frameWindow->connection->atoms().utf8String, pasteTime);
    if (answer)
        onPasted(answer);
    pasting = false;
    std::free(answer);
}

void X11EditBox::onPasted(const xcb_selection_notify_event_t* event)
{
    Connection* c = frameWindow->connection;
    const auto* e = reinterpret_cast<const xcb_generic_event_t*>(event);
    if (!pasting || !answers(e, c->atoms().utf8String, pasteTime))
        return;
    pasting = false;
    if (event->property == XCB_ATOM_NONE)
        return;
    // A line's worth: far more than a field holds.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c->xcb(),
        xcb_get_property(c->xcb(), 1, id_, event->property, XCB_GET_PROPERTY_TYPE_ANY, 0, 16384),
        nullptr);
    if (reply && reply->format == 8) {
        const std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                               static_cast<size_t>(xcb_get_property_value_length(reply)));
        pasteText(utf8ToLatin1(text));
    }
    std::free(reply);
}

bool X11EditBox::clipboardHasText(xcb_timestamp_t time)
{
    const xcb_window_t owner = clipboardOwner();
    if (owner == XCB_WINDOW_NONE)
        return false;
    std::string ours;
    if (x11::clipboardTextOf(owner, ours))
        return !ours.empty();
    // Another client's: text if it offers the type a paste asks for. An
    // owner that does not say within the wait would not answer a paste
    // either.
    Connection* c = frameWindow->connection;
    const Atoms& a = c->atoms();
    xcb_delete_property(c->xcb(), id_, a.gyrePaste);
    xcb_convert_selection(c->xcb(), id_, a.clipboard, a.targets, a.gyrePaste, time);
    xcb_flush(c->xcb());
    xcb_selection_notify_event_t* answer = awaitAnswer(a.targets, time);
    bool text = false;
    if (answer && answer->property != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c->xcb(),
            xcb_get_property(c->xcb(), 1, id_, answer->property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        if (reply && reply->format == 32) {
            const auto* offered = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            for (int i = 0; i < count && !text; ++i)
                text = offered[i] == a.utf8String;
        }
        std::free(reply);
    }
    std::free(answer);
    return text;
}

void X11EditBox::showMenu(const Point& screen, xcb_timestamp_t time)
{
    Frame* frame = frameWindow->frame;
    PopupMenu* menu = frame ? PopupMenu::create() : nullptr;
    if (!menu)
        return;
    for (const EditMenuItem& item : editMenu(line_, clipboardHasText(time))) {
        if (item.command == EditCommand::Separator)
            menu->addSeparator();
        else
            menu->addItem(item.caption, static_cast<int32_t>(item.command),
                          item.grayed ? MenuItemGrayed : 0);
    }
    // The right button chooses too, as in the system's box.
    const int32_t chosen = menu->track(frame, screen, MouseRight);
    menu->destroy();
    // The host may have closed the editor from its idle meanwhile; the box
    // lives on until that idle returns, but acts no more.
    if (chosen < 0 || !frame->isWindowOpen() || frameWindow->destroyed)
        return;
    perform(static_cast<EditCommand>(chosen), time);
}

void X11EditBox::onPress(const xcb_button_press_event_t* event)
{
    awaitPaste();
    if (event->detail != 1)
        return;
    // A second click soon after the first and close to it selects a word,
    // as in the system's box; a third starts a new pair.
    const bool second = pressedOnce && event->time - pressTime < platform::doubleClickTime() &&
                        std::abs(event->event_x - pressX) <= 2;
    pressedOnce = !second;
    pressTime = event->time;
    pressX = event->event_x;
    if (second)
        line_.selectWordAt(positionAt(event->event_x));
    else
        line_.placeCaret(positionAt(event->event_x), (event->state & XCB_MOD_MASK_SHIFT) != 0);
    keepCaretVisible();
    paint();
}

void X11EditBox::onRelease(const xcb_button_release_event_t* event)
{
    awaitPaste();
    // The system's box opens its menu as the right button comes up over it;
    // the press moved nothing.
    if (event->detail != 3 || event->event_x < 0 || event->event_y < 0 ||
        event->event_x >= width || event->event_y >= height)
        return;
    showMenu(Point(event->root_x, event->root_y), event->time);
}

void X11EditBox::onMotion(const xcb_motion_notify_event_t* event)
{
    awaitPaste();
    line_.placeCaret(positionAt(event->event_x), true);
    keepCaretVisible();
    paint();
}

void X11EditBox::onFocusIn(const xcb_focus_in_event_t* event)
{
    if (event->mode == XCB_NOTIFY_MODE_GRAB || event->mode == XCB_NOTIFY_MODE_UNGRAB)
        return;
    focused = true;
    paint();
}

void X11EditBox::onFocusOut(const xcb_focus_out_event_t* event)
{
    // A grab borrows the keyboard for a moment and gives it back; the pointer
    // detail only says where the pointer is. Anything else moved the focus
    // elsewhere: the user has finished, as when the system's box loses focus.
    if (event->mode == XCB_NOTIFY_MODE_GRAB || event->mode == XCB_NOTIFY_MODE_UNGRAB ||
        event->detail == XCB_NOTIFY_DETAIL_POINTER || event->detail == XCB_NOTIFY_DETAIL_INFERIOR)
        return;
    focused = false;
    // The focus is no longer ours to give back.
    tookFocus = false;
    finish();
}
