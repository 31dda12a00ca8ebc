// EditLine: the text, caret and selection of the one-line edit box, and what
// each key does to them, following the system's single-line edit control:
// Return ends the edit, Escape does nothing, arrows move the caret from
// where it is (a word at a time with Control) and drop the selection unless
// Shift holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The keys the box acts on beside typed characters.
// WordLeft and WordRight are Left and Right with Control held, SelectAll
// is Control and A.
enum class EditKey { None, Left, Right, WordLeft, WordRight, Home, End, Backspace, Delete, Return,
                     Escape, SelectAll };

class EditLine {
public:
    enum Outcome { Ignored, Moved, Changed, Finished };

    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    size_t caret() const { return caret_; }
    // The selection runs between the anchor and the caret, either way round.
    size_t selectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    size_t selectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
    bool hasSelection() const { return anchor_ != caret_; }

    void selectAll();
    // Puts the caret at `position` (clamped); with `extend` the selection
    // stretches from its anchor to there.
    void placeCaret(size_t position, bool extend);

    // A double click at `position` (clamped): the word there with the spaces
    // after it, or the run of spaces there.
    void selectWordAt(size_t position);

    // A typed character (Latin-1, 0x20 and above) replaces the selection.
    Outcome type(char character);
    // Pasted text replaces the selection as if typed, up to its first line
    // break, as in the system's one-line box.
    Outcome paste(const std::string& text);
    std::string selectedText() const;
    Outcome press(EditKey key, bool shift);

    // Texts longer than this are not typed into; the field reads 255 at most.
    static constexpr size_t kLimit = 1024;

private:
    void removeSelection();
    // The start of the word before or at `from`, and the start of the next
    // word after it: words are runs without spaces.
    size_t wordStartBefore(size_t from) const;
    size_t nextWordStart(size_t from) const;

    std::string text_;
    size_t caret_ = 0;
    size_t anchor_ = 0;
};
