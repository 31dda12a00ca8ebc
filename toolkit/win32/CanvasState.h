// CanvasState: a Win32 canvas's own GDI objects and what it found selected in
// its device context, behind Canvas's opaque pointer. Shared by Canvas and
// OffscreenCanvas.
#pragma once

#include "toolkit/Platform.h"

#include <windows.h>

// Owned by one Canvas. At most one pen, brush and font of the canvas's own at
// a time, each selected in the device context while the canvas lives.
struct NativeCanvasState {
    HBRUSH brush = nullptr;        // owned
    HPEN pen = nullptr;            // owned
    HFONT font = nullptr;          // owned
    HBRUSH savedBrush = nullptr;   // what the device context had selected when
    HPEN savedPen = nullptr;       // the canvas was made; put back before ours
    HFONT savedFont = nullptr;     // are deleted
    int penStyle = PS_SOLID;       // PS_DOT for StrokeDotted
    // OffscreenCanvas only: its memory bitmap (owned) and the bitmap the
    // memory context held before it.
    HBITMAP memoryBitmap = nullptr;
    HBITMAP previousBitmap = nullptr;
};

// Selects back into `dc` what it held when the canvas was made, once: the
// saved objects are forgotten afterwards.
inline void putBackSelections(HDC dc, NativeCanvasState* state)
{
    if (!dc || !state)
        return;
    if (state->savedBrush)
        SelectObject(dc, state->savedBrush);
    if (state->savedPen)
        SelectObject(dc, state->savedPen);
    if (state->savedFont)
        SelectObject(dc, state->savedFont);
    state->savedBrush = nullptr;
    state->savedPen = nullptr;
    state->savedFont = nullptr;
}
