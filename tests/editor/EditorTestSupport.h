// Support for the editor's in-process tests: the effect with a probing editor
// in a visible top-level window, message pumping, pixels of the window and
// real mouse and keyboard input from a second thread.
#pragma once

#include "editor/ModulatorEditor.h"
#include "tests/support/TestHost.h"
#include "toolkit/Geometry.h"

#include <cstdint>
#include <functional>
#include <vector>

#include <windows.h>

class Frame;
class ModulatorEffect;
class Widget;

// The product's editor with the update flag in view.
class ProbeEditor : public ModulatorEditor {
public:
    using ModulatorEditor::ModulatorEditor;
    bool updateRequested() const { return updatePending != 0; }
    void clearUpdateRequest() { updatePending = 0; }
};

// Positions of the children in the frame, in the order openWindow adds them.
enum ChildSlot {
    SlotPad = 0,
    SlotWaveFirst = 1,   // five wave buttons, 1..5
    SlotPitchKnob = 6,
    SlotPitchField = 7,
    SlotDepthKnob = 8,
    SlotDepthField = 9,
    SlotSpeedKnob = 10,
    SlotSpeedField = 11,
    SlotOutputSlider = 12,
    SlotOutputField = 13,
    SlotMixSlider = 14,
    SlotMixField = 15,
    SlotOnButton = 16,
    SlotMonoButton = 17,
    SlotSyncButton = 18,
    SlotCredits = 19,
    SlotNoteMenu = 20,   // only while Sync is on
    kFixedChildCount = 20,
};

// One effect, created in-process with the test host, whose editor is a
// ProbeEditor, and a visible parent window for it. Closes and destroys all.
class EditorSession {
public:
    EditorSession();
    ~EditorSession();

    void open();    // openWindow into the parent, then pump until painted
    void close();

    // Host-side parameter change through the record's entry.
    void setParam(int32_t index, float value);
    float param(int32_t index);
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    Frame* frame() const;
    template <class T> T* child(int slot) const;
    Widget* childAt(int slot) const;

    // Dispatches pending messages and runs one editor idle.
    void idle();
    // Pumps messages and idles until `done` answers true or about 10 s pass.
    bool pumpUntil(const std::function<bool()>& done);

    // Screen point of a frame-window point.
    POINT toScreen(int x, int y) const;
    // The frame window's pixels as drawn on screen, 0x00RRGGBB, row-major.
    std::vector<uint32_t> capture() const;
    uint32_t pixel(const std::vector<uint32_t>& shot, int x, int y) const;

    TestHost host;
    EffectRecord* record;
    ModulatorEffect* effect;
    ProbeEditor* editor;
    HWND parent;
};

template <class T> T* EditorSession::child(int slot) const
{
    return dynamic_cast<T*>(childAt(slot));
}

// A pixel of a bitmap resource of the test program, 0x00RRGGBB.
uint32_t resourcePixel(int32_t resourceId, int x, int y);

// Real input, run on a thread of its own while the UI thread pumps. Each
// call returns after the input has been queued.
namespace input {
void moveTo(POINT p);
void buttonDown();
// Presses at `p` and releases once the UI thread has handled the press, so a
// control that reads the button state in its press handler sees it down.
void click(POINT p);
void buttonUp();
// The right button, which opens the editor's size menu on the backdrop.
void rightButtonDown();
void rightButtonUp();
// Presses the right button at `p` and releases it once the UI thread has
// handled the press: for a press that must open nothing.
void rightClick(POINT p);
void key(WORD virtualKey);
void keyDown(WORD virtualKey);
void keyUp(WORD virtualKey);
void typeText(const char* text);
}

// Runs `script` on a second thread while the session pumps and idles; returns
// when the script has finished and the queue is empty.
void runInput(EditorSession& session, const std::function<void()>& script);

// Waits up to about 10 s, in small sleeps, for `done` (for the input thread).
bool waitFor(const std::function<bool()>& done);

// The editor's artwork in the test program, which carries the DLL's script,
// for scaled_picture::composeEditor: the larger scales' files among its data
// resources; the 100 % pictures as bitmap resources, which keep a file's
// bytes but its first header, given back here.
bool findEditorData(int32_t id, const unsigned char*& data, size_t& size);

// Requests the host has recorded with this code.
std::vector<RequestCall> requestsOf(const TestHost& host, int32_t code);
