// OffscreenCanvas on GDI: a memory device context holding a bitmap like the
// frame window's.
#include "toolkit/OffscreenCanvas.h"

#include "toolkit/Frame.h"
#include "toolkit/Scale.h"
#include "toolkit/win32/CanvasState.h"
#include "toolkit/win32/Handles.h"

OffscreenCanvas::OffscreenCanvas(Frame* owner, int32_t width, int32_t height, Color back,
                                 const Point& where)
    : Canvas(owner, nullptr, nullptr), ownsBitmap(true), height_(height), width_(width),
      backColor(back)
{
    place = where;
    if (!native)
        return;   // a canvas without a device context draws nothing
    // Without a frame window the screen serves as the reference device.
    HWND reference = owner ? win32::windowOf(owner) : nullptr;
    HDC windowDc = GetDC(reference);
    if (!windowDc)
        return;
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(windowDc, deviceWidth(), deviceHeight()) : nullptr;
    ReleaseDC(reference, windowDc);
    if (!bitmap) {
        if (memory)
            DeleteDC(memory);
        return;
    }
    native->previousBitmap = static_cast<HBITMAP>(SelectObject(memory, bitmap));
    native->memoryBitmap = bitmap;
    surface_ = win32::toNative(memory);

    // Our pen and brush go into the memory context below; remember its own
    // so that they are out again before the context is deleted.
    native->savedBrush = static_cast<HBRUSH>(GetCurrentObject(memory, OBJ_BRUSH));
    native->savedPen = static_cast<HPEN>(GetCurrentObject(memory, OBJ_PEN));
    native->savedFont = static_cast<HFONT>(GetCurrentObject(memory, OBJ_FONT));

    const Rect whole(0, 0, width, height);
    setBrushColor(back);
    setStrokeColor(back);
    fillArea(whole);
    outlineRect(whole);
}

OffscreenCanvas::~OffscreenCanvas()
{
    HDC dc = win32::handleOf(surface_);
    if (native) {
        putBackSelections(dc, native);
        if (dc && native->previousBitmap)
            SelectObject(dc, native->previousBitmap);
    }
    if (dc)
        DeleteDC(dc);
    if (native && ownsBitmap && native->memoryBitmap) {
        DeleteObject(native->memoryBitmap);
        native->memoryBitmap = nullptr;
    }
    // The Canvas part only deletes our pen, brush and font now.
    surface_ = nullptr;
}

void OffscreenCanvas::blitTo(Canvas* target, Rect destination, Point source)
{
    HDC dc = win32::handleOf(surface_);
    HDC targetDc = win32::deviceContextOf(target);
    if (!dc || !targetDc)
        return;
    const Rect d = target->toDevice(destination);
    // The source is a point of this surface, without its drawing offset.
    const int32_t sx = scale::toDevice(place.x + source.x, scale_) - scale::toDevice(place.x, scale_);
    const int32_t sy = scale::toDevice(place.y + source.y, scale_) - scale::toDevice(place.y, scale_);
    BitBlt(targetDc, d.left, d.top, d.width(), d.height(), dc, sx, sy, SRCCOPY);
}
