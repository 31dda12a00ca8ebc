// ScaleChoice: which of the offered scales an editor opens at, from what the
// user chose, what the host says and what the system says, and the text the
// user's saved default is kept in. Plain functions of their inputs, so that
// every source can be read on its own and a wrong one never costs more than
// falling back to the next.
#pragma once

#include <cstddef>
#include <cstdint>

// Every scale below is a percentage of the editor's logical size; 0 stands
// for "not known" (absent, unreadable or implausible) wherever a scale is
// taken or answered.
struct ScaleSources {
    int32_t chosen = 0;   // the user's choice for this editor instance
    bool chosenAuto = false;   // the user chose to follow the host and the system
    int32_t saved = 0;    // the user's saved default
    int32_t host = 0;     // the host's scale, already snapped
    int32_t system = 0;   // the system's scale, already snapped
};

namespace scalechoice {

// Whether `percent` is one of the offered scales (100, 125, ... 300).
bool isOffered(int32_t percent);

// The first of chosen, saved, host and system that is offered; else 100. A
// choice of following the host and the system passes over the saved default.
// Host and system are never multiplied together: the host's scale already
// says what the host made of the system's.
int32_t choose(const ScaleSources& sources);

// A factor (1.0 = 100 %) from the host or the system, snapped to the nearest
// offered scale (a tie goes to the smaller) and kept within 100 to 300 %.
// 0 for no factor at all: not a number, 0 or less, or above 8, which no
// screen asks for and only a wrong value gives.
int32_t snap(double factor);

// The scale of an X resource database's Xft.dpi, as the root window's
// RESOURCE_MANAGER holds it (`text` need not end in a 0), over 96 dots per
// inch, snapped. 0 when the entry is missing, is not a plain decimal number,
// or lies outside 24 to 768 dots per inch (a quarter to eight times 96).
int32_t fromXftDpi(const char* text, size_t length);

// The scale of a GDK_SCALE value: a whole number from 1 to 8, nothing else.
// 0 for null, empty or anything else.
int32_t fromGdkScale(const char* value);

// The saved default's text: "scale=NNN" with NNN an offered scale, or
// "scale=auto", then a line end ("\n" or "\r\n") or none, and nothing more.
// Answers the scale, or 0 for "auto" and for any other text (so a corrupt
// file means the same as none).
int32_t parseSetting(const char* text, size_t length);
// Writes the text for `percent` (0 or any scale not offered: "auto") into
// `out`, with its line end, and answers its length; 0 when it does not fit.
size_t formatSetting(int32_t percent, char* out, size_t capacity);

}  // namespace scalechoice
