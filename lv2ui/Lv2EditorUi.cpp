#include "lv2ui/Lv2EditorUi.h"

#include "editor/ModulatorEditor.h"
#include "effect/ModulatorEffect.h"
#include "host/Opcodes.h"
#include "lv2/PortUnits.h"
#include "toolkit/Frame.h"
#include "toolkit/Platform.h"
#include "toolkit/ScaleChoice.h"
#include "toolkit/x11/Connection.h"
#include "toolkit/x11/Native.h"

#include <cstring>
#include <new>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <lv2/atom/atom.h>
#include <lv2/log/logger.h>

namespace {

// The editors of this module share the toolkit's font cache and the text
// makers' buffers, so one pass runs at a time, whichever thread drives it.
// Recursive: a host may call back into the UI from a write or a touch.
std::recursive_mutex& editorsLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// The passes on this thread's stack, innermost first: an idle nested in one
// of them (the host idling us from a write) does nothing, and a cleanup
// nested in one waits for it to return.
struct PassMark {
    const Lv2EditorUi* ui;
    PassMark* outer;
};
thread_local PassMark* passesHere = nullptr;

bool inPassHere(const Lv2EditorUi* ui)
{
    for (const PassMark* p = passesHere; p; p = p->outer) {
        if (p->ui == ui)
            return true;
    }
    return false;
}

// The UI whose driver this thread is, if it is one.
thread_local const Lv2EditorUi* drivenHere = nullptr;

// While the driver runs the editor it waits for window events or a wake-up
// at most this long, so that nothing waits longer should a wake-up be missed.
constexpr int kDriverWaitMs = 100;
// A driver that finds the lock taken (another editor's drag) looks again
// this often, so that it never blocks a cleanup that waits for it.
constexpr int kLockRetryMs = 5;
// displayDescriptor's answers beside a descriptor.
constexpr int kEventWaiting = -1;
constexpr int kNoDisplay = -2;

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

    std::lock_guard<std::recursive_mutex> hold(editorsLock());
    Lv2EditorUi* ui = new (std::nothrow) Lv2EditorUi(
        write, controller, featureData<LV2UI_Resize>(features, LV2_UI__resize),
        featureData<LV2UI_Touch>(features, LV2_UI__touch),
        featureData<LV2_URID_Map>(features, LV2_URID__map));
    if (!ui || !ui->effect) {
        delete ui;
        lv2_log_error(&logger, "Gyre UI: out of memory\n");
        return nullptr;
    }
    // The host's scale decides the size the editor opens at.
    const int32_t hostScale =
        ui->hostScaleIn(featureData<LV2_Options_Option>(features, LV2_OPTIONS__options));
    if (hostScale >= 0)
        ui->editor()->setHostScale(hostScale);
    if (!ui->open(parent, widget)) {
        delete ui;
        lv2_log_error(&logger, "Gyre UI: cannot open the editor in the host's window 0x%lx\n",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)));
        return nullptr;
    }
    // Whether or not the host says it will idle us (some call idle without
    // saying so), the driver stands by until it does.
    if (!ui->startDriver()) {
        lv2_log_warning(&logger,
                        "Gyre UI: no thread of its own; the editor answers only in the host's "
                        "idle calls\n");
    }
    return ui;
}

Lv2EditorUi::Lv2EditorUi(LV2UI_Write_Function write, LV2UI_Controller controller,
                         const LV2UI_Resize* resize, const LV2UI_Touch* touch,
                         const LV2_URID_Map* map)
    : effect(new (std::nothrow) ModulatorEffect(&Lv2EditorUi::hostRequest, makeModulatorEditor)),
      write(write),
      controller(controller),
      resize(resize),
      touch(touch),
      ports{},
      grabbed{},
      closing(false),
      hostIdles(false),
      driverDrove(false),
      closedOnDriver(false),
      wakeRead(-1),
      wakeWrite(-1),
      queuedValues{},
      queuedPorts(0),
      scaleFactorKey(map && map->map ? map->map(map->handle, LV2_UI__scaleFactor) : 0),
      floatType(map && map->map ? map->map(map->handle, LV2_ATOM__Float) : 0),
      hostScale(-1)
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
    // Only the driver itself can still be running here (a cleanup on its
    // own thread); everyone else has ended it first.
    if (driver.joinable())
        driver.detach();
    if (wakeRead != -1)
        ::close(wakeRead);
    if (wakeWrite != -1)
        ::close(wakeWrite);
    if (!effect)
        return;
    effect->handleOpcode(opEditorClose, 0, 0, nullptr, 0.0f);
    EffectRecord* record = effect->record();
    record->dispatchEntry(record, opClose, 0, 0, nullptr, 0.0f);   // deletes the effect
}

ModulatorEditor* Lv2EditorUi::editor() const
{
    return static_cast<ModulatorEditor*>(effect->editor());
}

bool Lv2EditorUi::open(void* parentWindow, LV2UI_Widget* widget)
{
    // As a host would: the size first, so that the editor opens at its scale.
    EditorRect* size = nullptr;
    effect->handleOpcode(opEditorRect, 0, 0, &size, 0.0f);
    effect->handleOpcode(opEditorOpen, 0, 0, parentWindow, 0.0f);
    Frame* frame = editor() ? editor()->getFrame() : nullptr;
    NativeWindow* window = frame ? frame->window() : nullptr;
    if (!window)
        return false;
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(window->id));
    if (resize && resize->ui_resize)
        resize->ui_resize(resize->handle, window->width, window->height);
    return true;
}

// -- Who drives the editor --------------------------------------------------------

bool Lv2EditorUi::startDriver()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    wakeRead = fds[0];
    wakeWrite = fds[1];
    try {
        driver = std::thread([this] { drive(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool Lv2EditorUi::onDriver() const { return drivenHere == this; }

void Lv2EditorUi::wakeDriver()
{
    if (wakeWrite == -1)
        return;
    // A full pipe already holds a wake-up the driver has not read.
    const char byte = 1;
    ssize_t written = ::write(wakeWrite, &byte, 1);
    (void)written;
}

void Lv2EditorUi::waitForWork(int displayFd, int milliseconds)
{
    pollfd fds[2] = {{wakeRead, POLLIN, 0}, {displayFd, POLLIN, 0}};
    poll(fds, displayFd >= 0 ? 2 : 1, milliseconds);
    char drain[64];
    while (::read(wakeRead, drain, sizeof drain) > 0) {
    }
}

int Lv2EditorUi::displayDescriptor()
{
    Frame* frame = editor()->getFrame();
    NativeWindow* window = frame ? frame->window() : nullptr;
    if (!window || !window->connection)
        return kNoDisplay;
    const int fd = window->connection->descriptorToWaitOn();
    return fd == -1 ? kEventWaiting : fd >= 0 ? fd : kNoDisplay;
}

void Lv2EditorUi::drive()
{
    drivenHere = this;
    // The host's first idle, if it comes soon, ends the driver before it
    // has touched anything.
    const uint32_t start = platform::tickCount();
    for (;;) {
        const uint32_t waited = platform::tickCount() - start;
        if (hostIdles.load() || closing.load())
            return;
        if (waited >= static_cast<uint32_t>(kHostIdleWaitMs))
            break;
        waitForWork(kNoDisplay, kHostIdleWaitMs - static_cast<int>(waited));
    }
    for (;;) {
        std::unique_lock<std::recursive_mutex> hold(editorsLock(), std::try_to_lock);
        if (!hold.owns_lock()) {
            // Another editor's pass, perhaps a long drag. A cleanup of this
            // UI may be waiting for us meanwhile.
            if (hostIdles.load() || closing.load())
                return;
            waitForWork(kNoDisplay, kLockRetryMs);
            continue;
        }
        if (hostIdles.load() || closing.load())
            return;
        if (!driverDrove) {
            editor()->adoptWindowThread();
            driverDrove = true;
        }
        applyQueuedPortValues();
        applyHostScale();
        pass();
        if (closedOnDriver) {
            // The host's cleanup came from one of its own functions that we
            // called on this thread: nobody else will end the UI.
            delete this;
            return;
        }
        const int fd = displayDescriptor();
        hold.unlock();
        if (fd != kEventWaiting)
            waitForWork(fd, kDriverWaitMs);
    }
}

void Lv2EditorUi::pass()
{
    PassMark mark{this, passesHere};
    passesHere = &mark;
    effect->handleOpcode(opEditorIdle, 0, 0, nullptr, 0.0f);
    passesHere = mark.outer;
}

int Lv2EditorUi::idle()
{
    hostIdles.store(true);
    wakeDriver();
    // The driver in a pass (a drag, the menu) finishes it; this idle then
    // has nothing to do.
    std::unique_lock<std::recursive_mutex> hold(editorsLock(), std::try_to_lock);
    if (!hold.owns_lock())
        return 0;
    // A host that idles the UI from inside a write or a touch would have the
    // editor read its window's events in the middle of a drag.
    if (inPassHere(this))
        return closing.load() ? 1 : 0;
    if (driverDrove) {
        editor()->adoptWindowThread();
        driverDrove = false;
    }
    applyQueuedPortValues();
    applyHostScale();
    pass();
    if (!closing.load())
        return 0;
    // A cleanup during the pass waited for it; the driver, if still there,
    // may be waiting for the lock.
    hold.unlock();
    if (driver.joinable())
        driver.join();
    std::lock_guard<std::recursive_mutex> again(editorsLock());
    delete this;
    return 1;
}

void Lv2EditorUi::close()
{
    closing.store(true);
    if (onDriver()) {
        std::lock_guard<std::recursive_mutex> hold(editorsLock());
        closedOnDriver = true;
        return;
    }
    if (inPassHere(this))
        return;   // the idle on the stack ends the UI when it returns
    wakeDriver();
    if (driver.joinable())
        driver.join();
    std::lock_guard<std::recursive_mutex> hold(editorsLock());
    delete this;
}

// -- Port values ------------------------------------------------------------------

float Lv2EditorUi::sync() const { return effect->readParam(kSync); }

void Lv2EditorUi::portEvent(uint32_t port, uint32_t bufferSize, uint32_t format,
                            const void* buffer)
{
    if (closing.load() || port >= kControlPortCount || format != 0 ||
        bufferSize != sizeof(float) || !buffer)
        return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    // While this thread owns the editor's window the value goes in at once,
    // as the host expects; while the driver does, it waits for the driver.
    std::unique_lock<std::recursive_mutex> hold(editorsLock(), std::try_to_lock);
    if (hold.owns_lock() && !driverDrove) {
        applyQueuedPortValues();
        applyPortValue(port, value);
        return;
    }
    queuePortValue(port, value);
    wakeDriver();
}

void Lv2EditorUi::queuePortValue(uint32_t port, float value)
{
    std::lock_guard<std::mutex> hold(queueLock);
    queuedValues[port] = value;
    queuedPorts |= 1u << port;
}

void Lv2EditorUi::applyQueuedPortValues()
{
    float values[kControlPortCount];
    uint32_t which;
    {
        std::lock_guard<std::mutex> hold(queueLock);
        which = queuedPorts;
        queuedPorts = 0;
        std::memcpy(values, queuedValues, sizeof values);
    }
    // Each port's last value, in port order: ports are state, so the order
    // they came in does not change where the model ends up.
    for (uint32_t port = 0; port < kControlPortCount; ++port) {
        if (which & (1u << port))
            applyPortValue(port, values[port]);
    }
}

void Lv2EditorUi::applyPortValue(uint32_t port, float value)
{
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

// -- The host's scale -------------------------------------------------------------

int32_t Lv2EditorUi::hostScaleIn(const LV2_Options_Option* options) const
{
    if (!options || scaleFactorKey == 0)
        return -1;
    int32_t found = -1;
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value; ++o) {
        if (o->key != scaleFactorKey || o->context != LV2_OPTIONS_INSTANCE)
            continue;
        // A value of another type, or none, is no scale: the system's then.
        float factor = 0.0f;
        if (o->type == floatType && o->size == sizeof factor && o->value)
            std::memcpy(&factor, o->value, sizeof factor);
        found = scalechoice::snap(factor);
    }
    return found;
}

uint32_t Lv2EditorUi::setOptions(const LV2_Options_Option* options)
{
    uint32_t status = LV2_OPTIONS_SUCCESS;
    for (const LV2_Options_Option* o = options; o && (o->key != 0 || o->value); ++o) {
        if (o->key != scaleFactorKey || scaleFactorKey == 0)
            status |= LV2_OPTIONS_ERR_BAD_KEY;
    }
    const int32_t scale = hostScaleIn(options);
    if (scale < 0 || closing.load())
        return status;
    if (scale == 0)
        status |= LV2_OPTIONS_ERR_BAD_VALUE;
    hostScale.store(scale);
    // Taken at once where this thread owns the editor's window, else by the
    // driver's next pass, like a port event.
    std::unique_lock<std::recursive_mutex> hold(editorsLock(), std::try_to_lock);
    if (hold.owns_lock() && !driverDrove)
        applyHostScale();
    else
        wakeDriver();
    return status;
}

void Lv2EditorUi::applyHostScale()
{
    const int32_t scale = hostScale.exchange(-1);
    if (scale >= 0)
        editor()->setHostScale(scale);
}

// -- What the editor tells the host -------------------------------------------------

intptr_t Lv2EditorUi::hostRequest(EffectRecord* record, int32_t code, int32_t index,
                                  intptr_t value, void*, float opt)
{
    Lv2EditorUi* self = record ? static_cast<Lv2EditorUi*>(record->hostData) : nullptr;
    if (!self)
        return 0;
    if (code == reqIdle) {
        if (self->onDriver())
            self->pacedIdleOnDriver();
        return 0;
    }
    if (code == reqSizeWindow)
        return self->closing.load() ? 0 : self->sizeWindow(index, static_cast<int32_t>(value));
    if (self->closing.load() || index < 0 || index >= kParamCount)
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

intptr_t Lv2EditorUi::sizeWindow(int32_t width, int32_t height)
{
    // The editor's window is ours to size, and its size hints tell a host
    // that embeds it; a host that offers ui:resize hears it as well.
    if (width <= 0 || height <= 0)
        return 0;
    if (resize && resize->ui_resize)
        resize->ui_resize(resize->handle, width, height);
    return 1;
}

void Lv2EditorUi::pacedIdleOnDriver()
{
    // A drag or the menu runs in a loop of its own for as long as the user
    // holds on; what the host's thread handed over meanwhile is taken here.
    applyQueuedPortValues();
    // A cleanup waits for the driver: closing the window ends the loop now
    // rather than when the user lets go.
    if (closing.load() && editor()->getFrame())
        effect->handleOpcode(opEditorClose, 0, 0, nullptr, 0.0f);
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
