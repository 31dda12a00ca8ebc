#include "toolkit/OffscreenCanvas.h"

#include "toolkit/Frame.h"

OffscreenCanvas::OffscreenCanvas(Frame* owner, int32_t width, int32_t height, Color back)
    : Canvas(owner, nullptr, nullptr),
      ownsBitmap(true),
      height_(height),
      width_(width),
      backColor(back),
      previousBitmap(nullptr)
{
    // Without a frame window the screen serves as the reference device.
    HWND reference = owner ? owner->window() : nullptr;
    HDC windowDc = GetDC(reference);
    if (!windowDc)
        return;
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(windowDc, width, height) : nullptr;
    ReleaseDC(reference, windowDc);
    if (!bitmap) {
        if (memory)
            DeleteDC(memory);
        return;   // a canvas without a device context draws nothing
    }
    previousBitmap = static_cast<HBITMAP>(SelectObject(memory, bitmap));
    dc = memory;
    window = reinterpret_cast<HWND>(bitmap);

    // Our pen and brush go into the memory context below; remember its own
    // so that they are out again before the context is deleted.
    savedBrush = static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH));
    savedPen = static_cast<HPEN>(GetCurrentObject(dc, OBJ_PEN));
    savedFont = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));

    const Rect whole(0, 0, width, height);
    setBrushColor(back);
    setStrokeColor(back);
    fillArea(whole);
    outlineRect(whole);
}

OffscreenCanvas::~OffscreenCanvas()
{
    putBackSelections();
    if (dc) {
        if (previousBitmap)
            SelectObject(dc, previousBitmap);
        DeleteDC(dc);
    }
    if (ownsBitmap && window)
        DeleteObject(reinterpret_cast<HBITMAP>(window));
    // The Canvas part only deletes our pen, brush and font now.
    dc = nullptr;
    window = nullptr;
}

void OffscreenCanvas::blitTo(Canvas* target, Rect destination, Point source)
{
    if (!dc || !target || !target->deviceContext())
        return;
    BitBlt(target->deviceContext(), destination.left + target->offset.x,
           destination.top + target->offset.y, destination.width(), destination.height(), dc,
           source.x, source.y, SRCCOPY);
}
