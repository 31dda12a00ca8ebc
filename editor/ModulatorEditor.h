// ModulatorEditor: the product's editor, a fixed 308 x 214 bitmap window with
// every control at its place over the background. Created by the effect's
// constructor, destroyed with the effect; builds its controls afresh on every
// open and drops them on every close.
#pragma once

#include "controls/ValueListener.h"
#include "editor/EditorTexts.h"
#include "editor/GuiEditor.h"
#include "toolkit/Geometry.h"
#include "toolkit/Ref.h"

#include <atomic>
#include <cstdint>

class BufferedFilmstripKnob;
class ModulatorEffect;
class PopupMenuControl;
class TextField;
class ToggleButton;
class VerticalSlider;
class WaveformPad;

// The EditorFactory of the plug-in with its bitmap editor: the editor of
// `effect`, or null, and then no editor, when there is no memory for it.
// FIXME: the preview tables its constructor makes, and the controls and
// bitmaps of each open, still come from a new that throws when memory runs out.
EditorBase* makeModulatorEditor(ModulatorEffect* effect);

// The editor's own colours beside the toolkit's.
extern const Color EditorWhite;      // field texts, the credits caption
extern const Color EditorDarkBlue;   // field background and outline

// Tags of the controls that edit no single parameter directly. A control that
// does carries the parameter index; a text field 100 plus the index.
enum EditorTag : int32_t {
    TagPitchField = 100,
    TagDepthField = 101,
    TagSpeedField = 104,
    TagOutputField = 106,
    TagMixField = 107,
    TagWaveFirst = 1000,   // sine; the same numbers as the effect's shape codes
    TagWaveLast = 1004,    // triangle
    TagCredits = 2000,
    TagNoteMenu = 2001,
    TagWavePad = 9999,
};

// UI thread, except parameterChanged: a host may set parameters from its
// audio thread while the window is open. Such a change only marks the
// parameter stale; the next onIdle on the UI thread brings the controls in
// line, so controls, texts and the frame's child list are touched by the UI
// thread alone.
class ModulatorEditor : public GuiEditor, public ValueListener {
public:
    explicit ModulatorEditor(ModulatorEffect* effect);
    ~ModulatorEditor() override;   // closes a window still open, frees the preview tables

    // EditorBase
    // Closed, the rectangle is the size the editor will open at, chosen again
    // from the user's setting, the host's scale and the system's.
    int32_t queryRect(EditorRect** out) override;
    int32_t openWindow(void* parentWindow) override;
    void closeWindow() override;
    void onIdle() override;   // first applies changes reported from other threads

    // GuiEditor
    void parameterChanged(int32_t index, float value) override;
    // A right press there opens the size menu.
    void pressedOnBackground(Canvas* canvas, const Point& where) override;
    void setHostScale(int32_t percent) override;

    // Sets every control from the effect's current values.
    virtual void syncAllControls();
    // The calling thread becomes the window's: from now on it applies the
    // changes reported elsewhere, and other threads leave marks. For a
    // program that hands the driving of the editor from one thread to
    // another between idles, never during one.
    void adoptWindowThread();

    // ValueListener
    void onValueChange(Canvas* canvas, Control* control) override;

    // The scale the editor is drawn at, one of scale::kOffered (anything else
    // is ignored), as the user's choice for this instance: kept for every
    // open, applied at once to an open window (without asking the host), and
    // the rectangle the host reads grows with it. Layout, values and input
    // stay in the logical 308 x 214.
    void setScale(int32_t percent);
    int32_t scale() const { return scale_; }

    // The frame's controls, for tests and tools; null while closed.
    PopupMenuControl* noteMenuControl() const { return noteMenu; }
    WaveformPad* wavePadControl() const { return wavePad; }

private:
    bool isClosed() const;
    bool onWindowThread() const;
    void updatePreview(float waveForm);
    // Goes to `percent`: at once while closed; while open only when the host
    // says it has resized its window to the new size, else the editor keeps
    // its size and scale.
    void rescale(int32_t percent);
    // Draws at `percent` from now on, and answers the host's rectangle so.
    void drawAt(int32_t percent);
    void applyStaleParameters();

    int32_t scale_;                              // percent
    int32_t followedScale;                       // the scale last wanted of the open window
    float* previewTables[kPreviewShapeCount];   // owned, kPreviewLength floats each
    BufferedFilmstripKnob* pitchKnob;            // borrowed from the frame, like all below
    BufferedFilmstripKnob* speedKnob;
    BufferedFilmstripKnob* depthKnob;
    PopupMenuControl* noteMenu;                  // the frame's while Sync is on
    Ref<PopupMenuControl> spareNoteMenu;         // holds noteMenu while Sync is off
    VerticalSlider* mixSlider;
    VerticalSlider* outputSlider;
    TextField* pitchField;
    TextField* speedField;
    TextField* depthField;
    TextField* mixField;
    TextField* outputField;
    ToggleButton* waveButtons[kPreviewShapeCount];
    ToggleButton* speedOnButton;
    ToggleButton* monoButton;
    ToggleButton* syncButton;
    WaveformPad* wavePad;

    // Set last by openWindow and cleared first by closeWindow: a thread other
    // than the window's reads it to decide whether there are controls at all.
    std::atomic<bool> windowOpen;
    std::atomic<uint32_t> windowThread;   // the thread that opened the window
    std::atomic<uint32_t> staleParams;    // bit i: parameter i changed on another thread
};
