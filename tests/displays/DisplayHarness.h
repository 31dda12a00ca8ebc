// DisplayHarness: what the display, text field, menu and pad tests share: a
// visible frame inside a test window of its own, with an editor and a tiny
// effect whose host records edit announcements; a memory surface to paint
// into and read back; and real input from a second thread.
#pragma once

#include "controls/ValueListener.h"
#include "editor/GuiEditor.h"
#include "host/ExtendedEffect.h"
#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"
#include "toolkit/win32/Handles.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

// An effect with nothing to process; its host callback records begin and
// end of edits as (code, index) in the order they arrive.
class RecordingEffect : public ExtendedEffect {
public:
    RecordingEffect();
    void renderAdd(float**, float**, int32_t) override {}

    static std::vector<std::pair<int32_t, int32_t>> editCalls();
    static void clearEditCalls();
};

// A frame that keeps the notices it is sent.
class NoticeFrame : public Frame {
public:
    NoticeFrame(const Rect& bounds, HWND parent, GuiEditor* editor);
    void onButtonDown(Canvas* canvas, const Point& where) override;
    void onNotice(Widget* sender, const char* message) override;

    std::vector<std::pair<Widget*, std::string>> notices;
    // Presses the frame has finished handing on; read by the input thread.
    std::atomic<int> pressesHandled{0};
};

// Records every change a control reports, with a snapshot of what the test
// wants to know about it, taken on the UI thread during the call.
class RecordingListener : public ValueListener {
public:
    void onValueChange(Canvas* canvas, Control* control) override;

    struct Call {
        Control* control;
        float value;
        std::string text;   // a text field's text when it is one
        bool hadCanvas;
    };
    std::vector<Call> snapshot();
    int count() const { return calls.load(); }
    void clear();

    // A pad's values as last reported; read by the input thread.
    std::atomic<float> lastPadX{-1.0f};
    std::atomic<float> lastPadY{-1.0f};

private:
    std::mutex lock;
    std::vector<Call> log;
    std::atomic<int> calls{0};
};

// A 308 x 214 frame in a visible, foreground top-level window.
class DisplayWindow {
public:
    DisplayWindow();
    ~DisplayWindow();

    NoticeFrame* frame() const { return frame_; }
    GuiEditor* editor() const { return editor_; }
    HWND frameWindow() const { return win32::windowOf(frame_); }
    // Screen position of a point of the frame window.
    POINT toScreen(int x, int y) const;
    // Runs this thread's messages until `done` or a few seconds have passed.
    bool pumpUntil(const std::function<bool()>& done, int limitMs = 5000);

private:
    HWND host;
    RecordingEffect* effect;   // owns editor_
    GuiEditor* editor_;
    NoticeFrame* frame_;
};

// The user's side: run from a second thread while the UI thread pumps.
class UserScript {
public:
    explicit UserScript(DisplayWindow& window) : window(window) {}

    // In frame-window coordinates; returns once the frame window has seen
    // the pointer there. Not while a control's drag loop holds the thread.
    void moveTo(int frameX, int frameY);
    // Only moves the pointer: for a control's own drag loop to pick up.
    void dragTo(int frameX, int frameY);
    void leftDown();
    void leftUp();
    void rightDown();
    void rightUp();
    // Holds the button until the frame has handled the press, so the
    // control reads it down whatever the timing.
    void click(int frameX, int frameY);
    void rightClick(int frameX, int frameY);
    void key(WORD vk);
    void type(const char* digitsAndLowerCase);
    // `xdotool keydown shift` and friends, run at the X level so that Wine
    // keeps the modifier down across pointer moves.
    void xdotool(const char* arguments);
    // Polls `condition` until it holds; records a failure after a few seconds.
    bool waitFor(const std::function<bool()>& condition, const char* what, int limitMs = 5000);
    // The visible pop-up menu window, or null.
    static HWND openMenuWindow();

    std::vector<std::string> failures;

private:
    DisplayWindow& window;
};

// Runs `script` on a second thread while this thread pumps messages; returns
// the script's failures (empty when all went well). Releases the mouse
// button and the X modifiers afterwards, whatever happened.
std::vector<std::string> runUserScript(DisplayWindow& window,
                                       const std::function<void(UserScript&)>& script);

// A 32-bit memory surface of the frame's size with a Canvas over it,
// cleared to `paper`.
class PixelSurface {
public:
    PixelSurface(Frame* owner, COLORREF paper);
    ~PixelSurface();

    Canvas* canvas() const { return canvas_; }
    COLORREF pixel(int x, int y) const;

    static constexpr int kWidth = 308;
    static constexpr int kHeight = 214;

private:
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    Canvas* canvas_;
};
