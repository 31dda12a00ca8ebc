// The X11 platform's definitions of the toolkit's opaque handles, shared by
// the files of this folder and by nothing outside it.
#pragma once

#include "toolkit/Geometry.h"
#include "toolkit/Platform.h"
#include "toolkit/x11/BmpImage.h"

#include <cairo/cairo.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

class Connection;
class DropReceiver;
class Frame;
class GdiFont;
class X11EditBox;

// What a canvas draws on: the cairo surface of a window, or of memory.
struct NativeSurface {
    cairo_surface_t* cairo = nullptr;   // owned by whoever made this record
    NativeWindow* window = nullptr;     // borrowed; null for memory
    // GDI's background mode as a fresh device context has it: a memory one
    // starts opaque, a window's canvas makes it transparent. Dotted lines and
    // opaque text read it.
    bool memory = false;
};

// A frame's window and everything that lives as long as it: the connection,
// the cairo surface, the open edit box and the drag-and-drop state.
struct NativeWindow {
    Connection* connection = nullptr;   // owned
    xcb_window_t id = XCB_WINDOW_NONE;
    xcb_window_t parent = XCB_WINDOW_NONE;
    Frame* frame = nullptr;             // borrowed; the frame owns this record
    int32_t width = 0;
    int32_t height = 0;
    NativeSurface surface;              // surface.cairo owned here
    bool destroyed = false;             // the server destroyed it with its parent
    X11EditBox* editBox = nullptr;      // borrowed; the text field owns it
    DropReceiver* drops = nullptr;      // owned while the drop target is on
    xcb_cursor_t cursor = XCB_CURSOR_NONE;   // owned; the one showCursor set
    bool resourcesChanged = false;      // the root's resource database changed since asked
};

// A Bitmap's pixels, ready for cairo; the mask is the same pixels with the
// key colour made transparent, kept from the first keyed blit on. The pixels
// of the artwork itself are shared with every bitmap that draws the same
// resource, and no one writes to them.
struct NativeImage {
    std::shared_ptr<const PixelRows> pixels;   // 0x00RRGGBB, rows top down
    cairo_surface_t* cairo = nullptr;          // owned; over `pixels`
};

// A canvas's own state on its surface.
struct NativeCanvasState {
    cairo_t* cr = nullptr;      // owned; null without a surface
    Point pen;                  // the current position, offset included
    bool opaqueBackground = false;
    GdiFont* font = nullptr;    // borrowed from the process's font cache
    bool underline = false;
};
