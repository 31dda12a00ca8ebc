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
