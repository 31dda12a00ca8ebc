// Lv2EditorUi: the editor as Gyre.lv2's X11 UI. It keeps an effect of its
// own as the parameter model, fed from the host's port events, opens the
// editor on it inside the host's window, and turns the editor's edits into
// port writes. Made by the UI's instantiate, destroyed by its cleanup.
#pragma once

#include "effect/Parameters.h"
#include "lv2/PortTable.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

class ModulatorEffect;
class ModulatorEditor;
struct EffectRecord;

// LV2 calls every UI function on the host's UI thread. Hosts that call the
// UI's idle drive the editor from there, as the editor expects. For a host
// that never does, the UI drives it from a thread of its own (the driver)
// until the host's first idle; port events then wait for the driver, and the
// host's write and touch functions are called on the driver's thread. Every
// editor of this module shares one lock, since they share the toolkit's
// font cache and the editor's text buffers. The plug-in instance is never
// touched: everything goes through port writes and port events, so the UI
// works as well from another process.
class Lv2EditorUi {
public:
    // Null, with a message through the host's log (else on stderr), for
    // another plug-in, without a write function, without the host's window
    // (ui:parent), or when the editor cannot open its window there.
    // `widget` receives the editor's window.
    static Lv2EditorUi* create(const char* pluginUri, LV2UI_Write_Function write,
                               LV2UI_Controller controller, LV2UI_Widget* widget,
                               const LV2_Feature* const* features);
    // What the host's cleanup calls. Inside an idle on the same thread (a
    // drag or the menu runs there, and calls the host back) the UI stops
    // writing at once and is destroyed when that idle returns; otherwise it
    // waits for the driver to end and is destroyed at once.
    void close();

    // A control port's value in its unit; anything else is ignored.
    void portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);
    // The host's idle: reads the editor's window events and repaints, and
    // from the first call on the host drives the editor. Non-zero once closed.
    int idle();
    // The host's options while the UI runs; ui:scaleFactor is the one taken.
    uint32_t setOptions(const LV2_Options_Option* options);

    // How long the driver waits for the host's first idle before it drives
    // the editor itself. Hosts idle their UIs at 10 to 60 Hz; one that idles
    // later than this still takes over at its first idle.
    static constexpr int kHostIdleWaitMs = 250;

private:
    Lv2EditorUi(LV2UI_Write_Function write, LV2UI_Controller controller,
                const LV2UI_Resize* resize, const LV2UI_Touch* touch, const LV2_URID_Map* map);
    ~Lv2EditorUi();   // ends the driver, closes the editor, then the effect

    bool open(void* parentWindow, LV2UI_Widget* widget);
    bool startDriver();
    // The driver thread's body.
    void drive();
    // One pass of the editor's idle on the calling thread, with the lock held.
    void pass();
    void wakeDriver();
    // Waits until the editor's connection has an event, the driver is woken
    // or `milliseconds` have passed. Called without the lock.
    void waitForWork(int displayFd, int milliseconds);
    // The descriptor to wait on for the editor's window events, or -1 when
    // one is already waiting. With the lock held.
    int displayDescriptor();
    bool onDriver() const;
    ModulatorEditor* editor() const;

    // Port values the host sent while the driver runs the editor: the last
    // of each port, applied by the driver in its next pass.
    void queuePortValue(uint32_t port, float value);
    void applyQueuedPortValues();
    void applyPortValue(uint32_t port, float value);
    // The scale a ui:scaleFactor option in `options` asks for (snapped, 0 for
    // a value of the wrong type or implausible), or -1 when there is none.
    int32_t hostScaleIn(const LV2_Options_Option* options) const;
    // Gives the editor the host's scale that came last, on the editor's thread.
    void applyHostScale();

    // The effect's requests: the editor's edits and gestures become port
    // writes and touches; the driver's paced idles take queued port values
    // and a cleanup that came meanwhile.
    static intptr_t hostRequest(EffectRecord* record, int32_t code, int32_t index,
                                intptr_t value, void* ptr, float opt);
    void edited(int32_t parameter, float value);
    void gesture(int32_t parameter, bool grabbed);
    void pacedIdleOnDriver();
    // The editor asks for its window's new size at a new scale.
    intptr_t sizeWindow(int32_t width, int32_t height);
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
    std::atomic<bool> closing;      // cleanup came; nothing more goes to the host

    // The driver, and the handing over between it and the host's thread.
    std::thread driver;             // joined before the UI ends, or detached by itself
    std::atomic<bool> hostIdles;    // the host has called idle: the driver ends
    bool driverDrove;               // the editor's window thread is the driver's; under the lock
    bool closedOnDriver;            // cleanup came on the driver's own thread; under the lock
    int wakeRead;                   // owned pipe; -1 without a driver
    int wakeWrite;

    std::mutex queueLock;           // guards the two below, never held across a call out
    float queuedValues[kControlPortCount];
    uint32_t queuedPorts;           // bit p: port p has a queued value

    LV2_URID scaleFactorKey;        // ui:scaleFactor mapped; 0 without the host's map
    LV2_URID floatType;             // atom:Float mapped
    std::atomic<int32_t> hostScale; // the host's scale not yet given to the editor; -1 for none
};
