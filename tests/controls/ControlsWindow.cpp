#include "ControlsWindow.h"

#include "host/Opcodes.h"
#include "toolkit/Bitmap.h"

#include <gtest/gtest.h>

#include <string>

HostLog* ControlsWindow::log = nullptr;

namespace {

intptr_t recordRequest(EffectRecord*, int32_t code, int32_t index, intptr_t, void*, float)
{
    HostLog* log = ControlsWindow::log;
    if (!log)
        return 0;
    log->requests.push_back({code, index});
    if (code == reqBeginEdit)
        ++log->beginEdits;
    else if (code == reqEndEdit)
        ++log->endEdits;
    else if (code == reqIdle)
        ++log->idles;
    return 0;
}

}  // namespace

int HostLog::count(int32_t code) const
{
    int n = 0;
    for (const Request& r : requests)
        n += r.code == code;
    return n;
}

ListeningEffect::ListeningEffect() : ExtendedEffect(recordRequest, 1, 10) {}

void WindowEditor::open(HWND parent, int width, int height)
{
    frame = new Frame(Rect(0, 0, width, height), parent, this);
}

void WindowEditor::close()
{
    delete frame;
    frame = nullptr;
}

void WindowEditor::pacedIdle()
{
    ++pacedIdles;
    GuiEditor::pacedIdle();
}

void WindowListener::onValueChange(Canvas* canvas, Control* control)
{
    if (during)
        during(control);
    if (paintAtOnce && canvas)
        control->paint(canvas);
    calls.push_back({control->tag, control->getValue()});
    ++count;
}

ControlsWindow::ControlsWindow(int width, int height, int32_t backdropId)
    : window(width, height, 40, 200), effect(new ListeningEffect), editor(new WindowEditor(effect))
{
    log = &hostLog;
    knobMode = 0;
    editor->open(window.handle(), width, height);
    if (backdropId) {
        Bitmap* backdrop = new Bitmap(backdropId);
        frame()->setBackdrop(backdrop);
        backdrop->release();
    }
}

ControlsWindow::~ControlsWindow()
{
    editor->close();
    delete effect;   // deletes the editor
    knobMode = 0;
    log = nullptr;
}

void ControlsWindow::show()
{
    UpdateWindow(frameWindow());
    pumpMessages();
    // The first paint must have happened before idle repaints do anything.
    frame()->repaintNow(nullptr);
    idle();
    // Xvfb has no window manager: keys go to the window under the pointer,
    // so a modifier held through xdotool reaches us only while it is here.
    RECT r;
    GetWindowRect(window.handle(), &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void ControlsWindow::waitPasses(InputScript& script, int passes)
{
    const int target = editor->pacedIdles.load() + passes;
    EXPECT_TRUE(script.waitFor([&]() { return editor->pacedIdles.load() >= target; }))
        << "the control's loop did not run";
}

namespace {

// Buttons go in through SendInput rather than at the X level: with an X
// button held, xdotool's modifier keys and the pointer warps of a drag
// reach Wine out of order, and the drag loops read a modifier or the button
// wrongly. The controls' loops read this button state without trouble once
// Wine's cached key state has settled.
void sendButton(int button, bool up)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    if (button == MouseRight)
        in.mi.dwFlags = up ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_RIGHTDOWN;
    else if (button == MouseMiddle)
        in.mi.dwFlags = up ? MOUSEEVENTF_MIDDLEUP : MOUSEEVENTF_MIDDLEDOWN;
    else
        in.mi.dwFlags = up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &in, sizeof in);
}

}  // namespace

void pressAt(InputScript& script, POINT where, int button)
{
    script.moveTo(where.x, where.y);
    script.pause(kKeyStateSettleMs);
    sendButton(button, false);
    script.pause(10);
}

void releaseButton(InputScript& script, int button)
{
    sendButton(button, true);
    script.pause(10);
}

bool pressUntilSeen(InputScript& script, POINT where, const std::function<bool()>& seen,
                    int button)
{
    // Now and then Wine hands the press to the window before its key state
    // shows the button down, and the control ignores it as it must; such a
    // press changed nothing, so it is given again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        pressAt(script, where, button);
        if (script.waitFor(seen, 1000))
            return true;
        releaseButton(script, button);
        script.pause(kKeyStateSettleMs);
    }
    return false;
}

void clickAt(InputScript& script, POINT where, int button, const std::function<bool()>& heard)
{
    if (heard) {
        EXPECT_TRUE(pressUntilSeen(script, where, heard, button)) << "the click was not heard";
    } else {
        pressAt(script, where, button);
        script.pause(100);
    }
    releaseButton(script, button);
    script.pause(kKeyStateSettleMs);
}

void holdKey(InputScript& script, const char* name, bool down)
{
    script.holdModifier(name, down);
    script.pause(kKeyStateSettleMs);
}

HeldModifier::HeldModifier(const char* name, int virtualKey) : name(name), virtualKey(virtualKey)
{
    runUnixProgram((std::string("Z:\\usr\\bin\\xdotool keydown ") + name).c_str());
    EXPECT_TRUE(pumpUntil([&]() { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }))
        << name << " is not down";
    // Our own reading above is kept for a while; let it go stale before a
    // press has to be seen.
    Sleep(kKeyStateSettleMs);
}

HeldModifier::~HeldModifier()
{
    runUnixProgram((std::string("Z:\\usr\\bin\\xdotool keyup ") + name).c_str());
    pumpUntil([&]() { return (GetAsyncKeyState(virtualKey) & 0x8000) == 0; });
    Sleep(kKeyStateSettleMs);
}
