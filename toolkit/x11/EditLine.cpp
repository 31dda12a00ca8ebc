/*
 * Keeps a one-line box's text, caret and anchor, and turns typed characters, pastes, keys and undo
 * into edits. Every edit except setText goes through replace, which also grows or restarts the
 * single undo step that undo later replays. Undo is itself a replace, so it records its own
 * reverse. Caret moves go through placeCaret, which clamps the position and keeps or drops the
 * anchor. editMenu only reads this state to decide which entries are grayed.
 */
#include "toolkit/x11/EditLine.h"

void EditLine::setText(const std::string& text)
{
    // Longer text is cut to kLimit. The caret lands at the end with nothing selected, and the undo
    // step is emptied, so canUndo is false.
    text_ = text.substr(0, kLimit);
    caret_ = anchor_ = text_.size();
    undoPosition = undoInserted = 0;
    undoRemoved.clear();
}

void EditLine::selectAll()
{
    anchor_ = 0;
    caret_ = text_.size();
}

void EditLine::placeCaret(size_t position, bool extend)
{
    caret_ = position > text_.size() ? text_.size() : position;
    if (!extend)
        anchor_ = caret_;
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace

size_t EditLine::wordStartBefore(size_t from) const
{
    size_t at = from < text_.size() ? from : text_.size();
    // Spaces just before `from` are skipped first, then the word before them. In "ab  cd" from 4,
    // the spaces take it to 2 and "ab" takes it to 0.
    while (at > 0 && isSpace(text_[at - 1]))
        --at;
    while (at > 0 && !isSpace(text_[at - 1]))
        --at;
    return at;
}

size_t EditLine::nextWordStart(size_t from) const
{
    const size_t length = text_.size();
    size_t at = from < length ? from : length;
    // The reverse order: the rest of the current word, then the spaces after it. In "ab  cd" from
    // 0 this gives 4.
    while (at < length && !isSpace(text_[at]))
        ++at;
    while (at < length && isSpace(text_[at]))
        ++at;
    return at;
}

void EditLine::selectWordAt(size_t position)
{
    const size_t length = text_.size();
    size_t at = position < length ? position : length;
    // A click just after a word's last character is on that word.
    if (at > 0 && (at == length || isSpace(text_[at])) && !isSpace(text_[at - 1]))
        --at;
    size_t start = at, end = at;
    // On a space the whole run of spaces is selected; otherwise the word and its trailing spaces.
    // In "ab cd", a click at 2 moved back to 1 selects 0 to 3, that is "ab ".
    if (at < length && isSpace(text_[at])) {
        while (start > 0 && isSpace(text_[start - 1]))
            --start;
        while (end < length && isSpace(text_[end]))
            ++end;
    } else {
        while (start > 0 && !isSpace(text_[start - 1]))
            --start;
        end = nextWordStart(at);
    }
    anchor_ = start;
    caret_ = end;
}

void EditLine::replace(size_t from, size_t to, const std::string& with)
{
    if (to > from) {
        const std::string gone = text_.substr(from, to - from);
        // Merging only happens while nothing has been typed into the step, so removals do not join
        // a step that inserted text.
        if (undoInserted == 0 && !undoRemoved.empty() && from == undoPosition) {
            undoRemoved += gone;   // Delete again where the last one was
        } else if (undoInserted == 0 && !undoRemoved.empty() && to == undoPosition) {
            // Backspace takes characters before the step, so they go in front and the step's
            // position moves back with them.
            undoRemoved.insert(0, gone);   // Backspace again
            undoPosition = from;
        } else {
            undoRemoved = gone;
            undoPosition = from;
        }
        // After any removal the insertion that follows is counted from zero at the step's
        // position. For example, with "b" of "abc" selected, typing "x" makes one step (removed
        // "b", inserted 1) that undo reverses in one go.
        undoInserted = 0;
        text_.erase(from, to - from);
    }
    if (!with.empty()) {
        // Typing where the step's deletion was, or at either end of what was
        // typed there, counts with it; the caret may have moved in between.
        if (from == undoPosition || (undoInserted > 0 && from == undoPosition + undoInserted)) {
            undoInserted += with.size();
        } else {
            undoPosition = from;
            undoInserted = with.size();
            undoRemoved.clear();
        }
        text_.insert(from, with);
    }
    // The caret goes after the inserted text and the selection is dropped.
    caret_ = anchor_ = from + with.size();
}

EditLine::Outcome EditLine::type(char character)
{
    if (static_cast<unsigned char>(character) < 0x20 || character == 0x7f)
        return Ignored;
    // At the limit typing only works over a selection, which it replaces, so the length never
    // grows past kLimit.
    if (!hasSelection() && text_.size() >= kLimit)
        return Ignored;
    replace(selectionStart(), selectionEnd(), std::string(1, character));
    return Changed;
}

EditLine::Outcome EditLine::paste(const std::string& text)
{
    // One change, as if typed: what a single undo takes back.
    const size_t room = kLimit - (text_.size() - (selectionEnd() - selectionStart()));
    std::string typed;
    for (char c : text.substr(0, text.find_first_of("\r\n"))) {
        // Control characters are dropped without using up room.
        if (typed.size() < room && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            typed += c;
    }
    if (typed.empty())
        return Ignored;
    replace(selectionStart(), selectionEnd(), typed);
    return Changed;
}

EditLine::Outcome EditLine::undo()
{
    const std::string before = text_;
    const std::string restored = undoRemoved;
    const size_t from = undoPosition < text_.size() ? undoPosition : text_.size();
    const size_t to = from + undoInserted < text_.size() ? from + undoInserted : text_.size();
    // The step starts afresh, so replacing makes it the undo's own undo.
    undoInserted = 0;
    undoRemoved.clear();
    replace(from, to, restored);
    // The restored text ends up selected. When the text did not change, the result is Moved rather
    // than Changed.
    anchor_ = undoPosition;
    caret_ = undoPosition + undoInserted;
    return text_ != before ? Changed : Moved;
}

std::string EditLine::selectedText() const
{
    return text_.substr(selectionStart(), selectionEnd() - selectionStart());
}

EditLine::Outcome EditLine::press(EditKey key, bool shift)
{
    switch (key) {
    case EditKey::Left:
        // From the caret, wherever the selection began.
        placeCaret(caret_ > 0 ? caret_ - 1 : 0, shift);
        return Moved;
    case EditKey::Right:
        placeCaret(caret_ + 1, shift);
        return Moved;
    case EditKey::WordLeft:
        placeCaret(wordStartBefore(caret_), shift);
        return Moved;
    case EditKey::WordRight:
        placeCaret(nextWordStart(caret_), shift);
        return Moved;
    case EditKey::SelectAll:
        selectAll();
        return Moved;
    case EditKey::Home:
        placeCaret(0, shift);
        return Moved;
    case EditKey::End:
        placeCaret(text_.size(), shift);
        return Moved;
    case EditKey::Backspace:
        if (hasSelection()) {
            replace(selectionStart(), selectionEnd(), std::string());
            return Changed;
        }
        if (caret_ == 0)
            return Ignored;
        replace(caret_ - 1, caret_, std::string());
        return Changed;
    case EditKey::Delete:
        if (hasSelection()) {
            replace(selectionStart(), selectionEnd(), std::string());
            return Changed;
        }
        // With the caret at the end of the text there is nothing to delete.
        if (caret_ >= text_.size())
            return Ignored;
        replace(caret_, caret_ + 1, std::string());
        return Changed;
    case EditKey::Undo:
        return undo();
    case EditKey::Return:
        return Finished;
    case EditKey::Escape:   // the system's one-line edit box ignores it too
    case EditKey::None:
        break;
    }
    return Ignored;
}

std::vector<EditMenuItem> editMenu(const EditLine& line, bool clipboardHasText)
{
    const bool selected = line.hasSelection();
    // An empty text counts as all selected, so Select All is grayed then.
    const bool all = line.selectionStart() == 0 && line.selectionEnd() == line.text().size();
    return {
        {EditCommand::Undo, "&Undo", !line.canUndo()},
        {EditCommand::Separator, nullptr, false},
        {EditCommand::Cut, "Cu&t", !selected},
        {EditCommand::Copy, "&Copy", !selected},
        {EditCommand::Paste, "&Paste", !clipboardHasText},
        {EditCommand::Delete, "&Delete", !selected},
        {EditCommand::Separator, nullptr, false},
        {EditCommand::SelectAll, "Select &All", all},
    };
}
