// WindowCanvas: a Canvas on a frame's window for drawing outside a paint (an
// idle repaint, a listener call after an edit or a menu choice). Lives for
// one piece of drawing on the stack of whoever draws.
#pragma once

#include "toolkit/Platform.h"

class Canvas;
class Frame;

// UI thread only. The surface is the platform's (GetDC on Win32); the canvas
// puts back its objects before the surface is given back.
class WindowCanvas {
public:
    // Without a frame, a window or a surface the canvas is still made, with no
    // surface: it draws nothing.
    explicit WindowCanvas(Frame* frame);
    ~WindowCanvas();   // deletes the canvas, then gives the surface back
    WindowCanvas(const WindowCanvas&) = delete;
    WindowCanvas& operator=(const WindowCanvas&) = delete;

    Canvas* get() const { return canvas; }   // null only when memory ran out
    bool hasSurface() const { return surface != nullptr; }
    bool usable() const { return canvas && surface; }

private:
    NativeWindow* window;      // borrowed; the frame's
    NativeSurface* surface;    // the window's, given back by the destructor
    Canvas* canvas;            // owned
};
