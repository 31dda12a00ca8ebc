#include "DisplayHarness.h"

#include "tests/support/GuiTestSupport.h"

#include "controls/Control.h"
#include "controls/TextField.h"
#include "controls/WaveformPad.h"
#include "host/Opcodes.h"
#include "hostkit/win32/Screen.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <thread>

#include <ole2.h>

namespace {

std::mutex editLock;
std::vector<std::pair<int32_t, int32_t>> editLog;

intptr_t recordingHost(EffectRecord*, int32_t code, int32_t index, intptr_t, void*, float)
{
    if (code == reqBeginEdit || code == reqEndEdit) {
        std::lock_guard<std::mutex> guard(editLock);
        editLog.emplace_back(code, index);
        return 1;
    }
    return 0;
}


// Where the UI thread last saw the pointer, in screen coordinates packed
// into the low and high words: whichever of its windows the pointer was over.
std::atomic<LONG> seenPointer{-1};
HHOOK mouseHook = nullptr;

LRESULT CALLBACK watchMouse(int code, WPARAM wParam, LPARAM lParam)
{
    if (code >= 0 && wParam == WM_MOUSEMOVE) {
        const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
        seenPointer = static_cast<LONG>(MAKELONG(info->pt.x, info->pt.y));
    }
    return CallNextHookEx(mouseHook, code, wParam, lParam);
}

void sendMouse(DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

}  // namespace

RecordingEffect::RecordingEffect() : ExtendedEffect(recordingHost, 1, 2) {}

std::vector<std::pair<int32_t, int32_t>> RecordingEffect::editCalls()
{
    std::lock_guard<std::mutex> guard(editLock);
    return editLog;
}

void RecordingEffect::clearEditCalls()
{
    std::lock_guard<std::mutex> guard(editLock);
    editLog.clear();
}

NoticeFrame::NoticeFrame(const Rect& bounds, HWND parent, GuiEditor* editor)
    : Frame(bounds, parent, editor)
{
}

void NoticeFrame::onButtonDown(Canvas* canvas, const Point& where)
{
    Frame::onButtonDown(canvas, where);
    ++pressesHandled;
}

void NoticeFrame::onNotice(Widget* sender, const char* message)
{
    notices.emplace_back(sender, message ? message : "");
}

void RecordingListener::onValueChange(Canvas* canvas, Control* control)
{
    Call call{control, control->getValue(), std::string(), canvas != nullptr};
    if (auto* field = dynamic_cast<TextField*>(control)) {
        char text[256];
        field->getText(text);
        call.text = text;
    }
    if (auto* pad = dynamic_cast<WaveformPad*>(control)) {
        lastPadX = pad->padX;
        lastPadY = pad->padY;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        log.push_back(call);
    }
    ++calls;
}

std::vector<RecordingListener::Call> RecordingListener::snapshot()
{
    std::lock_guard<std::mutex> guard(lock);
    return log;
}

void RecordingListener::clear()
{
    std::lock_guard<std::mutex> guard(lock);
    log.clear();
    calls = 0;
}

DisplayWindow::DisplayWindow()
{
    // One host window for the whole run: destroying a top-level window
    // takes Wine two seconds under a bare X server.
    static TestWindow* shared = new TestWindow(PixelSurface::kWidth, PixelSurface::kHeight, 60, 60);
    host = shared->handle();
    effect = new RecordingEffect();
    editor_ = new GuiEditor(effect);   // the effect owns it
    frame_ = new NoticeFrame(Rect(0, 0, PixelSurface::kWidth, PixelSurface::kHeight), host,
                             editor_);
    if (!mouseHook)
        mouseHook = SetWindowsHookExA(WH_MOUSE, watchMouse, nullptr, GetCurrentThreadId());
    ShowWindow(host, SW_SHOW);
    SetForegroundWindow(host);
    SetActiveWindow(host);
    SetFocus(host);
    UpdateWindow(host);
    pumpUntil([] { return false; }, 50);
    RecordingEffect::clearEditCalls();
}

DisplayWindow::~DisplayWindow()
{
    delete frame_;
    delete effect;
    pumpUntil([] { return false; }, 20);
}

POINT DisplayWindow::toScreen(int x, int y) const
{
    POINT p{x, y};
    ClientToScreen(frameWindow(), &p);
    return p;
}

bool DisplayWindow::pumpUntil(const std::function<bool()>& done, int limitMs)
{
    return hostkit::Screen::pumpUntil(done, static_cast<uint32_t>(limitMs));
}

void UserScript::moveTo(int frameX, int frameY)
{
    // Wine reads the pointer back from X a little later, and a press sent
    // before that is undone when the late move arrives. So the pointer goes
    // one pixel aside and back, and each time the UI thread must have seen
    // it: that also drains any older pointer events still on their way.
    for (int dx : {1, 0}) {
        POINT p = window.toScreen(frameX + dx, frameY);
        SetCursorPos(p.x, p.y);
        const LONG packed = static_cast<LONG>(MAKELONG(p.x, p.y));
        waitFor([&] { return seenPointer.load() == packed; }, "the pointer to arrive");
    }
    // A thread keeps the key state it read last for up to 50 ms; handling
    // the move read it, and a press within that time would be read as up.
    Sleep(80);
}

void UserScript::dragTo(int frameX, int frameY)
{
    POINT p = window.toScreen(frameX, frameY);
    SetCursorPos(p.x, p.y);
}

void UserScript::leftDown()
{
    sendMouse(MOUSEEVENTF_LEFTDOWN);
    Sleep(10);
}

void UserScript::leftUp()
{
    sendMouse(MOUSEEVENTF_LEFTUP);
    Sleep(10);
}

void UserScript::rightDown()
{
    sendMouse(MOUSEEVENTF_RIGHTDOWN);
    Sleep(10);
}

void UserScript::rightUp()
{
    sendMouse(MOUSEEVENTF_RIGHTUP);
    Sleep(10);
}

void UserScript::click(int frameX, int frameY)
{
    const int before = window.frame()->pressesHandled.load();
    moveTo(frameX, frameY);
    leftDown();
    waitFor([&] { return window.frame()->pressesHandled.load() > before; }, "the press");
    leftUp();
}

void UserScript::rightClick(int frameX, int frameY)
{
    const int before = window.frame()->pressesHandled.load();
    moveTo(frameX, frameY);
    rightDown();
    waitFor([&] { return window.frame()->pressesHandled.load() > before; }, "the press");
    rightUp();
}

void UserScript::key(WORD vk)
{
    INPUT input[2] = {};
    input[0].type = INPUT_KEYBOARD;
    input[0].ki.wVk = vk;
    input[1] = input[0];
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof input[0]);
    Sleep(15);
}

void UserScript::type(const char* text)
{
    for (const char* c = text; *c; ++c) {
        WORD vk = (*c >= 'a' && *c <= 'z') ? static_cast<WORD>(*c - 'a' + 'A')
                                           : static_cast<WORD>(*c);
        key(vk);
    }
}

void UserScript::xdotool(const char* arguments)
{
    std::string command = std::string("Z:\\usr\\bin\\xdotool ") + arguments;
    if (runUnixProgram(command.c_str()) != 0)
        failures.push_back("xdotool " + std::string(arguments) + " failed");
}

bool UserScript::waitFor(const std::function<bool()>& condition, const char* what, int limitMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (static_cast<int>(GetTickCount() - start) > limitMs) {
            failures.push_back(std::string("timed out waiting for ") + what);
            return false;
        }
        Sleep(5);
    }
    return true;
}

HWND UserScript::openMenuWindow()
{
    HWND menu = FindWindowA("#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

std::vector<std::string> runUserScript(DisplayWindow& window,
                                       const std::function<void(UserScript&)>& script)
{
    UserScript input(window);
    std::atomic<bool> finished{false};
    std::thread user([&] {
        script(input);
        finished = true;
    });
    // The UI thread may sit in a control's drag loop or a menu loop for a
    // while; those pump on their own, this only covers the time between.
    bool done = window.pumpUntil([&] { return finished.load(); }, 30000);
    if (!done) {
        input.failures.push_back("the script did not finish");
        // Let go of whatever the script still holds so the loops end.
        sendMouse(MOUSEEVENTF_LEFTUP);
        input.key(VK_ESCAPE);
        window.pumpUntil([&] { return finished.load(); }, 10000);
    }
    user.join();
    return input.failures;
}

PixelSurface::PixelSurface(Frame* owner, COLORREF paper)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    previous = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(paper);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    canvas_ = new Canvas(owner, win32::toNative(dc), nullptr);
}

PixelSurface::~PixelSurface()
{
    delete canvas_;
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

COLORREF PixelSurface::pixel(int x, int y) const
{
    GdiFlush();
    return GetPixel(dc, x, y);
}

int main(int argc, char** argv)
{
    prepareGuiTests();
    // Held for the whole run: the last OleUninitialize of a thread takes
    // Wine seconds, and every test's frame and editor would pay it.
    OleInitialize(nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    OleUninitialize();
    return result;
}
