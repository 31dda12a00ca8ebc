// A real frame in a real visible window for the controls: a tiny effect whose
// host callback records the edit announcements and idle requests, a GUI editor
// that owns the frame and counts its paced idles, and a listener that records
// every change it hears. The counters are atomics because the input script's
// thread waits on them while the UI thread runs a control's drag loop.
#pragma once

#include "tests/support/GuiTestSupport.h"

#include "controls/Control.h"
#include "controls/ValueListener.h"
#include "editor/GuiEditor.h"
#include "host/ExtendedEffect.h"
#include "toolkit/Frame.h"
#include "toolkit/win32/Handles.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// What the host was asked, in order. [UI thread] writes; counts may be read
// from the script thread.
struct HostLog {
    struct Request {
        int32_t code;
        int32_t index;
    };
    std::vector<Request> requests;
    std::atomic<int> beginEdits{0};
    std::atomic<int> endEdits{0};
    std::atomic<int> idles{0};

    int count(int32_t code) const;
};

class ListeningEffect : public ExtendedEffect {
public:
    ListeningEffect();
    void renderAdd(float**, float**, int32_t) override {}
};

class WindowEditor : public GuiEditor {
public:
    explicit WindowEditor(ExtendedEffect* effect) : GuiEditor(effect) {}
    void open(HWND parent, int width, int height);
    void close();

    // GuiEditor
    void pacedIdle() override;

    std::atomic<int> pacedIdles{0};
};

class WindowListener : public ValueListener {
public:
    struct Call {
        int tag;
        float value;
    };
    void onValueChange(Canvas* canvas, Control* control) override;

    std::vector<Call> calls;          // [UI thread]
    std::atomic<int> count{0};
    // Runs inside the control's press, before the call is recorded.
    std::function<void(Control*)> during;
    // Draws the control at once with the press's canvas, as a listener may;
    // then a value is reported again only when it changed, not again at
    // every pass until the next idle repaint.
    bool paintAtOnce = true;
};

// One window of the given size with a frame in it. Controls added with add()
// belong to the frame; close the fixture before checking leaks.
class ControlsWindow {
public:
    ControlsWindow(int width, int height, int32_t backdropId);
    ~ControlsWindow();

    // The frame takes over the caller's reference.
    template <class T>
    T* add(T* control)
    {
        frame()->addChild(control);
        return control;
    }
    // Paints the window once so idle repaints may run.
    void show();
    // The idle the host would run: repaints what changed.
    void idle() { editor->onIdle(); }
    Frame* frame() const { return editor->getFrame(); }
    HWND frameWindow() const { return win32::windowOf(frame()); }
    POINT screen(int x, int y) const { return window.toScreen(x, y); }
    PixelImage pixels() const { return captureWindow(frameWindow()); }

    // Waits in the script thread until the UI thread has run at least
    // `passes` more paced idles, which a drag loop calls once per pass.
    void waitPasses(InputScript& script, int passes = 3);

    static HostLog* log;   // the log of the open fixture

    TestWindow window;
    HostLog hostLog;
    ListeningEffect* effect;
    WindowEditor* editor;   // owned by the effect
    WindowListener listener;
};

// Wine keeps a thread's last reading of the key state for up to 50 ms and
// answers "up" from it, so a press or a modifier change is only certain to be
// seen once that long has passed since the UI thread last read the keys.
constexpr uint32_t kKeyStateSettleMs = 80;

// [script thread] Moves there, lets the key state settle, presses `button`.
void pressAt(InputScript& script, POINT where, int button = MouseLeft);
// [script thread] Presses at `where` until `seen` answers true, letting go
// and trying again a few times when the press went unnoticed.
bool pressUntilSeen(InputScript& script, POINT where, const std::function<bool()>& seen,
                    int button = MouseLeft);
// [script thread] Lets go of a button pressed by pressAt.
void releaseButton(InputScript& script, int button = MouseLeft);
// [script thread] A press held until `heard` answers true (or for a moment
// when it is null), then released: the handler reads the button while it is
// still down.
void clickAt(InputScript& script, POINT where, int button = MouseLeft,
             const std::function<bool()>& heard = nullptr);
// [script thread] Holds or lets go of a modifier at the X level and waits
// until a polling loop can have seen it. The pointer must be over our window:
// without a window manager X sends keys to the window under the pointer.
void holdKey(InputScript& script, const char* name, bool down);

// Holds a modifier at the X level on the UI thread until destroyed, and waits
// until the Windows side sees it (so a wheel turn or press reads it).
class HeldModifier {
public:
    HeldModifier(const char* name, int virtualKey);
    ~HeldModifier();

private:
    const char* name;
    int virtualKey;
};
