// Bitmap on GDI: the library's bitmap resources as device-dependent bitmaps,
// drawn with BitBlt, AlphaBlend and a mask of the key colour.
#include "toolkit/Bitmap.h"

#include "toolkit/Canvas.h"
#include "toolkit/win32/Handles.h"

namespace {

// A memory device context that puts back what it had selected and deletes
// itself on every way out of a function.
class MemoryDc {
public:
    explicit MemoryDc(HDC reference) : dc(CreateCompatibleDC(reference)) {}
    ~MemoryDc()
    {
        if (!dc)
            return;
        if (previous)
            SelectObject(dc, previous);
        DeleteDC(dc);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    // Selects `object` (once); false when there is no context or no object.
    bool hold(HGDIOBJ object)
    {
        if (!dc || !object)
            return false;
        HGDIOBJ was = SelectObject(dc, object);
        if (!was || was == HGDI_ERROR)
            return false;
        if (!previous)
            previous = was;
        return true;
    }
    // Takes the held object out again, so that it may be deleted.
    void putBack()
    {
        if (dc && previous) {
            SelectObject(dc, previous);
            previous = nullptr;
        }
    }
    HDC get() const { return dc; }

private:
    HDC dc;
    HGDIOBJ previous = nullptr;
};

// A bitmap this function made and deletes, after its MemoryDc has let go of
// it (declare it before the MemoryDc that holds it).
class OwnedBitmap {
public:
    explicit OwnedBitmap(HBITMAP bitmap) : bitmap(bitmap) {}
    ~OwnedBitmap()
    {
        if (bitmap)
            DeleteObject(bitmap);
    }
    OwnedBitmap(const OwnedBitmap&) = delete;
    OwnedBitmap& operator=(const OwnedBitmap&) = delete;
    HBITMAP get() const { return bitmap; }
    HBITMAP take()
    {
        HBITMAP b = bitmap;
        bitmap = nullptr;
        return b;
    }

private:
    HBITMAP bitmap;
};

}  // namespace

void Bitmap::loadImage()
{
    HBITMAP loaded = LoadBitmapA(win32::moduleHandle(),
                                 MAKEINTRESOURCEA(static_cast<WORD>(resourceId_ & 0xFFFF)));
    image_ = win32::toNative(loaded);
    BITMAP info;
    if (loaded && GetObjectA(loaded, sizeof info, &info) == sizeof info) {
        width_ = info.bmWidth;
        height_ = info.bmHeight;
    }
}

void Bitmap::freeImages()
{
    if (image_)
        DeleteObject(win32::handleOf(image_));
    if (mask)
        DeleteObject(win32::handleOf(mask));
    image_ = nullptr;
    mask = nullptr;
}

void Bitmap::blit(Canvas* canvas, const Rect& destination, const Point& source)
{
    HDC target = win32::deviceContextOf(canvas);
    if (!image_ || !target)
        return;
    MemoryDc memory(target);
    if (!memory.hold(win32::handleOf(image_)))
        return;
    BitBlt(target, destination.left + canvas->offset.x, destination.top + canvas->offset.y,
           destination.width(), destination.height(), memory.get(), source.x, source.y, SRCCOPY);
}

void Bitmap::blitBlended(Canvas* canvas, const Rect& destination, const Point& source,
                         unsigned char opacity)
{
    HDC target = win32::deviceContextOf(canvas);
    if (!image_ || !target)
        return;
    MemoryDc memory(target);
    if (!memory.hold(win32::handleOf(image_)))
        return;
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, opacity, 0};
    AlphaBlend(target, destination.left + canvas->offset.x, destination.top + canvas->offset.y,
               destination.width(), destination.height(), memory.get(), source.x, source.y,
               destination.width(), destination.height(), blend);
}

namespace {

// The one-bit mask of `image`: 1 exactly at the pixels of `key`.
HBITMAP makeMask(HBITMAP image, Color key, HDC canvasDc)
{
    MemoryDc imageDc(canvasDc);
    if (!imageDc.hold(image))
        return nullptr;
    BITMAP info;
    if (GetObjectA(image, sizeof info, &info) != sizeof info)
        return nullptr;
    POINT size = {info.bmWidth, info.bmHeight};
    DPtoLP(imageDc.get(), &size, 1);

    OwnedBitmap made(CreateBitmap(size.x, size.y, 1, 1, nullptr));
    MemoryDc maskDc(canvasDc);
    if (!maskDc.hold(made.get()))
        return nullptr;

    SetMapMode(imageDc.get(), GetMapMode(canvasDc));
    // Colour to monochrome: pixels equal to the background colour become 1.
    COLORREF previousBack = SetBkColor(imageDc.get(), key.colorRef());
    BitBlt(maskDc.get(), 0, 0, size.x, size.y, imageDc.get(), 0, 0, SRCCOPY);
    SetBkColor(imageDc.get(), previousBack);
    maskDc.putBack();
    return made.take();
}

}  // namespace

void Bitmap::blitKeyed(Canvas* canvas, const Rect& destination, const Point& source)
{
    HDC target = win32::deviceContextOf(canvas);
    if (!image_ || !target)
        return;
    HBITMAP image = win32::handleOf(image_);
    if (!mask)
        mask = win32::toNative(makeMask(image, keyColor, target));
    if (!mask)
        return;

    const int w = destination.width(), h = destination.height();
    if (w <= 0 || h <= 0)
        return;
    const int x = destination.left + canvas->offset.x, y = destination.top + canvas->offset.y;
    const int sx = source.x, sy = source.y;

    // Bitmaps are declared before the contexts holding them, so each context
    // lets go of its bitmap before the bitmap is deleted.
    OwnedBitmap inverseBits(CreateBitmap(w, h, 1, 1, nullptr));
    OwnedBitmap workBits(CreateCompatibleBitmap(target, w, h));
    OwnedBitmap saveBits(CreateCompatibleBitmap(target, w, h));
    MemoryDc sourceDc(target);
    MemoryDc inverseDc(target);
    MemoryDc maskDc(target);
    MemoryDc workDc(target);
    MemoryDc saveDc(target);
    if (!sourceDc.hold(image) || !inverseDc.hold(inverseBits.get()) ||
        !maskDc.hold(win32::handleOf(mask)) ||
        !workDc.hold(workBits.get()) || !saveDc.hold(saveBits.get()))
        return;

    // Step 5 blackens the key pixels in the image itself; the saved block
    // puts them back so the next draw from the same strip is right.
    BitBlt(saveDc.get(), 0, 0, w, h, sourceDc.get(), sx, sy, SRCCOPY);
    BitBlt(inverseDc.get(), 0, 0, w, h, maskDc.get(), sx, sy, NOTSRCCOPY);
    BitBlt(workDc.get(), 0, 0, w, h, target, x, y, SRCCOPY);
    BitBlt(workDc.get(), 0, 0, w, h, maskDc.get(), sx, sy, SRCAND);
    BitBlt(sourceDc.get(), sx, sy, w, h, inverseDc.get(), 0, 0, SRCAND);
    BitBlt(workDc.get(), 0, 0, w, h, sourceDc.get(), sx, sy, SRCPAINT);
    BitBlt(target, x, y, w, h, workDc.get(), 0, 0, SRCCOPY);
    BitBlt(sourceDc.get(), sx, sy, w, h, saveDc.get(), 0, 0, SRCCOPY);
}

HBITMAP win32::imageOf(const Bitmap* bitmap)
{
    return bitmap ? handleOf(bitmap->image()) : nullptr;
}
