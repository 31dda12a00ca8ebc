// gyre-snapshot: loads Gyre.dll through its exported main exactly as a host
// does, selects a program, opens the editor in a visible top-level window,
// idles it, and writes the window's pixels as a PNG (through the platform's
// imaging component; a BMP beside it when that is missing).
//
//   gyre-snapshot [--program N] [--dll path] [--out picture.png]
//                 [--click x,y]...   (a click in the editor before the capture)
#include "host/EditorBase.h"
#include "host/EffectRecord.h"
#include "host/Opcodes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <wincodec.h>

namespace {

intptr_t hostCallback(EffectRecord*, int32_t code, int32_t, intptr_t, void*, float)
{
    return code == 1 ? 2400 : 0;   // the host's version; every other request: nothing
}

typedef EffectRecord* (*MainFn)(HostRequestFn);

LRESULT CALLBACK hostWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProcA(w, m, wp, lp);
}

void pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> bgra;   // top-down rows
};

Pixels capture(HWND window, int width, int height)
{
    Pixels out;
    out.width = width;
    out.height = height;
    out.bgra.assign(static_cast<size_t>(width) * height, 0);
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    GdiFlush();
    std::memcpy(out.bgra.data(), bits, out.bgra.size() * 4);
    for (uint32_t& p : out.bgra)
        p |= 0xff000000u;
    SelectObject(memory, previous);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    return out;
}

bool writePng(const Pixels& image, const std::string& path)
{
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
        return false;
    std::wstring wide(path.begin(), path.end());
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    bool ok = SUCCEEDED(factory->CreateStream(&stream)) &&
              SUCCEEDED(stream->InitializeFromFilename(wide.c_str(), GENERIC_WRITE)) &&
              SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
              SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
              SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) &&
              SUCCEEDED(frame->Initialize(nullptr)) &&
              SUCCEEDED(frame->SetSize(image.width, image.height));
    if (ok) {
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
        ok = SUCCEEDED(frame->SetPixelFormat(&format)) &&
             IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) &&
             SUCCEEDED(frame->WritePixels(
                 image.height, image.width * 4, static_cast<UINT>(image.bgra.size() * 4),
                 reinterpret_cast<BYTE*>(const_cast<uint32_t*>(image.bgra.data())))) &&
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

bool writeBmp(const Pixels& image, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const uint32_t imageSize = static_cast<uint32_t>(image.bgra.size() * 4);
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    fh.bfType = 0x4d42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + imageSize;
    ih.biSize = sizeof ih;
    ih.biWidth = image.width;
    ih.biHeight = -image.height;
    ih.biPlanes = 1;
    ih.biBitCount = 32;
    ih.biCompression = BI_RGB;
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&ih, sizeof ih, 1, f);
    std::fwrite(image.bgra.data(), imageSize, 1, f);
    return std::fclose(f) == 0;
}

void clickAt(HWND window, int x, int y)
{
    // A press the editor's controls see: the window procedure gets the
    // message, and the button state they read is really down meanwhile.
    POINT p = {x, y};
    ClientToScreen(window, &p);
    SetCursorPos(p.x, p.y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &in, sizeof in);
    Sleep(30);
    pump();
    in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &in, sizeof in);
    Sleep(30);
    pump();
}

} // namespace

int main(int argc, char** argv)
{
    int program = 0;
    std::string dll = "Gyre.dll";
    std::string out = "gyre-editor.png";
    std::vector<POINT> clicks;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--program" && i + 1 < argc) {
            program = std::atoi(argv[++i]);
        } else if (a == "--dll" && i + 1 < argc) {
            dll = argv[++i];
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--click" && i + 1 < argc) {
            POINT p = {0, 0};
            std::sscanf(argv[++i], "%ld,%ld", &p.x, &p.y);
            clicks.push_back(p);
        } else {
            std::fprintf(stderr,
                         "usage: gyre-snapshot [--program N] [--dll Gyre.dll] "
                         "[--out picture.png] [--click x,y]...\n");
            return 2;
        }
    }

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HMODULE module = LoadLibraryA(dll.c_str());
    MainFn entry = module ? reinterpret_cast<MainFn>(
                                reinterpret_cast<void*>(GetProcAddress(module, "main")))
                          : nullptr;
    if (!entry) {
        std::fprintf(stderr, "gyre-snapshot: cannot load main from %s\n", dll.c_str());
        return 1;
    }
    EffectRecord* record = entry(hostCallback);
    if (!record) {
        std::fprintf(stderr, "gyre-snapshot: the plug-in refused to start\n");
        return 1;
    }
    auto dispatch = [record](int32_t op, int32_t index, intptr_t value, void* ptr, float opt) {
        return record->dispatchEntry(record, op, index, value, ptr, opt);
    };
    dispatch(opOpen, 0, 0, nullptr, 0.0f);
    dispatch(opSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(opSetBlockSize, 0, 512, nullptr, 0.0f);
    dispatch(opSetProgram, 0, program, nullptr, 0.0f);

    EditorRect* rect = nullptr;
    if (!dispatch(opEditorRect, 0, 0, &rect, 0.0f) || !rect) {
        std::fprintf(stderr, "gyre-snapshot: the plug-in has no editor\n");
        return 1;
    }
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;

    WNDCLASSA wc = {};
    wc.lpfnWndProc = hostWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "GyreSnapshotHost";
    RegisterClassA(&wc);
    RECT r = {0, 0, width, height};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    AdjustWindowRect(&r, style, FALSE);
    HWND host = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "Gyre", style, 60, 60,
                                r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ShowWindow(host, SW_SHOW);
    SetForegroundWindow(host);
    pump();

    dispatch(opEditorOpen, 0, 0, host, 0.0f);
    for (int i = 0; i < 10; ++i) {
        pump();
        dispatch(opEditorIdle, 0, 0, nullptr, 0.0f);
        Sleep(20);
    }
    for (const POINT& p : clicks) {
        clickAt(host, p.x, p.y);
        for (int i = 0; i < 5; ++i) {
            pump();
            dispatch(opEditorIdle, 0, 0, nullptr, 0.0f);
            Sleep(20);
        }
    }
    pump();

    Pixels image = capture(host, width, height);
    bool written = writePng(image, out);
    if (!written) {
        std::string bmp = out + ".bmp";
        written = writeBmp(image, bmp);
        if (written)
            std::fprintf(stderr, "gyre-snapshot: no PNG encoder; wrote %s\n", bmp.c_str());
    }

    dispatch(opEditorClose, 0, 0, nullptr, 0.0f);
    DestroyWindow(host);
    pump();
    dispatch(opClose, 0, 0, nullptr, 0.0f);
    CoUninitialize();
    if (!written) {
        std::fprintf(stderr, "gyre-snapshot: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
