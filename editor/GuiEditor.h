// GuiEditor: what every bitmap editor of the toolkit needs: the fixed
// rectangle reported to the host, the frame while the window is open, idle,
// wheel and knob-mode forwarding, and, as the owner of its frames, the paced
// idle for controls that track the mouse in a loop of their own, the clock,
// the knob mode and the host's brackets around an edit.
#pragma once

#include "editor/EditorBase.h"
#include "editor/EditorScale.h"
#include "toolkit/FrameOwner.h"

#include <cstdint>

class Frame;

// The knob mode the host chose last, shared by every editor in the process.
extern int knobMode;

// UI thread only. Created by the effect's constructor, destroyed with it.
class GuiEditor : public EditorBase, public FrameOwner {
public:
    explicit GuiEditor(ExtendedEffect* effect);
    ~GuiEditor() override;   // undoes the UI thread's set-up once

    // EditorBase
    int32_t queryRect(EditorRect** out) override;
    int32_t openWindow(void* parentWindow) override;
    void onIdle() override;
    int32_t selectKnobMode(int32_t mode) override;
    bool wheelTurned(float distance) override;
    void parameterChanged(int32_t index, float value) override;

    // FrameOwner
    uint32_t ticks() override;
    // Rate-limited idle work for drag loops: sleeps 4 ms when early, runs at
    // most every 46 to 100 ms. All tick arithmetic is unsigned and wraps.
    void pacedIdle() override;
    int knobMode() override;
    void beginParamEdit(int index) override;
    void endParamEdit(int index) override;
    // Nothing here; the product's editor opens its size menu.
    void pressedOnBackground(Canvas* canvas, const Point& where) override;

    virtual void redrawNow(void* unused);

    Frame* getFrame() const { return frame; }

    // The host's scale for its editors (LV2's ui:scaleFactor), snapped; 0
    // when the host says nothing usable.
    virtual void setHostScale(int32_t percent);

    // The platform's tick count and sleep (platform::tickCount, sleepFor).
    // Tests replace them to step time.
    typedef uint32_t (*TickSource)();
    typedef void (*Sleeper)(uint32_t milliseconds);
    static void setClock(TickSource ticks, Sleeper sleeper);
    static uint32_t tickCount();
    static void sleepFor(uint32_t milliseconds);

protected:
    // Ends the frame: at once, or, while its events are being handled
    // further up this thread (a drag or a menu loop that gave the host its
    // idle, and the host closed us from there), once that handling has
    // returned. Meanwhile the frame's window counts as going away, so those
    // loops end, and `frame` is null at once either way.
    void retireFrame();

    EditorScale scaling;
    EditorRect rect;    // zero here; the derived editor sets its size
    Frame* frame;       // owned while the window is open; null while closed
    uint32_t nextIdleTick;
    bool inIdle;

private:
    // Frames closed while their events were handled, owned, in a list of
    // our own: the DLL links no container that could throw.
    struct RetiredFrame {
        Frame* frame;
        RetiredFrame* next;
    };
    void deleteRetiredFrames();

    bool threadReady;   // platform::enterUiThread succeeded; only then undone
    int handlingDepth;  // how deep onIdle's reading of a frame's events is nested
    RetiredFrame* retired;
};
