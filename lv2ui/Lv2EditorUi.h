// Lv2EditorUi: the editor as Gyre.lv2's X11 UI. It keeps an effect of its
// own as the parameter model, fed from the host's port events, opens the
// editor on it inside the host's window, and turns the editor's edits into
// port writes. Made by the UI's instantiate, destroyed by its cleanup.
#pragma once

#include "effect/Parameters.h"
#include "lv2/PortTable.h"

#include <cstdint>

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

class ModulatorEffect;
struct EffectRecord;

// UI thread only, as LV2 calls every UI function. The plug-in instance is
// never touched: everything goes through port writes and port events, so
// the UI works as well from another process.
class Lv2EditorUi {
public:
    // Null, with a message through the host's log (else on stderr), for
    // another plug-in, without a write function, without the host's window
    // (ui:parent) or its idle calls (ui:idleInterface), or when the editor
    // cannot open its window there. `widget` receives the editor's window.
    static Lv2EditorUi* create(const char* pluginUri, LV2UI_Write_Function write,
                               LV2UI_Controller controller, LV2UI_Widget* widget,
                               const LV2_Feature* const* features);
    // What the host's cleanup calls. Inside the UI's own idle (a drag or the
    // menu runs there, and calls the host back) the UI stops writing at once
    // and is destroyed when that idle returns; otherwise at once.
    void close();

    // A control port's value in its unit; anything else is ignored.
    void portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);
    // Reads the editor's window events and repaints; non-zero once closed.
    int idle();

private:
    Lv2EditorUi(LV2UI_Write_Function write, LV2UI_Controller controller,
                const LV2UI_Resize* resize, const LV2UI_Touch* touch);
    ~Lv2EditorUi();   // closes the editor, then the effect

    bool open(void* parentWindow, LV2UI_Widget* widget);
    // The effect's requests: the editor's edits and gestures become port
    // writes and touches; nothing else is answered.
    static intptr_t hostRequest(EffectRecord* record, int32_t code, int32_t index,
                                intptr_t value, void* ptr, float opt);
    void edited(int32_t parameter, float value);
    void gesture(int32_t parameter, bool grabbed);
    // Gives the model the Speed of the port that Sync now picks.
    void takeSpeedPort();
    float sync() const;

    ModulatorEffect* effect;        // owned: the parameter model and its editor
    LV2UI_Write_Function write;     // the host's
    LV2UI_Controller controller;    // the host's, handed back with every write
    const LV2UI_Resize* resize;     // the host's; null when it offers none
    const LV2UI_Touch* touch;       // the host's; null when it offers none
    float ports[kControlPortCount];   // the last value of each control port
    uint32_t grabbed[kParamCount];    // the port each parameter's gesture holds
    int idleDepth;                  // idle calls on the stack
    bool closing;                   // cleanup came; nothing more goes to the host
};
