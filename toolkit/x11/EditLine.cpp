#include "toolkit/x11/EditLine.h"

void EditLine::setText(const std::string& text)
{
    text_ = text.substr(0, kLimit);
    caret_ = anchor_ = text_.size();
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

void EditLine::removeSelection()
{
    const size_t from = selectionStart();
    text_.erase(from, selectionEnd() - from);
    caret_ = anchor_ = from;
}

EditLine::Outcome EditLine::type(char character)
{
    if (static_cast<unsigned char>(character) < 0x20 || character == 0x7f)
        return Ignored;
    if (!hasSelection() && text_.size() >= kLimit)
        return Ignored;
    removeSelection();
    text_.insert(caret_, 1, character);
    caret_ = anchor_ = caret_ + 1;
    return Changed;
}

EditLine::Outcome EditLine::paste(const std::string& text)
{
    Outcome outcome = Ignored;
    for (char c : text.substr(0, text.find_first_of("\r\n"))) {
        if (type(c) == Changed)
            outcome = Changed;
    }
    return outcome;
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
            removeSelection();
            return Changed;
        }
        if (caret_ == 0)
            return Ignored;
        text_.erase(caret_ - 1, 1);
        caret_ = anchor_ = caret_ - 1;
        return Changed;
    case EditKey::Delete:
        if (hasSelection()) {
            removeSelection();
            return Changed;
        }
        if (caret_ >= text_.size())
            return Ignored;
        text_.erase(caret_, 1);
        return Changed;
    case EditKey::Return:
        return Finished;
    case EditKey::Escape:   // the system's one-line edit box ignores it too
    case EditKey::None:
        break;
    }
    return Ignored;
}
