/*
 * Win32 helpers that GUI tests run on one UI thread. The thread pumps messages while checking a
 * condition, and InputScript runs a script on a second thread that moves the real cursor, presses
 * buttons through xdotool and types through SendInput. runUntilDone pumps until the script's
 * finished flag is set. Pixels come back as 0x00RRGGBB from memory device contexts, windows or
 * single GetPixel calls. MemorySurface holds a bitmap selected into a memory DC until it is
 * destroyed.
 */
#include "tests/support/GuiTestSupport.h"

#include "hostkit/win32/Screen.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kTestWindowClass[] = "GyreTestParent";

}  // namespace

void prepareGuiTests()
{
    // The system then neither scales this process's windows nor the coordinates it is given, so
    // positions and captures are device pixels.
    SetProcessDPIAware();
}

TestWindow::TestWindow(int width, int height, int x, int y) : window(nullptr)
{
    hostkit::Screen::registerWindowClass(kTestWindowClass,
                                         static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    window = CreateWindowExA(WS_EX_TOPMOST, kTestWindowClass, "Gyre test",
                             WS_POPUP | WS_CLIPCHILDREN, x, y, width, height, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    // On failure the handle stays null: handle() answers null and the destructor skips
    // DestroyWindow.
    if (!window)
        return;
    // Shown first and made foreground afterwards: Wine then leaves the window
    // to itself instead of handing it to the (absent) window manager, whose
    // answer it would wait two seconds for when the window is destroyed.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetForegroundWindow(window);
    UpdateWindow(window);
    // Lets the first paint happen before the test reads or clicks the window.
    pumpMessages();
}

TestWindow::~TestWindow()
{
    if (window)
        DestroyWindow(window);
    // Runs the destroy messages now, so they do not arrive during the next test.
    pumpMessages();
}

POINT TestWindow::toScreen(int x, int y) const { return hostkit::Screen::toScreen(window, x, y); }

void pumpMessages() { hostkit::Screen::pump(); }

bool pumpUntil(const std::function<bool()>& done, uint32_t limitMs)
{
    return hostkit::Screen::pumpUntil(done, limitMs);
}

PixelImage capturePixels(HDC memoryDc)
{
    PixelImage image;
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(memoryDc, OBJ_BITMAP));
    BITMAP info;
    // GetObjectA answers the bytes it wrote; anything short means no bitmap is selected, and the
    // image stays empty.
    if (!bitmap || GetObjectA(bitmap, sizeof info, &info) != sizeof info)
        return image;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks for row 0 first, the order PixelImage keeps.
    bi.bmiHeader.biHeight = -info.bmHeight;   // top down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    image.width = info.bmWidth;
    image.height = info.bmHeight;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    // GetDIBits wants the bitmap out of any device context.
    HBITMAP stand = CreateCompatibleBitmap(memoryDc, 1, 1);
    HGDIOBJ held = SelectObject(memoryDc, stand);
    HDC screen = GetDC(nullptr);
    // On failure the image is emptied, but the DC still gets its bitmap back below.
    if (!GetDIBits(screen, bitmap, 0, info.bmHeight, image.pixels.data(), &bi, DIB_RGB_COLORS))
        image = PixelImage();
    ReleaseDC(nullptr, screen);
    SelectObject(memoryDc, held);
    DeleteObject(stand);
    // Clears the top byte, which GetDIBits leaves unset for 32-bit pixels, so entries equal rgbOf
    // values.
    for (uint32_t& p : image.pixels)
        p &= 0x00FFFFFF;
    return image;
}

PixelImage captureWindow(HWND window)
{
    PixelImage image;
    // Fills only the Picture part; PixelImage adds functions, no data.
    static_cast<hostkit::Picture&>(image) = hostkit::Screen::grab(window);
    return image;
}

uint32_t readPixel(HDC dc, int x, int y)
{
    const COLORREF c = GetPixel(dc, x, y);
    // COLORREF holds 0x00BBGGRR; red and blue swap places, so 0x00332211 becomes 0x00112233.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

MemorySurface::MemorySurface(int width, int height, Color fill)
    : memory(nullptr), bitmap(nullptr), previous(nullptr)
{
    HDC screen = GetDC(nullptr);
    memory = CreateCompatibleDC(screen);
    // Made compatible with the screen, not the new memory DC, whose default bitmap is monochrome.
    bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    // The DC's own bitmap is kept so the destructor can put it back: a bitmap still selected
    // cannot be deleted.
    previous = SelectObject(memory, bitmap);
    HBRUSH brush = CreateSolidBrush(fill.colorRef());
    RECT all = {0, 0, width, height};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
}

MemorySurface::~MemorySurface()
{
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

bool writeBmp(const PixelImage& image, const char* path) { return image.writeBmp(path); }

long gdiObjectCount()
{
    const DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    // Only when the platform counts does a reading come back without probing.
    if (count)
        return static_cast<long>(count);
    // Wine answers 0. Its handle table has a fixed size, so fill the free
    // slots with brushes, count them, and give them back: what did not fit
    // is in use.
    const size_t kLimit = 1u << 20;
    std::vector<HBRUSH> probes;
    probes.reserve(70000);
    // kLimit stops the loop where brushes never run out.
    while (probes.size() < kLimit) {
        HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
        if (!b)
            break;
        probes.push_back(b);
    }
    for (HBRUSH b : probes)
        DeleteObject(b);
    if (probes.size() >= kLimit)
        return -1;
    // When 40,000 brushes fit, this answers 1,048,576 − 40,000 = 1,008,576; only differences
    // between readings mean anything.
    return static_cast<long>(kLimit - probes.size());
}

// -- Real input ---------------------------------------------------------------

InputScript::InputScript(std::function<void(InputScript&)> script)
    : finished(false), uiThread(GetCurrentThreadId())
{
    // The thread captures this object, so the InputScript must outlive it; the destructor's join
    // ensures that.
    worker = std::thread([this, script]() {
        script(*this);
        finished = true;
        // Wakes the UI thread's wait in runUntilDone.
        PostThreadMessageA(uiThread, WM_NULL, 0, 0);
    });
}

InputScript::~InputScript()
{
    // After a runUntilDone that hit its limit, this waits for the script to end.
    if (worker.joinable())
        worker.join();
}

bool InputScript::runUntilDone(uint32_t limitMs)
{
    const bool done = pumpUntil([this]() { return finished.load(); }, limitMs);
    if (done && worker.joinable())
        worker.join();
    return done;
}

void InputScript::moveTo(int x, int y)
{
    SetCursorPos(x, y);
    pause(10);
}

namespace {

// Pressed at the X level: a button Wine learnt of through SendInput is
// unknown to X, and the motion event of the next pointer warp, arriving a
// little later, would report it released again.
void sendButton(int button, bool up)
{
    // X numbers buttons 1 left, 2 middle, 3 right; any other value presses the left one.
    const int xButton = button == MouseRight ? 3 : button == MouseMiddle ? 2 : 1;
    char command[64];
    std::snprintf(command, sizeof command, "Z:\\usr\\bin\\xdotool %s %d",
                  up ? "mouseup" : "mousedown", xButton);
    runUnixProgram(command);
}

}  // namespace

void InputScript::press(int button)
{
    sendButton(button, false);
    pause(10);
}

void InputScript::release(int button)
{
    sendButton(button, true);
    pause(10);
}

bool InputScript::pressUntil(int button, const std::function<bool()>& seen, uint32_t limitMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        press(button);
        // Each press gets one second to be seen before it is released and tried again.
        if (waitFor(seen, 1000))
            return true;
        release(button);
        // The limit is checked only after a failed attempt, so a call can run up to about a second
        // past limitMs.
        if (GetTickCount() - start > limitMs)
            return false;
    }
}

void InputScript::click(int x, int y, int button)
{
    moveTo(x, y);
    press(button);
    release(button);
}

void InputScript::sendKey(WORD virtualKey, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = virtualKey;
    // Adds the scan code to the virtual key, for receivers that read scan codes.
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

void InputScript::key(WORD virtualKey)
{
    sendKey(virtualKey, false);
    sendKey(virtualKey, true);
    pause(10);
}

void InputScript::typeText(const char* text)
{
    for (const char* c = text; *c; ++c) {
        // The low byte is the virtual key, bit 0x100 means Shift; -1 means no key makes the
        // character, which is skipped.
        const SHORT scan = VkKeyScanA(*c);
        if (scan == -1)
            continue;
        const WORD vk = static_cast<WORD>(scan & 0xFF);
        const bool shifted = (scan & 0x100) != 0;
        if (shifted)
            sendKey(VK_SHIFT, false);
        sendKey(vk, false);
        sendKey(vk, true);
        if (shifted)
            sendKey(VK_SHIFT, true);
        pause(5);
    }
}

void InputScript::holdModifier(const char* name, bool down)
{
    std::string command = "Z:\\usr\\bin\\xdotool ";
    command += down ? "keydown " : "keyup ";
    command += name;
    runUnixProgram(command.c_str());
}

bool InputScript::waitFor(const std::function<bool()>& condition, uint32_t limitMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        // The condition is asked once more, so one that turned true right at the limit still
        // counts.
        if (GetTickCount() - start > limitMs)
            return condition();
        Sleep(2);
    }
    return true;
}

void InputScript::pause(uint32_t ms) { Sleep(ms); }

int runUnixProgram(const char* commandLine)
{
    // A writable copy, because CreateProcessA may modify the command line it is given.
    std::vector<char> line(commandLine, commandLine + std::strlen(commandLine) + 1);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return -1;
    // After 30 s the wait gives up; a program still running then yields STILL_ACTIVE as its code.
    WaitForSingleObject(pi.hProcess, 30000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}
