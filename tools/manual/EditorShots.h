// EditorShots: the product's editor, linked in, opened in a top-level X11
// window of ours the way a host opens it, and its pictures taken: as it
// opens, with the credits shown, with the size menu open; and the places of
// its controls read back from the open frame.
#pragma once

#include "hostkit/Effect.h"
#include "hostkit/x11/Screen.h"
#include "tools/manual/Facts.h"

#include <memory>
#include <vector>

class ModulatorEditor;

// One at a time: the editor it makes is remembered in a global the factory sets.
class EditorShots {
public:
    EditorShots();
    ~EditorShots();

    bool ok() const { return display.ok() && effect.ok() && editor; }

    // Opens the editor at `percent` on program `program` (from 0); false
    // when it does not open or paint.
    bool open(int32_t percent, int32_t program);
    void close();
    void selectProgram(int32_t program);

    // The editor's window as it shows now, once two looks agree.
    hostkit::Picture picture();
    // A click on the credits' hot spot, then the picture, then a click to close.
    hostkit::Picture creditsPicture();
    // A right press on the bare backdrop, the editor with its size menu open
    // beside it, then Escape.
    hostkit::Picture sizeMenuPicture();

    // The numbered controls, in the order they are numbered: the frame's
    // children grouped by what they set.
    std::vector<ControlPlace> controls();

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    void idle(int passes);
    void click(int32_t x, int32_t y, int button);

    hostkit::Screen display;
    hostkit::Plugin plugin;
    hostkit::Effect effect;
    ModulatorEditor* editor;   // the effect's; lives as long as `effect`
    xcb_window_t host = 0;
    int32_t percent_ = 100;
    int32_t width_ = 0, height_ = 0;
};
