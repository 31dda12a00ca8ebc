// Effect: one effect a Plugin opened through main, driven through its record
// alone, as a host drives it: opcodes, parameters, audio and the editor.
// Closed by close() or with the object.
#pragma once

#include "hostkit/Plugin.h"

#include <cstdint>

namespace hostkit {

// The thread that calls process() is the effect's audio thread; the editor
// calls belong to the thread that owns the parent window.
class Effect {
public:
    // Plain: main alone. Ready: then what hosts send before anything else,
    // opOpen, 44.1 kHz and blocks of 512 frames.
    enum class Start { Plain, Ready };
    explicit Effect(Plugin& plugin, Start start = Start::Plain);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // False when main refused, and once closed.
    bool ok() const { return record_ != nullptr; }
    EffectRecord* record() const { return record_; }

    // Each answers 0 or does nothing once closed.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    float parameter(int32_t index);
    void setParameter(int32_t index, float value);
    enum class Mode { Add, Replace };
    void process(float** inputs, float** outputs, int32_t frames, Mode mode);

    // The editor's size from opEditorRect; false without an editor.
    bool editorSize(int32_t& width, int32_t& height);
    // A Windows parent window, or an X11 window id, which travels as the
    // pointer's value.
    intptr_t openEditor(void* parent);
    intptr_t openEditor(uintptr_t windowId);
    void closeEditor();
    void idle();   // opEditorIdle

    // opClose; answers what the entry answered, 0 when already closed.
    intptr_t close();

private:
    Plugin& plugin;
    EffectRecord* record_;   // the plug-in's; null once closed
};

}  // namespace hostkit
