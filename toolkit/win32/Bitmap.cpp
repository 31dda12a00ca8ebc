// Bitmap on GDI: the library's bitmap resources as device-dependent bitmaps,
// drawn with BitBlt, AlphaBlend and a mask of the key colour. The artwork of
// a larger scale is a zlib-compressed bitmap file among the data resources,
// inflated into a bitmap like the screen's the first time it is drawn.
#include "toolkit/Bitmap.h"

#include "toolkit/Canvas.h"
#include "toolkit/win32/Handles.h"

#include <zlib.h>

#include <cstring>
#include <new>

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

uint32_t le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The bytes of a data resource of the module; false when there is none.
bool findData(int32_t id, const unsigned char*& data, size_t& size)
{
    HMODULE module = win32::moduleHandle();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(static_cast<WORD>(id)),
                                MAKEINTRESOURCEA(10));   // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return false;
    data = static_cast<const unsigned char*>(bytes);
    size = SizeofResource(module, found);
    return size > 0;
}

// A bitmap like the screen's, made from the headers and bits of a bitmap
// file of exactly width x height, as the system loads a BITMAP resource;
// null for anything else. Not a DIB section of the file's own palette
// format: the keyed blit's raster operations would then combine palette
// indices rather than colours. The bytes are read as untrusted: no read
// leaves `size`.
HBITMAP bitmapFromFile(const unsigned char* file, size_t size, int32_t width, int32_t height)
{
    if (size < 14 + sizeof(BITMAPINFOHEADER) || file[0] != 'B' || file[1] != 'M')
        return nullptr;
    const uint32_t bitsOffset = le32(file + 10);
    BITMAPINFOHEADER header;
    std::memcpy(&header, file + 14, sizeof header);
    const int32_t rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const uint32_t bits = header.biBitCount;
    if (header.biSize < sizeof header || header.biWidth != width || rows != height ||
        header.biPlanes != 1 || header.biCompression != BI_RGB ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return nullptr;
    uint32_t colours = bits <= 8 ? header.biClrUsed : 0;
    if (bits <= 8 && (colours == 0 || colours > (1u << bits)))
        colours = 1u << bits;
    const size_t headers = 14 + static_cast<size_t>(header.biSize) + colours * 4;
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (headers > bitsOffset || bitsOffset > size || stride * rows > size - bitsOffset)
        return nullptr;
    // The header the system reads, with the palette right behind it.
    const size_t infoSize = sizeof(BITMAPINFOHEADER) + colours * 4;
    unsigned char* info = new (std::nothrow) unsigned char[infoSize];
    if (!info)
        return nullptr;
    std::memcpy(info, &header, sizeof header);
    reinterpret_cast<BITMAPINFOHEADER*>(info)->biSize = sizeof header;
    reinterpret_cast<BITMAPINFOHEADER*>(info)->biClrUsed = colours;
    std::memcpy(info + sizeof header, file + 14 + header.biSize, colours * 4);
    HDC screen = GetDC(nullptr);
    HBITMAP made = screen ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    const int copied = made ? SetDIBits(screen, made, 0, static_cast<UINT>(rows),
                                        file + bitsOffset, reinterpret_cast<BITMAPINFO*>(info),
                                        DIB_RGB_COLORS)
                            : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    delete[] info;
    if (made && copied != rows) {
        DeleteObject(made);
        made = nullptr;
    }
    return made;
}

}  // namespace

NativeImage* Bitmap::loadScaledImage(int32_t percent)
{
    int32_t id = 0, width = 0, height = 0;
    const unsigned char* data = nullptr;
    size_t size = 0;
    if (!scaledArtwork(percent, id, width, height) || !findData(id, data, size))
        return nullptr;
    // The largest bitmap file of that size: file and info headers with room
    // for the later header versions, a full palette, 32 bits a pixel. Held
    // before anything is allocated, so a corrupt resource cannot ask for more.
    const size_t bound = 14 + 124 + 256 * 4 + static_cast<size_t>(width) * 4 * height;
    unsigned char* file = new (std::nothrow) unsigned char[bound];
    if (!file)
        return nullptr;
    uLongf length = static_cast<uLongf>(bound);
    HBITMAP image = nullptr;
    if (uncompress(file, &length, data, static_cast<uLong>(size)) == Z_OK)
        image = bitmapFromFile(file, length, width, height);
    delete[] file;
    return win32::toNative(image);
}

void Bitmap::freeImage(NativeImage* image)
{
    if (image)
        DeleteObject(win32::handleOf(image));
}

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

void Bitmap::blit(Canvas* canvas, const Rect& destination, const Point& source)
{
    HDC target = win32::deviceContextOf(canvas);
    DeviceBlit d;
    if (!target || !mapBlit(canvas, destination, source, d))
        return;
    NativeImage* image = imageAt(canvas->scale());
    if (!image)
        return;
    MemoryDc memory(target);
    if (!memory.hold(win32::handleOf(image)))
        return;
    BitBlt(target, d.x, d.y, d.w, d.h, memory.get(), d.sx, d.sy, SRCCOPY);
}

void Bitmap::blitBlended(Canvas* canvas, const Rect& destination, const Point& source,
                         unsigned char opacity)
{
    HDC target = win32::deviceContextOf(canvas);
    DeviceBlit d;
    if (!target || !mapBlit(canvas, destination, source, d))
        return;
    NativeImage* image = imageAt(canvas->scale());
    if (!image)
        return;
    MemoryDc memory(target);
    if (!memory.hold(win32::handleOf(image)))
        return;
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, opacity, 0};
    AlphaBlend(target, d.x, d.y, d.w, d.h, memory.get(), d.sx, d.sy, d.w, d.h, blend);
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
    DeviceBlit d;
    if (!target || !mapBlit(canvas, destination, source, d))
        return;
    NativeImage* loaded = imageAt(canvas->scale());
    NativeImage** keyed = maskAt(canvas->scale());
    if (!loaded || !keyed)
        return;
    HBITMAP image = win32::handleOf(loaded);
    if (!*keyed)
        *keyed = win32::toNative(makeMask(image, keyColor, target));
    if (!*keyed)
        return;

    const int w = d.w, h = d.h;
    if (w <= 0 || h <= 0)
        return;
    const int x = d.x, y = d.y;
    const int sx = d.sx, sy = d.sy;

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
        !maskDc.hold(win32::handleOf(*keyed)) ||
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
