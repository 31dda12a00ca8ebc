// GuiTestSupport: what the Windows GUI tests share: a visible parent window to
// put frames in, message pumping with bounded waits on a condition, pixel
// readback and BMP screenshots (the host library's, hostkit/win32/Screen.h),
// and a second thread that drives the real mouse and keyboard (SetCursorPos,
// SendInput, modifiers held through xdotool).
#pragma once

#include "hostkit/Picture.h"
#include "toolkit/Geometry.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include <windows.h>

// Call once before any test makes a frame: the toolkit registers its window
// class and loads bitmaps from the test program's own module.
void prepareGuiTests();

// A visible, foreground top-level window whose client area starts at its
// top-left corner (a pop-up, no frame). Destroyed with the object.
class TestWindow {
public:
    TestWindow(int width, int height, int x = 40, int y = 40);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND handle() const { return window; }
    // Screen position of a point given in this window's client coordinates.
    POINT toScreen(int x, int y) const;

private:
    HWND window;
};

// Dispatches every message waiting for this thread.
void pumpMessages();
// Pumps until `done` answers true or `limitMs` has passed; answers `done()`.
// The limit only keeps a broken test from hanging: tests wait on the condition.
bool pumpUntil(const std::function<bool()>& done, uint32_t limitMs = 5000);

// Pixels as 0x00RRGGBB, rows top down, and as the toolkit's colours.
struct PixelImage : hostkit::Picture {
    Color color(int x, int y) const
    {
        const uint32_t p = at(x, y);
        return Color(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                     static_cast<uint8_t>(p));
    }
};

// 0x00RRGGBB of a Color, to compare with PixelImage entries.
inline uint32_t rgbOf(const Color& c)
{
    return (static_cast<uint32_t>(c.red) << 16) | (static_cast<uint32_t>(c.green) << 8) | c.blue;
}

// The bitmap currently selected in a memory device context.
PixelImage capturePixels(HDC memoryDc);
// The client area of a window as it is on the screen now.
PixelImage captureWindow(HWND window);
// One pixel of a device context (GetPixel), as 0x00RRGGBB.
uint32_t readPixel(HDC dc, int x, int y);

// A memory device context over a screen-compatible bitmap, filled with one
// colour: a surface to draw on and read back without a window.
class MemorySurface {
public:
    MemorySurface(int width, int height, Color fill = Color(0, 0, 0));
    ~MemorySurface();
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;

    HDC dc() const { return memory; }
    PixelImage pixels() const { return capturePixels(memory); }

private:
    HDC memory;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

// Writes a 24-bit BMP; false when the file cannot be written.
bool writeBmp(const PixelImage& image, const char* path);

// GDI objects in use by this process, up to a constant offset: compare two
// readings. Where the platform does not count them (Wine), fills the free
// handle slots to see how many are left; -1 when that finds no limit.
long gdiObjectCount();

// Real input from a second thread. Start the script, then keep the UI thread
// pumping (runUntilDone) so that the window, and any control's own drag loop,
// receive what the script does. All positions are screen coordinates.
class InputScript {
public:
    explicit InputScript(std::function<void(InputScript&)> script);
    ~InputScript();   // joins the thread
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;

    // [UI thread] Pumps messages until the script has finished; false on the limit.
    bool runUntilDone(uint32_t limitMs = 10000);

    // [script thread]
    void moveTo(int x, int y);
    void press(int button = MouseLeft);     // MouseLeft, MouseMiddle or MouseRight
    void release(int button = MouseLeft);
    void click(int x, int y, int button = MouseLeft);
    // Presses and waits until `seen` answers true; a press that went nowhere
    // (X had not mapped a window just shown) is released and made again.
    // False when nothing saw a press within `limitMs`.
    bool pressUntil(int button, const std::function<bool()>& seen, uint32_t limitMs = 5000);
    void key(WORD virtualKey);              // down and up
    void typeText(const char* text);        // printable ASCII
    // Held at the X level so pointer moves do not drop it: "shift", "ctrl", "alt".
    void holdModifier(const char* name, bool down);
    // Polls `condition` every few milliseconds; false when `limitMs` passed first.
    bool waitFor(const std::function<bool()>& condition, uint32_t limitMs = 5000);
    void pause(uint32_t ms);                // a short gap between synthetic events

private:
    void sendKey(WORD virtualKey, bool up);

    std::atomic<bool> finished;
    DWORD uiThread;   // woken when the script ends
    std::thread worker;
};

// Runs a Unix program through Wine's Z: drive and waits for it to finish;
// answers its exit code, or -1 when it could not be started.
int runUnixProgram(const char* commandLine);
