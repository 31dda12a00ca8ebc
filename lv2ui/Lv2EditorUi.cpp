#include "lv2ui/Lv2EditorUi.h"

#include "editor/GuiEditor.h"
#include "effect/ModulatorEffect.h"
#include "host/Opcodes.h"
#include "lv2/PortUnits.h"
#include "toolkit/Frame.h"
#include "toolkit/x11/Native.h"

#include <cstring>
#include <new>

#include <lv2/log/logger.h>

namespace {

const LV2_Feature* findFeature(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* f = features; f && *f; ++f) {
        if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0)
            return *f;
    }
    return nullptr;
}

template <typename T>
const T* featureData(const LV2_Feature* const* features, const char* uri)
{
    const LV2_Feature* f = findFeature(features, uri);
    return f ? static_cast<const T*>(f->data) : nullptr;
}

} // namespace

Lv2EditorUi* Lv2EditorUi::create(const char* pluginUri, LV2UI_Write_Function write,
                                 LV2UI_Controller controller, LV2UI_Widget* widget,
                                 const LV2_Feature* const* features)
{
    LV2_Log_Logger logger;
    lv2_log_logger_init(&logger, const_cast<LV2_URID_Map*>(featureData<LV2_URID_Map>(
                                     features, LV2_URID__map)),
                        const_cast<LV2_Log_Log*>(featureData<LV2_Log_Log>(features, LV2_LOG__log)));

    if (!pluginUri || std::strcmp(pluginUri, kPluginUri) != 0) {
        lv2_log_error(&logger, "Gyre UI: made for <%s>, not for <%s>\n", kPluginUri,
                      pluginUri ? pluginUri : "");
        return nullptr;
    }
    if (!write || !widget) {
        lv2_log_error(&logger, "Gyre UI: the host gave no way to write the ports\n");
        return nullptr;
    }
    // The editor is a child window of the host's; without one it has
    // nowhere to live.
    void* parent = const_cast<void*>(featureData<void>(features, LV2_UI__parent));
    if (!parent) {
        lv2_log_error(&logger, "Gyre UI: the host gave no parent window (%s)\n", LV2_UI__parent);
        return nullptr;
    }
    // The editor's window events are read in idle: a host that never calls
    // it would show a window that never paints nor answers.
    if (!findFeature(features, LV2_UI__idleInterface)) {
        lv2_log_error(&logger, "Gyre UI: the host does not call the UI's idle (%s)\n",
                      LV2_UI__idleInterface);
        return nullptr;
    }

    Lv2EditorUi* ui = new (std::nothrow) Lv2EditorUi(
        write, controller, featureData<LV2UI_Resize>(features, LV2_UI__resize),
        featureData<LV2UI_Touch>(features, LV2_UI__touch));
    if (!ui || !ui->effect) {
        delete ui;
        lv2_log_error(&logger, "Gyre UI: out of memory\n");
        return nullptr;
    }
    if (!ui->open(parent, widget)) {
        delete ui;
        lv2_log_error(&logger, "Gyre UI: cannot open the editor in the host's window 0x%lx\n",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)));
        return nullptr;
    }
    return ui;
}

Lv2EditorUi::Lv2EditorUi(LV2UI_Write_Function write, LV2UI_Controller controller,
                         const LV2UI_Resize* resize, const LV2UI_Touch* touch)
    : effect(new (std::nothrow) ModulatorEffect(&Lv2EditorUi::hostRequest)),
      write(write),
      controller(controller),
      resize(resize),
      touch(touch),
      ports{},
      grabbed{},
      idleDepth(0),
      closing(false)
{
    if (!effect)
        return;
    effect->record()->hostData = this;
    // Until the host tells otherwise the ports hold the plug-in's defaults,
    // which are the new effect's values; each Speed port shows the effect's
    // Speed in its own unit.
    for (uint32_t port = 0; port < kControlPortCount; ++port)
        ports[port] = PortUnits::toPort(port, effect->readParam(kControlPorts[port].parameter));
    for (uint32_t& port : grabbed)
        port = kControlPortCount;
}

Lv2EditorUi::~Lv2EditorUi()
{
    if (!effect)
        return;
    effect->handleOpcode(opEditorClose, 0, 0, nullptr, 0.0f);
    EffectRecord* record = effect->record();
    record->dispatchEntry(record, opClose, 0, 0, nullptr, 0.0f);   // deletes the effect
}

bool Lv2EditorUi::open(void* parentWindow, LV2UI_Widget* widget)
{
    effect->handleOpcode(opEditorOpen, 0, 0, parentWindow, 0.0f);
    auto* editor = static_cast<GuiEditor*>(effect->editor());
    Frame* frame = editor ? editor->getFrame() : nullptr;
    NativeWindow* window = frame ? frame->window() : nullptr;
    if (!window)
        return false;
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(window->id));
    if (resize && resize->ui_resize)
        resize->ui_resize(resize->handle, window->width, window->height);
    return true;
}

void Lv2EditorUi::close()
{
    closing = true;
    if (idleDepth == 0)
        delete this;
}

float Lv2EditorUi::sync() const { return effect->readParam(kSync); }

void Lv2EditorUi::portEvent(uint32_t port, uint32_t bufferSize, uint32_t format,
                            const void* buffer)
{
    if (closing || port >= kControlPortCount || format != 0 || bufferSize != sizeof(float) ||
        !buffer)
        return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    ports[port] = value;
    if (kControlPorts[port].parameter == kSync) {
        effect->applyParam(kSync, PortUnits::toEffect(port, value));
        takeSpeedPort();
    } else if (PortUnits::sets(port, sync())) {
        effect->applyParam(kControlPorts[port].parameter, PortUnits::toEffect(port, value));
    }
}

void Lv2EditorUi::takeSpeedPort()
{
    const uint32_t port = PortUnits::portFor(kSpeed, sync());
    effect->applyParam(kSpeed, PortUnits::toEffect(port, ports[port]));
}

int Lv2EditorUi::idle()
{
    // A host that idles the UI from inside a write or a touch would have the
    // editor read its window's events in the middle of a drag.
    if (idleDepth > 0)
        return closing ? 1 : 0;
    ++idleDepth;
    effect->handleOpcode(opEditorIdle, 0, 0, nullptr, 0.0f);
    --idleDepth;
    if (closing) {
        delete this;
        return 1;
    }
    return 0;
}

intptr_t Lv2EditorUi::hostRequest(EffectRecord* record, int32_t code, int32_t index, intptr_t,
                                  void*, float opt)
{
    Lv2EditorUi* self = record ? static_cast<Lv2EditorUi*>(record->hostData) : nullptr;
    if (!self || self->closing || index < 0 || index >= kParamCount)
        return 0;
    switch (code) {
    case reqAutomate:
        self->edited(index, opt);
        return 1;
    case reqBeginEdit:
    case reqEndEdit:
        self->gesture(index, code == reqBeginEdit);
        return 1;
    default:
        return 0;
    }
}

void Lv2EditorUi::edited(int32_t parameter, float value)
{
    // The effect has taken the value already, Sync included, so the port
    // that sets the parameter now is the one to write.
    const uint32_t port = PortUnits::portFor(parameter, sync());
    if (port >= kControlPortCount)
        return;
    const float portValue = PortUnits::toPort(port, value);
    ports[port] = portValue;
    write(controller, port, sizeof portValue, 0, &portValue);
    // The plug-in now reads the other Speed port, whose value may differ.
    if (parameter == kSync)
        takeSpeedPort();
}

void Lv2EditorUi::gesture(int32_t parameter, bool grab)
{
    // The end lets go of the port the begin took, even if Sync has changed
    // in between.
    uint32_t port = grab ? PortUnits::portFor(parameter, sync()) : grabbed[parameter];
    grabbed[parameter] = grab ? port : kControlPortCount;
    if (port >= kControlPortCount || !touch || !touch->touch)
        return;
    touch->touch(touch->handle, port, grab);
}
