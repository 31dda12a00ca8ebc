/*
 * Implements the Windows Screen on the calling thread's message queue. makeWindow registers a
 * plain class once and shows a topmost captioned window, pump and pumpUntil drain the queue, and
 * grab copies client pixels through a DIB section into a Picture, which writePng encodes through
 * WIC. Nothing is kept between calls: each function takes its handles from the system and gives
 * them back before returning.
 */
#include "hostkit/win32/Screen.h"

#include <string>

#include <wincodec.h>

namespace hostkit {

namespace {

const char kWindowClass[] = "GyreHostWindow";

}  // namespace

bool Screen::registerWindowClass(const char* name, HBRUSH background)
{
    WNDCLASSA existing = {};
    // A class already registered under this name counts as success, so every makeWindow call can
    // ask again; the first registration's background stays.
    if (GetClassInfoA(GetModuleHandleA(nullptr), name, &existing))
        return true;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassA(&wc) != 0;
}

HWND Screen::makeWindow(int x, int y, int width, int height)
{
    // COLOR_WINDOW + 1 is the system-colour form a window class accepts in place of a real brush.
    if (!registerWindowClass(kWindowClass, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)))
        return nullptr;
    RECT r = {0, 0, width, height};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    // Grows the rectangle by the caption and borders so that the client area, not the outer frame,
    // is width x height; left and top become negative.
    AdjustWindowRect(&r, style, FALSE);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, kWindowClass, "Gyre", style, x, y,
                                  r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window)
        return nullptr;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
    // Dispatches what creating and showing the window queued before the caller uses it.
    pump();
    return window;
}

void Screen::destroyWindow(HWND window)
{
    if (window)
        DestroyWindow(window);
    pump();
}

void Screen::pump(const std::function<void(const MSG&)>& seen)
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        if (seen)
            seen(message);
    }
}

bool Screen::pumpUntil(const std::function<bool()>& done, uint32_t limitMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        pump();
        if (done())
            return true;
        if (GetTickCount() - start > limitMs)
            return done();
        // Sleeps up to 5 ms, waking early when any input arrives for this thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

Picture Screen::grab(HWND window, int width, int height)
{
    Picture picture;
    if (width <= 0 || height <= 0)
        return picture;
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The DIB holds 32-bit words with no row padding, so pixel (x, y) is word y * width + x.
    HBITMAP dib = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib) {
        HGDIOBJ previous = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
        // GDI may batch the blit; flushing makes sure the bits are written before they are read.
        GdiFlush();
        picture.width = width;
        picture.height = height;
        picture.pixels.resize(static_cast<size_t>(width) * height);
        const uint32_t* source = static_cast<const uint32_t*>(bits);
        // Each word is blue, green, red, then an unused byte; the mask clears that byte, so a
        // pixel reads 0x00RRGGBB.
        for (size_t i = 0; i < picture.pixels.size(); ++i)
            picture.pixels[i] = source[i] & 0x00FFFFFFu;
        SelectObject(memory, previous);
        DeleteObject(dib);
    }
    // Both DCs are given back on every path, including when the DIB could not be made.
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    return picture;
}

Picture Screen::grab(HWND window)
{
    RECT r;
    if (!GetClientRect(window, &r))
        return Picture();
    return grab(window, r.right - r.left, r.bottom - r.top);
}

POINT Screen::toScreen(HWND window, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(window, &p);
    return p;
}

namespace {

BOOL CALLBACK countChild(HWND, LPARAM counter)
{
    // EnumChildWindows also reaches children of children, so this counts every descendant.
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

}  // namespace

int Screen::childWindowCount(HWND parent)
{
    int count = 0;
    EnumChildWindows(parent, countChild, reinterpret_cast<LPARAM>(&count));
    return count;
}

bool Picture::writePng(const std::string& path) const
{
    if (width <= 0 || height <= 0)
        return false;
    IWICImagingFactory* factory = nullptr;
    // Fails, answering false, on a thread where COM has not been initialised.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
        return false;
    // Opaque: the grab leaves the fourth byte 0, which PNG would read as
    // transparent.
    std::vector<uint32_t> bgra(pixels);
    for (uint32_t& p : bgra)
        p |= 0xFF000000u;
    const std::wstring wide(path.begin(), path.end());
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    // Each step runs only if the one before it succeeded; the first failure leaves ok false and
    // later objects null.
    bool ok = SUCCEEDED(factory->CreateStream(&stream)) &&
              SUCCEEDED(stream->InitializeFromFilename(wide.c_str(), GENERIC_WRITE)) &&
              SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
              SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
              SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) &&
              SUCCEEDED(frame->Initialize(nullptr)) &&
              SUCCEEDED(frame->SetSize(width, height));
    if (ok) {
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
        // SetPixelFormat may substitute the nearest format the encoder supports, so 32bpp BGRA is
        // checked before rows of width * 4 bytes are written.
        ok = SUCCEEDED(frame->SetPixelFormat(&format)) &&
             IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) &&
             SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width) * 4,
                                          static_cast<UINT>(bgra.size() * 4),
                                          reinterpret_cast<BYTE*>(bgra.data()))) &&
             SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    }
    if (frame)
        frame->Release();
    if (encoder)
        encoder->Release();
    if (stream)
        stream->Release();
    factory->Release();
    return ok;
}

}  // namespace hostkit
