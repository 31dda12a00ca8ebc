// EditLine: the text, caret and selection of the one-line edit box, what
// each key does to them and what one undo puts back, following the system's
// single-line edit control: Return ends the edit, Escape does nothing,
// arrows move the caret from where it is (a word at a time with Control)
// and drop the selection unless Shift holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The keys the box acts on beside typed characters.
// WordLeft and WordRight are Left and Right with Control held, SelectAll
// is Control and A, Undo Control and Z.
enum class EditKey { None, Left, Right, WordLeft, WordRight, Home, End, Backspace, Delete, Return,
                     Escape, SelectAll, Undo };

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
    // Puts back what the last edit took out in place of what it put in, and
    // selects it; the system's box keeps one such step, so a second undo
    // undoes the first. With nothing to undo the caret goes to the start.
    Outcome undo();
    bool canUndo() const { return undoInserted > 0 || !undoRemoved.empty(); }
    // Pasted text replaces the selection as if typed, up to its first line
    // break, as in the system's one-line box.
    Outcome paste(const std::string& text);
    std::string selectedText() const;
    Outcome press(EditKey key, bool shift);

    // Texts longer than this are not typed into; the field reads 255 at most.
    static constexpr size_t kLimit = 1024;

private:
    // Every change of the text goes through here: `with` in place of the
    // characters from `from` to `to`, the caret after it, and the undo step
    // kept as the system keeps it (see below).
    void replace(size_t from, size_t to, const std::string& with);
    // The start of the word before or at `from`, and the start of the next
    // word after it: words are runs without spaces.
    size_t wordStartBefore(size_t from) const;
    size_t nextWordStart(size_t from) const;

    std::string text_;
    size_t caret_ = 0;
    size_t anchor_ = 0;
    // The one undo step: `undoRemoved` was taken out at `undoPosition`, and
    // `undoInserted` characters have been put in there since. Typing on at
    // either end of what was typed, Delete on at the same place and
    // Backspace on from it add to the step; any other change starts a new one.
    size_t undoPosition = 0;
    size_t undoInserted = 0;
    std::string undoRemoved;
};

// The box's own menu (a right click in it, Shift and F10, the menu key) as
// the system's box has it: its commands in its order, separators between
// the groups, its captions with their '&' keys.
enum class EditCommand { Separator, Undo, Cut, Copy, Paste, Delete, SelectAll };

struct EditMenuItem {
    EditCommand command;
    const char* caption;   // null for a separator
    bool grayed;
};

// The menu for the line as it is: Undo grayed with nothing to undo; Cut,
// Copy and Delete without a selection; Paste when the clipboard holds no
// text; Select All when all of it is selected already (an empty text too).
std::vector<EditMenuItem> editMenu(const EditLine& line, bool clipboardHasText);
