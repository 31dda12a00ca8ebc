// EditorBase: the editor interface the effect talks to. Attaches itself to its
// effect on construction; the effect owns and destroys it.
#pragma once

#include <cstdint>

class ExtendedEffect;
struct KeyRecord;

// The rectangle the host reads through the pointer queryRect hands out.
struct EditorRect {
    int16_t top;
    int16_t left;
    int16_t bottom;   // height in pixels
    int16_t right;    // width in pixels
};

// UI thread only, like the editor opcodes that reach it.
class EditorBase {
public:
    explicit EditorBase(ExtendedEffect* effect);   // registers with the effect
    virtual ~EditorBase();

    virtual int32_t queryRect(EditorRect** out);
    virtual int32_t openWindow(void* parentWindow);
    virtual void closeWindow();
    virtual void onIdle();
    virtual void updateContents();
    virtual void requestUpdate();
    virtual int32_t keyPressed(KeyRecord& key);
    virtual int32_t keyReleased(KeyRecord& key);
    virtual int32_t selectKnobMode(int32_t mode);
    virtual bool wheelTurned(float distance);
    // [either thread] The effect reports every stored parameter value here.
    virtual void parameterChanged(int32_t index, float value);

    ExtendedEffect* owner() const { return effect; }

protected:
    ExtendedEffect* effect;   // borrowed; the effect owns this editor
    void* parentWindow;       // the host's window given at the last open
    int32_t updatePending;
};
