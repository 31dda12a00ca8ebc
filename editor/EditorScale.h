// EditorScale: which scale an editor is drawn at, from what its user chose
// for it, what they saved for new editors, what the host says and what the
// system says; and the size menu that lets them choose. Lives as long as the
// editor, so an instance keeps its size when the host closes and reopens it.
#pragma once

#include "toolkit/Geometry.h"
#include "toolkit/Platform.h"

#include <cstddef>
#include <cstdint>

class Frame;

// UI thread only.
class EditorScale {
public:
    // Reads the user's saved default again: when the host asks for the
    // editor's size and when the editor opens, never on every idle.
    void readSavedDefault();
    // The host's scale (the LV2 UI's ui:scaleFactor), already snapped; 0 when
    // the host says nothing usable.
    void setHostScale(int32_t percent) { hostScale = percent; }
    // The user's choice for this instance: an offered size, or 0 for Auto.
    void choose(int32_t percent);

    // The scale to draw at: the user's choice, the saved default, the host's,
    // then the system's for `window` (for a window about to be made when null).
    int32_t current(NativeWindow* window) const;
    // Whether a change of the system's scale would change current(): nothing
    // the user chose or saved and nothing from the host stands before it.
    bool followsSystem() const;

    // What the user did in the size menu.
    struct MenuAnswer {
        bool changed = false;   // the instance's size setting changed
        bool saved = false;     // "Use this size for new editors": written
    };
    // Shows the size menu for `frame` at `screen`, following `button` as the
    // note menu does, with the size `shown` (what the editor is drawn at)
    // checked, and takes the user's answer.
    MenuAnswer runMenu(Frame* frame, const Point& screen, ButtonState button, int32_t shown);

    // The menu's captions, '&' before an entry's key letter: Auto, then one
    // per offered size, then the save command. The user's manual quotes them
    // from here, so they cannot drift from what the menu shows.
    static const char kAutoCaption[];
    static const char kSaveCaption[];
    // "125%": the caption of an offered size, in at least 8 characters.
    static void sizeCaption(int32_t percent, char* text, size_t capacity);

private:
    int32_t chosen = 0;           // the instance's size; 0 for none
    bool chosenAuto = false;      // the instance follows the host and the system
    int32_t saved = 0;            // the saved default; 0 for none or Auto
    int32_t hostScale = 0;
};
