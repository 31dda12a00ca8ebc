// NoPlatform: the toolkit's platform seam filled with nothing, for tests of
// the neutral part that link no window system. There is no window, no
// surface and no image: frames stay windowless, canvases and bitmaps draw
// nothing, the pointer rests at (0, 0) with no button down, and time stands.
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"
#include "toolkit/OffscreenCanvas.h"
#include "toolkit/Platform.h"
#include "toolkit/WindowCanvas.h"

#include <new>

uint32_t platform::tickCount() { return 0; }
void platform::sleepFor(uint32_t) {}
uint32_t platform::doubleClickTime() { return 500; }
bool platform::refusesWindowlessEditor() { return false; }
uint32_t platform::currentThreadId() { return 1; }
bool platform::enterUiThread() { return false; }
void platform::leaveUiThread() {}
bool platform::dispatchPendingPaint(NativeWindow*) { return false; }
ButtonState platform::buttonState(NativeWindow*) { return 0; }
Point platform::pointerPosition(NativeWindow*) { return Point(0, 0); }
bool platform::windowOrigin(NativeWindow*, Point&) { return false; }

Canvas::Canvas(Frame* owner, NativeSurface* surface, NativeWindow* window)
    : surface_(surface),
      window_(window),
      owner(owner),
      native(nullptr)
{
}

Canvas::~Canvas() = default;
void Canvas::applyPen() {}
void Canvas::applyBrush() {}
void Canvas::applyTextColor() {}
void Canvas::applyFont(FontStyle) {}
void Canvas::setPenPosition(const Point&) {}
void Canvas::drawLineTo(const Point&) {}
void Canvas::fillArea(const Rect&) {}
void Canvas::drawText(const char*, const Rect&, bool, TextAlign) {}

OffscreenCanvas::OffscreenCanvas(Frame* owner, int32_t width, int32_t height, Color back,
                                 const Point& where)
    : Canvas(owner, nullptr, nullptr), ownsBitmap(true), height_(height), width_(width),
      backColor(back)
{
    place = where;
}

OffscreenCanvas::~OffscreenCanvas() = default;
void OffscreenCanvas::blitTo(Canvas*, Rect, Point) {}

void Bitmap::loadImage() {}
NativeImage* Bitmap::loadScaledImage(int32_t) { return nullptr; }
void Bitmap::freeImage(NativeImage*) {}
void Bitmap::blit(Canvas*, const Rect&, const Point&) {}
void Bitmap::blitKeyed(Canvas*, const Rect&, const Point&) {}
void Bitmap::blitBlended(Canvas*, const Rect&, const Point&, unsigned char) {}

bool Frame::createNativeWindow(void*) { return false; }
void Frame::applyScaleToWindow() {}
void Frame::releaseNativeWindow() {}
void Frame::showCursor(CursorType) {}
void Frame::dispatchNativeEvents() {}

bool Frame::enableDropTarget(bool on)
{
    if (!dropRegistered && !on)
        return true;
    return false;   // never a window to register for
}

WindowCanvas::WindowCanvas(Frame* frame)
    : window(nullptr), surface(nullptr), canvas(new (std::nothrow) Canvas(frame, nullptr, nullptr))
{
}

WindowCanvas::~WindowCanvas() { delete canvas; }
