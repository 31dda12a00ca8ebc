#include "editor/ModulatorEditor.h"

#include "controls/BufferedFilmstripKnob.h"
#include "controls/CaptionedPictureOverlay.h"
#include "controls/PopupMenuControl.h"
#include "controls/TextField.h"
#include "controls/ToggleButton.h"
#include "controls/VerticalSlider.h"
#include "controls/WaveformPad.h"
#include "effect/ModulatorEffect.h"
#include "effect/Parameters.h"
#include "host/ExtendedEffect.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"
#include "toolkit/Platform.h"
#include "toolkit/Scale.h"
#include "toolkit/SystemScale.h"

#include <cstdio>
#include <new>

const Color EditorWhite(255, 255, 255, 0);
const Color EditorDarkBlue(0, 15, 67, 0);

namespace {

// Bitmap resources of the library.
constexpr int32_t kBackgroundBitmap = 1001;
constexpr int32_t kSliderHandleBitmap = 1003;
constexpr int32_t kOnButtonBitmap = 1006;
constexpr int32_t kMonoButtonBitmap = 1007;
constexpr int32_t kSyncButtonBitmap = 1008;
constexpr int32_t kCreditsBitmap = 1010;
constexpr int32_t kFirstWaveBitmap = 1011;
constexpr int32_t kKnobStripBitmap = 1020;

// The editor's logical size, the backdrop's.
constexpr int32_t kWidth = 308;
constexpr int32_t kHeight = 214;

constexpr int32_t kKnobFrameCount = 63;
constexpr int32_t kSliderStyle = 0x40;
constexpr float kNoteStep = 0.05882353f;   // 1/17: one note value of the Speed range

const char* const kVersion = "1.0";

// The order in which the controls take the effect's values: the shape and
// the oscillator switch before the pitch that redraws the preview, Sync
// before the Speed text it decides.
constexpr int32_t kSyncOrder[kParamCount] = {
    kWaveForm, kEnableSpeed, kMonoStereo, kSync, kPitch,
    kDepth,    kSpeed,       kInputLevel, kOutputLevel, kMixLevel,
};
static_assert(namesEveryParameterOnce(kSyncOrder), "the editor takes every parameter");

bool isOn(float v) { return v > 0.5f; }

TextField* makeTextField(Frame* frame, const Rect& r, ValueListener* listener, int tag)
{
    TextField* field = new TextField(r, listener, tag, nullptr, nullptr, 0);
    field->setFontId(FontArial9);
    field->setFontColor(EditorWhite);
    field->setFrameColor(EditorDarkBlue);
    field->setBackColor(EditorDarkBlue);
    field->setAlignment(AlignCenter);
    frame->addChild(field);   // the frame takes over our reference
    return field;
}

ToggleButton* makeButton(Frame* frame, const Rect& r, ValueListener* listener, int tag,
                         const Ref<Bitmap>& bitmap)
{
    ToggleButton* button = new ToggleButton(r, listener, tag, bitmap);
    frame->addChild(button);
    return button;
}

} // namespace

EditorBase* makeModulatorEditor(ModulatorEffect* effect)
{
    return new (std::nothrow) ModulatorEditor(effect);
}

ModulatorEditor::ModulatorEditor(ModulatorEffect* effect)
    : GuiEditor(effect),
      scale_(100),
      followedScale(100),
      previewTables{},
      pitchKnob(nullptr),
      speedKnob(nullptr),
      depthKnob(nullptr),
      noteMenu(nullptr),
      mixSlider(nullptr),
      outputSlider(nullptr),
      pitchField(nullptr),
      speedField(nullptr),
      depthField(nullptr),
      mixField(nullptr),
      outputField(nullptr),
      waveButtons{},
      speedOnButton(nullptr),
      monoButton(nullptr),
      syncButton(nullptr),
      wavePad(nullptr),
      windowOpen(false),
      windowThread(0),
      staleParams(0)
{
    rect.top = 0;
    rect.left = 0;
    rect.bottom = kHeight;
    rect.right = kWidth;
    for (float*& table : previewTables)
        table = new float[kPreviewLength];
    fillPreviewTables(previewTables);
}

ModulatorEditor::~ModulatorEditor()
{
    // A host may close the effect without closing the editor first. The
    // frame and its window must not outlive the editor they call back.
    if (frame)
        closeWindow();
    for (float* table : previewTables)
        delete[] table;
}

int32_t ModulatorEditor::queryRect(EditorRect** out)
{
    if (!frame) {
        scaling.readSavedDefault();
        drawAt(scaling.current(nullptr));
    }
    return GuiEditor::queryRect(out);
}

int32_t ModulatorEditor::openWindow(void* parent)
{
    // A second open without a close in between would orphan the first
    // frame, its window and everything in it.
    if (frame)
        closeWindow();
    GuiEditor::openWindow(parent);
    // The window opens at the size the host was last told; a scale that has
    // changed since then is asked for below, once there is a window.
    scaling.readSavedDefault();

    // The bitmaps made here are shared by the frame and the controls that
    // draw them; each goes with the last of those.
    const Ref<Bitmap> background = adoptRef(new Bitmap(kBackgroundBitmap));
    frame = new Frame(Rect(0, 0, background->width(), background->height()), parent, this);
    frame->setScale(scale_);
    if (!frame->window() && platform::refusesWindowlessEditor()) {
        // No window, no editor: with no display to reach, or a parent that
        // names nothing, the host hears a refusal, not of an editor nobody
        // can see. On Windows the editor opens windowless, as it always has.
        retireFrame();
        return 0;
    }
    frame->setBackdrop(background);

    wavePad = new WaveformPad(Rect(16, 33, 201, 111), this, TagWavePad, background,
                              PadShowCurve0 | PadShowCurve1 | PadShowZeroLine);
    wavePad->setEditTags(kPitch, kDepth);   // a pad drag edits both at once
    wavePad->setCurveColor(0, Color(121, 207, 240));
    wavePad->setCurveColor(1, Color(60, 140, 180));
    frame->addChild(wavePad);

    for (int32_t n = 0; n < kPreviewShapeCount; ++n) {
        waveButtons[n] = makeButton(frame, Rect(15 + 40 * n, 120, 49 + 40 * n, 133), this,
                                    TagWaveFirst + n, adoptRef(new Bitmap(kFirstWaveBitmap + n)));
    }

    const Ref<Bitmap> strip = adoptRef(new Bitmap(kKnobStripBitmap));
    const int32_t frameHeight = strip->height() / kKnobFrameCount;
    const Point stripOrigin(0, 0);

    pitchKnob = new BufferedFilmstripKnob(Rect(19, 160, 51, 192), this, kPitch, kKnobFrameCount,
                                          frameHeight, strip, stripOrigin, background);
    frame->addChild(pitchKnob);
    pitchField = makeTextField(frame, Rect(14, 141, 52, 152), this, TagPitchField);

    depthKnob = new BufferedFilmstripKnob(Rect(69, 160, 101, 192), this, kDepth, kKnobFrameCount,
                                          frameHeight, strip, stripOrigin, background);
    frame->addChild(depthKnob);
    depthField = makeTextField(frame, Rect(64, 141, 102, 152), this, TagDepthField);

    speedKnob = new BufferedFilmstripKnob(Rect(129, 160, 161, 192), this, kSpeed, kKnobFrameCount,
                                          frameHeight, strip, stripOrigin, background);
    speedKnob->setWheelStep(0.055555556f);   // one wheel unit, one of the 18 note values
    frame->addChild(speedKnob);
    speedField = makeTextField(frame, Rect(123, 141, 150, 152), this, TagSpeedField);

    // Lies over the speed field while Sync is on and draws nothing, so the
    // field's text shows and a click opens the menu.
    spareNoteMenu = adoptRef(new PopupMenuControl(Rect(123, 141, 150, 152), this, TagNoteMenu,
                                                  nullptr, nullptr, 0));
    noteMenu = spareNoteMenu.get();
    noteMenu->setStyle(DisplayNoDraw | MenuOpenOverControl | MenuCheckCurrent);
    for (int32_t i = 0; i < kNoteCount; ++i) {
        if (i == 6 || i == 12)
            noteMenu->addEntry("-", -1);   // plain, triplet and dotted in three groups
        noteMenu->addEntry(kNoteNames[i], -1);
    }

    const Ref<Bitmap> handle = adoptRef(new Bitmap(kSliderHandleBitmap));
    outputSlider = new VerticalSlider(Rect(226, 45, 226 + handle->width(), 192), this,
                                      kOutputLevel, 45, 192 - handle->height(), handle,
                                      background, Point(226, 45), kSliderStyle);
    outputSlider->setDefaultValue(1.0f);
    frame->addChild(outputSlider);
    outputField = makeTextField(frame, Rect(216, 31, 250, 42), this, TagOutputField);

    mixSlider = new VerticalSlider(Rect(266, 45, 266 + handle->width(), 192), this, kMixLevel, 45,
                                   192 - handle->height(), handle, background, Point(266, 45),
                                   kSliderStyle);
    mixSlider->setDefaultValue(1.0f);
    frame->addChild(mixSlider);
    mixField = makeTextField(frame, Rect(256, 31, 290, 42), this, TagMixField);

    speedOnButton = makeButton(frame, Rect(175, 160, 209, 173), this, kEnableSpeed,
                               adoptRef(new Bitmap(kOnButtonBitmap)));
    monoButton = makeButton(frame, Rect(175, 180, 209, 193), this, kMonoStereo,
                            adoptRef(new Bitmap(kMonoButtonBitmap)));
    const Ref<Bitmap> sync = adoptRef(new Bitmap(kSyncButtonBitmap));
    syncButton = makeButton(frame, Rect(154, 142, 154 + sync->width(), 142 + sync->height() / 2),
                            this, kSync, sync);

    const Ref<Bitmap> credits = adoptRef(new Bitmap(kCreditsBitmap));
    char caption[256];
    std::snprintf(caption, sizeof caption, "Version %s", kVersion);
    CaptionedPictureOverlay* overlay = new CaptionedPictureOverlay(
        Rect(174, 7, 294, 27), this, TagCredits, credits,
        Rect(0, 0, credits->width(), credits->height()), Point(0, 0), Point(0, 160), caption);
    overlay->setCaptionColor(EditorWhite);
    frame->addChild(overlay);

    // From here on a change reported from another thread has controls to
    // mark stale. The fence pairs with the one in parameterChanged: either
    // that thread sees the window open, or the values read below include its
    // change.
    windowThread.store(platform::currentThreadId());
    windowOpen.store(true);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    staleParams.exchange(0, std::memory_order_acq_rel);
    syncAllControls();
    followedScale = scaling.current(frame->window());
    rescale(followedScale);
    return 1;
}

void ModulatorEditor::setScale(int32_t percent)
{
    if (!scale::isOffered(percent))
        return;
    scaling.choose(percent);
    drawAt(percent);
}

void ModulatorEditor::drawAt(int32_t percent)
{
    if (!scale::isOffered(percent))
        return;
    scale_ = percent;
    rect.right = static_cast<int16_t>(scale::toDevice(kWidth, percent));
    rect.bottom = static_cast<int16_t>(scale::toDevice(kHeight, percent));
    if (frame)
        frame->setScale(percent);
}

void ModulatorEditor::closeWindow()
{
    windowOpen.store(false);
    spareNoteMenu.reset();
    retireFrame();
    pitchKnob = speedKnob = depthKnob = nullptr;
    noteMenu = nullptr;
    mixSlider = outputSlider = nullptr;
    pitchField = speedField = depthField = mixField = outputField = nullptr;
    for (ToggleButton*& button : waveButtons)
        button = nullptr;
    speedOnButton = monoButton = syncButton = nullptr;
    wavePad = nullptr;
}

void ModulatorEditor::onIdle()
{
    // A host idle nested inside pacedIdle does nothing, as in GuiEditor.
    if (inIdle)
        return;
    applyStaleParameters();
    if (frame && scaling.followsSystem() &&
        platform::systemScaleMayHaveChanged(frame->window())) {
        // Asked again only when the system's scale has changed: Windows is
        // read at every idle, and a host that refused a size must not hear
        // the same request thirty times a second.
        const int32_t wanted = scaling.current(frame->window());
        if (wanted != followedScale) {
            followedScale = wanted;
            rescale(wanted);
        }
    }
    GuiEditor::onIdle();
}

void ModulatorEditor::pressedOnBackground(Canvas* canvas, const Point& where)
{
    if (!frame || !canvas || !(canvas->readButtonState() & MouseRight))
        return;
    const Point corner = scale::toDevice(where, scale_);
    const Point at(canvas->windowOrigin.x + corner.x, canvas->windowOrigin.y + corner.y);
    if (scaling.runMenu(frame, at, MouseRight, scale_).changed && frame)
        rescale(scaling.current(frame->window()));
}

void ModulatorEditor::setHostScale(int32_t percent)
{
    GuiEditor::setHostScale(percent);
    if (frame)
        rescale(scaling.current(frame->window()));
}

void ModulatorEditor::rescale(int32_t percent)
{
    if (!scale::isOffered(percent) || percent == scale_)
        return;
    // Request 15 carries the new size in pixels, width first; only a host
    // that answers it has made room for the editor.
    if (frame && !(effect && effect->request15(scale::toDevice(kWidth, percent),
                                                scale::toDevice(kHeight, percent))))
        return;
    drawAt(percent);
}

void ModulatorEditor::adoptWindowThread() { windowThread.store(platform::currentThreadId()); }

bool ModulatorEditor::isClosed() const { return !frame || !pitchKnob; }

bool ModulatorEditor::onWindowThread() const
{
    return windowThread.load() == platform::currentThreadId();
}

void ModulatorEditor::applyStaleParameters()
{
    if (isClosed() || !onWindowThread())
        return;
    uint32_t stale = staleParams.exchange(0, std::memory_order_acq_rel);
    if (!stale)
        return;
    for (int32_t index : kSyncOrder) {
        if (stale & (1u << index))
            parameterChanged(index, effect->readParam(index));
    }
}

void ModulatorEditor::parameterChanged(int32_t index, float x)
{
    if (!onWindowThread()) {
        // Another thread (the host's audio thread) may not touch the
        // controls; it leaves a mark for the window's next idle, which reads
        // the value back from the effect.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (index >= 0 && index < kParamCount && windowOpen.load())
            staleParams.fetch_or(1u << index, std::memory_order_acq_rel);
        return;
    }
    if (isClosed())
        return;

    switch (index) {
    case kPitch:
        pitchKnob->setValue(x);
        pitchField->setText(pitchText(x));
        wavePad->setPadX(x);
        parameterChanged(kWaveForm, effect->readParam(kWaveForm));   // the preview follows the pitch
        break;
    case kDepth:
        depthKnob->setValue(x);
        depthField->setText(percentText(x));
        wavePad->setPadY(x);
        wavePad->setCurveScale(x);
        break;
    case kWaveForm: {
        const int32_t n = truncateToInt(static_cast<double>(x) * 4.0);
        for (int32_t i = 0; i < kPreviewShapeCount; ++i)
            waveButtons[i]->setValue(i == n ? 1.0f : 0.0f);
        updatePreview(x);
        break;
    }
    case kSync:
        syncButton->setValue(isOn(x) ? 1.0f : 0.0f);
        parameterChanged(kSpeed, speedKnob->getValue());   // a note name or a rate
        if (isOn(x) && !frame->hasChild(noteMenu)) {
            if (frame->addChild(noteMenu))
                spareNoteMenu.leak();   // the frame holds it now
        } else if (!isOn(x) && frame->hasChild(noteMenu)) {
            frame->removeChild(noteMenu, false);
            spareNoteMenu = adoptRef(noteMenu);
        }
        break;
    case kSpeed:
        speedKnob->setValue(x);
        noteMenu->setCurrent(noteNumber(x), false);
        speedField->setText(isOn(syncButton->getValue()) ? noteText(x) : freeRateText(x));
        break;
    case kOutputLevel:
        outputSlider->setValue(x);
        outputField->setText(percentText(x));
        break;
    case kMixLevel:
        mixSlider->setValue(x);
        mixField->setText(percentText(x));
        break;
    case kEnableSpeed:
        speedOnButton->setValue(isOn(x) ? 1.0f : 0.0f);
        parameterChanged(kWaveForm, effect->readParam(kWaveForm));
        break;
    case kMonoStereo:
        monoButton->setValue(isOn(x) ? 0.0f : 1.0f);   // lit means mono
        break;
    default:
        break;   // Input Level has no control
    }
    requestUpdate();
}

void ModulatorEditor::updatePreview(float waveForm)
{
    float shape[kPreviewLength];
    float envelope[kPreviewLength];
    computePreview(previewTables, waveForm, isOn(speedOnButton->getValue()),
                   pitchKnob->getValue(), shape, envelope);
    wavePad->setCurve(0, shape, kPreviewLength);
    wavePad->setCurve(1, envelope, kPreviewLength);
}

void ModulatorEditor::syncAllControls()
{
    if (isClosed())
        return;
    for (int32_t index : kSyncOrder)
        parameterChanged(index, effect->readParam(index));
}

void ModulatorEditor::onValueChange(Canvas*, Control* control)
{
    // A control of a frame closed under its drag loop may still report on
    // its way out; the controls below are gone by then.
    if (!control || isClosed())
        return;
    const int32_t tag = control->tag;
    const float v = control->getValue();
    char text[256];

    if (tag >= TagWaveFirst && tag <= TagWaveLast) {
        if (isOn(v))
            effect->editParam(kWaveForm, static_cast<float>(tag - TagWaveFirst) * 0.25f);
        else
            control->setValue(1.0f);   // the lit shape stays lit: the buttons are a radio group
        return;
    }
    switch (tag) {
    case kDepth:
        wavePad->setCurveScale(depthKnob->getValue());
        effect->editParam(kDepth, v);
        break;
    case kMonoStereo:
        effect->editParam(kMonoStereo, 1.0f - v);   // a lit Mono button means 0
        break;
    case TagNoteMenu:
        effect->editParam(kSpeed,
                          static_cast<float>(noteMenu->getCurrent(nullptr, false)) * kNoteStep);
        break;
    case TagWavePad: {
        const float depth = wavePad->padY;
        effect->editParam(kDepth, depth);
        wavePad->setCurveScale(depth);
        effect->editParam(kPitch, wavePad->padX);
        break;
    }
    case TagPitchField:
        pitchField->getText(text);
        effect->editParam(kPitch, parsePitch(text));
        break;
    case TagDepthField:
        depthField->getText(text);
        effect->editParam(kDepth, parsePercent(text));
        break;
    case TagSpeedField:
        speedField->getText(text);
        effect->editParam(kSpeed, isOn(syncButton->getValue()) ? parseNote(text)
                                                               : parseFreeRate(text));
        break;
    case TagOutputField:
        outputField->getText(text);
        effect->editParam(kOutputLevel, parsePercent(text));
        break;
    case TagMixField:
        mixField->getText(text);
        effect->editParam(kMixLevel, parsePercent(text));
        break;
    default:
        // The knobs, sliders and switches that edit their parameter directly.
        if (tag < 100)
            effect->editParam(tag, v);
        break;
    }
}
