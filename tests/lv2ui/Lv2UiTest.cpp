// GyreUI.so as an LV2 host drives it: loaded with dlopen, found through
// lv2ui_descriptor, instantiated in a window of the test's own with the
// features a host offers, idled, fed port events, and used with real X
// input (XTest). What the host sees is checked: the port writes, in the
// ports' units, and the touches around them.
#include "effect/Parameters.h"
#include "lv2/PortTable.h"
#include "lv2/PortUnits.h"
#include "hostkit/x11/Screen.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the UI did to the host, in order.
enum class Kind { Write, Grab, Release };

struct Call {
    Kind kind;
    uint32_t port;
    float value;   // a write's value; 0 for a touch
    std::thread::id thread = std::this_thread::get_id();   // the thread that made it
};

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The UI's library, loaded once for the process as a host keeps it.
const LV2UI_Descriptor* descriptor()
{
    static const LV2UI_Descriptor* found = [] {
        void* library = dlopen(GYRE_LV2_UI_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return static_cast<const LV2UI_Descriptor*>(nullptr);
        auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
        return entry ? entry(0) : nullptr;
    }();
    return found;
}

// The features a host offers, any of them left out on request, and what
// the UI sends back through them.
class UiHost {
public:
    enum Offer { kParent = 1, kIdle = 2, kResize = 4, kTouch = 8, kLog = 16, kAll = 31 };

    explicit UiHost(hostkit::Screen& display) : display(display)
    {
        if (display.ok())
            window = display.makeWindow(40, 40, 308, 214);
    }
    ~UiHost()
    {
        cleanup();
        if (window)
            display.destroyWindow(window);
    }

    bool instantiate(int offer = kAll, const char* pluginUri = kPluginUri,
                     uintptr_t parent = 0)
    {
        parentId = parent ? parent : window;
        resizeFeature = {this, &UiHost::resized};
        touchFeature = {this, &UiHost::touched};
        mapFeature = {this, &UiHost::mapUri};
        logFeature = {this, &UiHost::logPrintf, &UiHost::logVprintf};
        std::vector<LV2_Feature> offered;
        if (offer & kParent)
            offered.push_back({LV2_UI__parent, reinterpret_cast<void*>(parentId)});
        if (offer & kIdle)
            offered.push_back({LV2_UI__idleInterface, nullptr});
        if (offer & kResize)
            offered.push_back({LV2_UI__resize, &resizeFeature});
        if (offer & kTouch)
            offered.push_back({LV2_UI__touch, &touchFeature});
        if (offer & kLog) {
            offered.push_back({LV2_URID__map, &mapFeature});
            offered.push_back({LV2_LOG__log, &logFeature});
        }
        std::vector<LV2_Options_Option> options = startOptions;
        if (!options.empty()) {
            options.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
            offered.push_back({LV2_OPTIONS__options, options.data()});
        }
        std::vector<const LV2_Feature*> list;
        for (const LV2_Feature& f : offered)
            list.push_back(&f);
        list.push_back(nullptr);
        const LV2UI_Descriptor* d = descriptor();
        handle = d->instantiate(d, pluginUri, GYRE_LV2_BUNDLE_PATH "/", &UiHost::written, this,
                                &widget, list.data());
        if (handle) {
            idleInterface =
                static_cast<const LV2UI_Idle_Interface*>(d->extension_data(LV2_UI__idleInterface));
            optionsInterface = static_cast<const LV2_Options_Interface*>(
                d->extension_data(LV2_OPTIONS__interface));
        }
        return handle != nullptr;
    }

    int idle()
    {
        if (!handle)
            return 1;
        const int closed = idleInterface->idle(handle);
        if (cleanedInside) {
            handle = nullptr;   // the host let go of it inside the idle
            cleanedInside = false;
        }
        return closed;
    }
    // What the host's UI thread does while it waits: idle the UI, or, for a
    // host that never does, nothing.
    std::function<void()> idler()
    {
        return [this] {
            if (idles)
                idle();
            else
                pause(2);
        };
    }
    void portEvent(uint32_t port, float value, uint32_t size = sizeof(float), uint32_t format = 0)
    {
        descriptor()->port_event(handle, port, size, format, &value);
    }
    void cleanup()
    {
        if (handle)
            descriptor()->cleanup(handle);
        handle = nullptr;
    }

    std::vector<Call> calls() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return recorded;
    }
    void clear()
    {
        std::lock_guard<std::mutex> hold(lock);
        recorded.clear();
    }
    // The last value written to `port`, or NaN.
    float lastWrite(uint32_t port) const
    {
        float v = NAN;
        for (const Call& c : calls()) {
            if (c.kind == Kind::Write && c.port == port)
                v = c.value;
        }
        return v;
    }
    int count(Kind kind, uint32_t port) const
    {
        int n = 0;
        for (const Call& c : calls())
            n += c.kind == kind && c.port == port;
        return n;
    }

    // The screen position of an editor point.
    void at(int x, int y, int32_t& sx, int32_t& sy) { display.toScreen(window, x, y, sx, sy); }
    hostkit::Picture picture() { return display.grab(window, 308, 214); }

    hostkit::Screen& display;
    bool idles = true;   // this host calls the UI's idle
    xcb_window_t window = 0;
    uintptr_t parentId = 0;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    int width = 0, height = 0;
    std::string log;
    // Called from inside the UI's callbacks, to act as a host might there.
    std::function<void(const Call&)> onCall;
    bool cleanedInside = false;

private:
    static void written(LV2UI_Controller controller, uint32_t port, uint32_t size,
                        uint32_t format, const void* buffer)
    {
        auto* self = static_cast<UiHost*>(controller);
        // A write in another protocol or size is recorded as NaN, which no
        // expectation accepts.
        float v = NAN;
        if (format == 0 && size == sizeof(float))
            std::memcpy(&v, buffer, sizeof v);
        self->record({Kind::Write, port, v});
    }
    static int resized(LV2UI_Feature_Handle h, int w, int hgt)
    {
        auto* self = static_cast<UiHost*>(h);
        self->width = w;
        self->height = hgt;
        return 0;
    }
    static void touched(LV2UI_Feature_Handle h, uint32_t port, bool grabbed)
    {
        static_cast<UiHost*>(h)->record({grabbed ? Kind::Grab : Kind::Release, port, 0.0f});
    }
    static LV2_URID mapUri(LV2_URID_Map_Handle h, const char* uri)
    {
        auto* self = static_cast<UiHost*>(h);
        for (size_t i = 0; i < self->uris.size(); ++i) {
            if (self->uris[i] == uri)
                return static_cast<LV2_URID>(i + 1);
        }
        self->uris.push_back(uri);
        return static_cast<LV2_URID>(self->uris.size());
    }
    static int logVprintf(LV2_Log_Handle h, LV2_URID, const char* format, va_list args)
    {
        char text[512];
        const int n = std::vsnprintf(text, sizeof text, format, args);
        static_cast<UiHost*>(h)->log += text;
        return n;
    }
    static int logPrintf(LV2_Log_Handle h, LV2_URID type, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        const int n = logVprintf(h, type, format, args);
        va_end(args);
        return n;
    }
    void record(const Call& call)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            recorded.push_back(call);
        }
        if (onCall)
            onCall(call);
    }

public:
    // ui:scaleFactor as a host passes it: a float, or anything else.
    LV2_Options_Option scaleOption(const void* value, uint32_t size, const char* type)
    {
        return {LV2_OPTIONS_INSTANCE, 0, mapUri(this, LV2_UI__scaleFactor), size,
                mapUri(this, type), value};
    }
    // The options given at instantiation.
    std::vector<LV2_Options_Option> startOptions;
    const LV2_Options_Interface* optionsInterface = nullptr;

private:
    LV2UI_Resize resizeFeature{};
    LV2UI_Touch touchFeature{};
    LV2_URID_Map mapFeature{};
    LV2_Log_Log logFeature{};
    std::vector<std::string> uris;
    mutable std::mutex lock;
    std::vector<Call> recorded;
};

// The gestures' table reaches the fixture's helpers from outside the test
// body, so they are public.
class Lv2Ui : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(display.ok()) << "no X display";
        ASSERT_NE(nullptr, descriptor()) << dlerror();
        ASSERT_TRUE(host.instantiate()) << host.log;
        painted();
        host.clear();
    }

    // Idles until the editor's backdrop shows at its top-left corner.
    void painted()
    {
        ASSERT_TRUE(hostkit::idleUntil(
            [&] { return display.grab(host.window, 1, 1).at(0, 0) != 0x303030u; },
            host.idler()));
    }
    // Idles a while, for repaints that change nothing a test can wait for.
    void settle() { hostkit::idleUntil([] { return false; }, host.idler(), 150); }

    // A press at an editor point, moved by (dx, dy) in steps, then let go.
    void drag(int x, int y, int dx, int dy)
    {
        int32_t sx = 0, sy = 0;
        host.at(x, y, sx, sy);
        ASSERT_TRUE(hostkit::runAsUser(
            [&] {
                hostkit::Screen user;
                user.moveTo(sx, sy);
                user.buttonDown(1);
                // The control follows the pointer in a loop of its own; each
                // step gives it time to poll.
                for (int step = 1; step <= 4; ++step) {
                    pause(60);
                    user.moveTo(sx + dx * step / 4, sy + dy * step / 4);
                }
                pause(60);
                user.buttonUp(1);
            },
            host.idler()));
    }
    void click(int x, int y) { drag(x, y, 0, 0); }
    // A click on a text field, held until its edit box has the keyboard,
    // then `text` and Return.
    void typeInto(int x, int y, const std::string& text)
    {
        const xcb_window_t had = display.focus();
        int32_t sx = 0, sy = 0;
        host.at(x, y, sx, sy);
        ASSERT_TRUE(hostkit::runAsUser(
            [&] {
                hostkit::Screen user;
                user.moveTo(sx, sy);
                user.buttonDown(1);
                EXPECT_TRUE(hostkit::waitUntil([&] { return user.focus() != had; }))
                    << "the edit box did not take the keyboard";
                user.buttonUp(1);
                user.type(text);
                user.tap(0xff0d);   // Return
            },
            host.idler()));
    }
    // A press on the note menu over the Speed field, held until the menu
    // shows, then `keys`.
    void useMenu(const std::function<void(hostkit::Screen&)>& keys)
    {
        const size_t before = display.topLevels().size();
        int32_t sx = 0, sy = 0;
        host.at(135, 146, sx, sy);
        ASSERT_TRUE(hostkit::runAsUser(
            [&] {
                hostkit::Screen user;
                user.moveTo(sx, sy);
                user.buttonDown(1);
                const bool open =
                    hostkit::waitUntil([&] { return user.topLevels().size() > before; });
                user.buttonUp(1);
                EXPECT_TRUE(open) << "no menu";
                if (open)
                    keys(user);
            },
            host.idler()));
    }
    bool written(uint32_t port)
    {
        return hostkit::idleUntil([&] { return host.count(Kind::Write, port) > 0; },
                                  host.idler());
    }

    // Pixels of an editor rectangle.
    std::vector<uint32_t> area(int left, int top, int right, int bottom)
    {
        const hostkit::Picture p = host.picture();
        std::vector<uint32_t> out;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                out.push_back(p.at(x, y));
        }
        return out;
    }

    hostkit::Screen display;
    UiHost host{display};
};

TEST_F(Lv2Ui, TellsTheHostItsSizeAndGivesItsOwnWindow)
{
    EXPECT_EQ(308, host.width);
    EXPECT_EQ(214, host.height);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
        display.xcb(), xcb_query_tree(display.xcb(), host.window), nullptr);
    ASSERT_NE(nullptr, tree);
    ASSERT_EQ(1, xcb_query_tree_children_length(tree));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(host.widget), xcb_query_tree_children(tree)[0]);
    std::free(tree);
}

// One gesture per control with what it must write, in the port's unit.
struct Gesture {
    const char* what;
    float sync;                   // Sync's port value before the gesture
    std::function<void(Lv2Ui&)> act;
    uint32_t port;
    float value;                  // expected in the port's unit
    float tolerance;
    bool touched;                 // a drag: touch brackets its writes
};

TEST_F(Lv2Ui, EveryControlWritesItsPortInItsUnit)
{
    // Knobs in the host's default mode follow the angle around their centre:
    // straight up is the middle of the range, straight right five sixths.
    // Each drag starts away from where it ends: a knob left where it was
    // writes nothing.
    const Gesture gestures[] = {
        {"pitch knob, up to right", 0, [](Lv2Ui& t) { t.drag(35, 163, 15, 13); }, 0,
         0.8333333f * 4999.0f + 1.0f, 5.0f, true},
        {"depth knob, up to right", 0, [](Lv2Ui& t) { t.drag(85, 163, 15, 13); }, 1, 83.33f,
         0.5f, true},
        {"speed knob, Sync off: the rate port", 0,
         [](Lv2Ui& t) { t.drag(160, 176, -15, -13); }, kPortSpeedRate,
         PortUnits::toPort(kPortSpeedRate, 0.5f), 0.05f, true},
        {"speed knob, Sync on: the note port", 1,
         [](Lv2Ui& t) { t.drag(145, 163, 15, 13); }, kPortSpeedNote, 14.0f, 0.0f, true},
        {"output slider, 30 pixels down from 50 %", 0,
         [](Lv2Ui& t) {
             t.host.portEvent(6, 50.0f);
             t.settle();
             t.drag(233, 118, 0, 30);
         },
         6, 25.0f, 2.0f, true},
        {"square button", 0, [](Lv2Ui& t) { t.click(72, 126); }, 2, 1.0f, 0.0f, false},
        {"triangle button", 0, [](Lv2Ui& t) { t.click(192, 126); }, 2, 4.0f, 0.0f, false},
        {"sync button", 0, [](Lv2Ui& t) { t.click(157, 146); }, 3, 1.0f, 0.0f, false},
        {"speed on button", 0, [](Lv2Ui& t) { t.click(192, 166); }, 8, 0.0f, 0.0f, false},
        {"mono button, lit at the defaults: off is stereo", 0,
         [](Lv2Ui& t) { t.click(192, 186); }, 9, 1.0f, 0.0f, false},
        {"pitch field", 0, [](Lv2Ui& t) { t.typeInto(33, 146, "440"); }, 0, 440.0f, 0.01f, false},
        {"depth field", 0, [](Lv2Ui& t) { t.typeInto(83, 146, "25"); }, 1, 25.0f, 0.0001f, false},
        {"speed field, Sync off", 0, [](Lv2Ui& t) { t.typeInto(136, 146, "2.5"); },
         kPortSpeedRate, 2.5f, 0.01f, false},
        {"output field", 0, [](Lv2Ui& t) { t.typeInto(233, 36, "60"); }, 6, 60.0f, 0.0001f, false},
        {"mix field", 0, [](Lv2Ui& t) { t.typeInto(273, 36, "70"); }, 7, 70.0f, 0.0001f, false},
        {"note menu, nine down: 1/8", 1,
         [](Lv2Ui& t) {
             t.useMenu([](hostkit::Screen& user) {
                 for (int i = 0; i < 9; ++i)
                     user.tap(0xff54);   // Down; the separators are skipped
                 user.tap(0xff0d);
             });
         },
         kPortSpeedNote, 8.0f, 0.0f, false},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        host.portEvent(3, g.sync);
        settle();
        host.clear();
        g.act(*this);
        ASSERT_TRUE(written(g.port));
        hostkit::idleUntil([&] { return !g.touched || host.count(Kind::Release, g.port) > 0; },
                           host.idler());
        EXPECT_NEAR(g.value, host.lastWrite(g.port), g.tolerance);
        const std::vector<Call> calls = host.calls();
        for (const Call& c : calls) {
            // Only the port the control stands for; the Speed port Sync
            // does not pick is never written.
            EXPECT_EQ(g.port, c.port) << "a call for port " << c.port;
        }
        if (g.touched) {
            ASSERT_GE(calls.size(), 3u);
            EXPECT_EQ(Kind::Grab, calls.front().kind);
            EXPECT_EQ(Kind::Release, calls.back().kind);
            EXPECT_EQ(1, host.count(Kind::Grab, g.port));
            EXPECT_EQ(1, host.count(Kind::Release, g.port));
        } else {
            EXPECT_EQ(0, host.count(Kind::Grab, g.port));
        }
        // Put the plug-in's defaults back for the next gesture.
        host.portEvent(2, 0.0f);
        host.portEvent(8, 1.0f);
        host.portEvent(9, 0.0f);
    }
}

// Whoever drives the editor and whatever box the host gives it, the same
// gestures reach the host, and it opens and closes as often as the host
// likes. A host that never idles the UI has it drive itself on a thread of
// its own; one that fits the UI into a box of its own (as suil does for a
// window without fixed size hints) makes the UI's window larger.
struct Driving {
    const char* what;
    int offer;
    bool hostIdles;
    int width, height;   // the size the host gives the UI's window; 0 for its own
};

TEST_F(Lv2Ui, WorksWhoeverDrivesItAndInAnyBox)
{
    const std::vector<uint32_t> defaults = area(0, 0, 308, 214);
    const int noIdle = UiHost::kAll & ~UiHost::kIdle;
    const Driving cases[] = {
        {"idle offered and called", UiHost::kAll, true, 0, 0},
        {"idle called though not offered", noIdle, true, 0, 0},
        {"idle neither offered nor called", noIdle, false, 0, 0},
        {"idle offered but never called", UiHost::kAll, false, 0, 0},
        {"a larger window, idle called", UiHost::kAll, true, 392, 260},
        {"a larger window, idle never called", noIdle, false, 392, 260},
    };
    const uint32_t border = 0x0e0f12;   // the backdrop's outermost colour
    for (const Driving& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE("open " + std::to_string(round + 1));
            host.cleanup();
            host.idles = c.hostIdles;
            ASSERT_TRUE(host.instantiate(c.offer)) << host.log;
            const int w = c.width ? c.width : 308, h = c.height ? c.height : 214;
            if (c.width) {
                const uint32_t size[] = {static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
                const uint16_t mask = XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
                xcb_configure_window(display.xcb(), host.window, mask, size);
                xcb_configure_window(display.xcb(),
                                     static_cast<xcb_window_t>(
                                         reinterpret_cast<uintptr_t>(host.widget)),
                                     mask, size);
                display.sync();
            }
            // The first frames may show the controls before they take the
            // values; the picture settles on the defaults.
            ASSERT_TRUE(hostkit::idleUntil(
                [&] {
                    const hostkit::Picture p = display.grab(host.window, w, h);
                    return p.at(w - 1, h - 1) == border && area(0, 0, 308, 214) == defaults;
                },
                host.idler()))
                << "the editor and the rest of its window are not painted as they should be";
            if (c.width) {
                const hostkit::Picture p = display.grab(host.window, w, h);
                for (int y = 0; y < h; y += 7) {
                    for (int x = 308; x < w; x += 7)
                        ASSERT_EQ(border, p.at(x, y)) << x << "," << y;
                }
            }
            if (round > 0)
                continue;
            host.clear();
            drag(35, 163, 15, 13);
            // A UI on its own thread may still be in the drag's loop when
            // the user has let go; a hand is not that quick.
            ASSERT_TRUE(hostkit::idleUntil([&] { return host.count(Kind::Release, 0) > 0; },
                                           host.idler()))
                << "the drag did not end";
            EXPECT_NEAR(0.8333333f * 4999.0f + 1.0f, host.lastWrite(0), 5.0f);
            typeInto(83, 146, "25");
            ASSERT_TRUE(written(1)) << "the typed value was not written";
            EXPECT_EQ(25.0f, host.lastWrite(1));
        }
        host.cleanup();
        xcb_configure_window(display.xcb(), host.window,
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             std::vector<uint32_t>{308, 214}.data());
        display.sync();
    }
}

// The UI driving itself, as for a host that never idles it.
class Lv2UiOnItsOwn : public Lv2Ui {
public:
    void SetUp() override
    {
        ASSERT_TRUE(display.ok()) << "no X display";
        ASSERT_NE(nullptr, descriptor()) << dlerror();
        // The defaults' picture, from a UI the test idles itself.
        ASSERT_TRUE(host.instantiate()) << host.log;
        painted();
        settle();
        defaults = area(0, 0, 308, 214);
        host.cleanup();
        host.idles = false;
        ASSERT_TRUE(host.instantiate(UiHost::kAll & ~UiHost::kIdle)) << host.log;
        // The first frames may show the controls before they take the values.
        ASSERT_TRUE(hostkit::idleUntil([&] { return area(0, 0, 308, 214) == defaults; },
                                       host.idler()));
        host.clear();
    }

    std::vector<uint32_t> defaults;
};

TEST_F(Lv2UiOnItsOwn, PortEventsReachTheScreen)
{
    const auto pitch = [&] { return area(14, 141, 52, 192); };
    const std::vector<uint32_t> before = pitch();
    host.portEvent(0, 5000.0f);
    EXPECT_TRUE(hostkit::idleUntil([&] { return pitch() != before; }, host.idler()))
        << "Pitch 5000 Hz never showed";
    host.portEvent(0, 2500.5f);
    EXPECT_TRUE(hostkit::idleUntil([&] { return pitch() == before; }, host.idler()))
        << "the default never showed again";
    EXPECT_TRUE(host.calls().empty()) << "port events were written back";
}

TEST_F(Lv2UiOnItsOwn, TheHostsFirstIdleTakesOver)
{
    const auto thread = [&] { return host.calls().back().thread; };
    click(72, 126);   // the square button
    ASSERT_TRUE(written(2));
    EXPECT_NE(std::this_thread::get_id(), thread()) << "not written on the UI's own thread";
    host.idles = true;
    settle();
    host.clear();
    click(192, 126);   // the triangle button
    ASSERT_TRUE(written(2));
    EXPECT_EQ(4.0f, host.lastWrite(2));
    EXPECT_EQ(std::this_thread::get_id(), thread()) << "not written in the host's idle";
    // Port values go in at once again, and show at the next idle.
    const std::vector<uint32_t> before = area(14, 141, 52, 192);
    host.portEvent(0, 5000.0f);
    host.idle();
    EXPECT_NE(before, area(14, 141, 52, 192));
}

TEST_F(Lv2UiOnItsOwn, ACleanupDuringADragEndsItWithoutWaitingForTheUser)
{
    int32_t sx = 0, sy = 0;
    host.at(35, 176, sx, sy);
    std::atomic<bool> cleaned{false};
    size_t callsAtCleanup = 0;
    ASSERT_TRUE(hostkit::runAsUser(
        [&] {
            hostkit::Screen user;
            user.moveTo(sx, sy);
            user.buttonDown(1);
            // The button stays down until the host has cleaned up.
            for (int step = 1; !cleaned.load(); ++step) {
                pause(30);
                user.moveTo(sx + step % 20, sy - step % 20);
            }
            user.buttonUp(1);
        },
        [&] {
            if (host.handle && host.count(Kind::Write, 0) > 0) {
                host.cleanup();   // returns while the button is still held
                callsAtCleanup = host.calls().size();
                cleaned.store(true);
            }
            pause(2);
        }));
    EXPECT_TRUE(cleaned.load()) << "the drag never wrote";
    settle();
    EXPECT_EQ(callsAtCleanup, host.calls().size()) << "a call after cleanup";
    EXPECT_FALSE(display.windowExists(
        static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(host.widget))));
}

TEST_F(Lv2UiOnItsOwn, ACleanupFromTheHostsWriteOnTheUisThreadIsSafe)
{
    std::atomic<bool> after{false};
    std::atomic<int> late{0};
    host.onCall = [&](const Call& c) {
        if (after.load()) {
            ++late;
            return;
        }
        if (c.kind == Kind::Write) {
            LV2UI_Handle handle = host.handle;   // read before the test thread lets go of it
            after.store(true);
            descriptor()->cleanup(handle);
        }
    };
    click(72, 126);   // the square button writes once
    ASSERT_TRUE(hostkit::idleUntil([&] { return after.load(); }, host.idler()));
    host.handle = nullptr;   // the host let go of it inside the write
    EXPECT_TRUE(hostkit::idleUntil(
        [&] {
            return !display.windowExists(
                static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(host.widget)));
        },
        host.idler()))
        << "the editor's window outlived its cleanup";
    settle();
    EXPECT_EQ(0, late.load()) << "calls after cleanup";
}

TEST_F(Lv2Ui, PadDragTouchesPitchAndDepthTogether)
{
    drag(108, 72, 30, -20);
    ASSERT_TRUE(hostkit::idleUntil(
        [&] { return host.count(Kind::Release, 0) && host.count(Kind::Release, 1); },
        host.idler()));
    const std::vector<Call> calls = host.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(Kind::Grab, calls.front().kind);
    EXPECT_EQ(Kind::Release, calls.back().kind);
    EXPECT_EQ(1, host.count(Kind::Grab, 0));
    EXPECT_EQ(1, host.count(Kind::Grab, 1));
    EXPECT_GT(host.count(Kind::Write, 0), 0);
    EXPECT_GT(host.count(Kind::Write, 1), 0);
}

TEST_F(Lv2Ui, WithoutTouchTheDragStillWrites)
{
    host.cleanup();
    ASSERT_TRUE(host.instantiate(UiHost::kAll & ~UiHost::kTouch)) << host.log;
    painted();
    host.clear();
    drag(85, 176, 15, 0);
    ASSERT_TRUE(written(1));
    EXPECT_NEAR(83.33f, host.lastWrite(1), 1.0f);
}

TEST_F(Lv2Ui, PortEventsMoveTheControlsOnScreen)
{
    // The pitch knob and its field; the speed knob and its field.
    const auto pitch = [&] { return area(14, 141, 52, 192); };
    const auto speed = [&] { return area(123, 141, 162, 192); };
    host.portEvent(0, 440.0f);
    settle();
    const std::vector<uint32_t> at440 = pitch();
    host.portEvent(0, 5000.0f);
    settle();
    EXPECT_NE(at440, pitch()) << "Pitch 5000 Hz looks like 440 Hz";
    host.portEvent(0, 440.0f);
    settle();
    EXPECT_EQ(at440, pitch()) << "the same value shows differently";
    // The same Pitch typed by a user shows as the port's value does.
    host.portEvent(0, 1000.0f);
    settle();
    typeInto(33, 146, "440");
    ASSERT_TRUE(written(0));
    settle();
    EXPECT_EQ(at440, pitch());
    host.clear();

    // The note port shows only once Sync picks it.
    const std::vector<uint32_t> free = speed();
    host.portEvent(kPortSpeedNote, 14.0f);
    settle();
    EXPECT_EQ(free, speed()) << "the note port moved Speed while Sync is off";
    host.portEvent(3, 1.0f);
    settle();
    const std::vector<uint32_t> synced = speed();
    EXPECT_NE(free, synced);
    host.portEvent(kPortSpeedRate, 0.2f);
    settle();
    EXPECT_EQ(synced, speed()) << "the rate port moved Speed while Sync is on";
    host.portEvent(3, 0.0f);
    settle();
    EXPECT_NE(free, speed()) << "Speed in Hz did not follow the rate port";
    EXPECT_TRUE(host.calls().empty()) << "port events were written back";
}

TEST_F(Lv2Ui, IgnoresPortEventsItCannotRead)
{
    const std::vector<uint32_t> before = area(0, 0, 308, 214);
    const double d = 4000.0;
    descriptor()->port_event(host.handle, 0, sizeof d, 0, &d);   // a double
    host.portEvent(0, 4000.0f, sizeof(float), 1);                // another protocol
    host.portEvent(0, 4000.0f, 2);                                // short
    descriptor()->port_event(host.handle, 0, sizeof(float), 0, nullptr);
    for (uint32_t port : {kPortInLeft, kPortOutRight, kPortTime, kPortCount, 1000u})
        host.portEvent(port, 4000.0f);
    settle();
    EXPECT_EQ(before, area(0, 0, 308, 214));
    EXPECT_TRUE(host.calls().empty());
}

TEST_F(Lv2Ui, ValuesOutsideEveryRangeAreShownWithoutHarm)
{
    // A host may send anything a float holds; the editor draws on.
    for (float v : {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, -1.0f}) {
        for (uint32_t port = 0; port < kControlPortCount; ++port)
            host.portEvent(port, v);
        settle();
    }
    EXPECT_TRUE(host.calls().empty());
    host.portEvent(0, 440.0f);
    settle();
}

// Instantiation that cannot give a working editor answers null and says why.
struct Refusal {
    const char* what;
    int offer;
    const char* pluginUri;
    bool badParent;
    const char* says;
};

TEST(Lv2UiRefusals, NullWithAMessage)
{
    hostkit::Screen display;
    ASSERT_TRUE(display.ok()) << "no X display";
    ASSERT_NE(nullptr, descriptor()) << dlerror();
    const Refusal refusals[] = {
        {"no parent window", UiHost::kAll & ~UiHost::kParent, kPluginUri, false, "parent"},
        {"another plug-in", UiHost::kAll, "urn:kestrova:gyre", false, "urn:kestrova:gyre>"},
        {"a parent id naming nothing", UiHost::kAll, kPluginUri, true, "cannot open"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        UiHost host(display);
        const uintptr_t parent = r.badParent ? xcb_generate_id(display.xcb()) : 0;
        EXPECT_FALSE(host.instantiate(r.offer, r.pluginUri, parent));
        EXPECT_NE(std::string::npos, host.log.find(r.says)) << host.log;
    }
    // Without the host's log the message goes to stderr.
    UiHost host(display);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host.instantiate(UiHost::kIdle));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("parent"));
}

TEST_F(Lv2Ui, CleanupFromATouchInTheMiddleOfADragIsSafe)
{
    // The host closes the UI when the drag begins, inside the UI's idle.
    bool after = false;
    host.onCall = [&](const Call& c) {
        if (after) {
            ADD_FAILURE() << "a call after cleanup, port " << c.port;
            return;
        }
        if (c.kind == Kind::Grab) {
            descriptor()->cleanup(host.handle);
            host.cleanedInside = true;
            after = true;
        }
    };
    int32_t sx = 0, sy = 0;
    host.at(35, 176, sx, sy);
    int closed = 0;
    ASSERT_TRUE(hostkit::runAsUser(
        [&] {
            hostkit::Screen user;
            user.moveTo(sx, sy);
            user.buttonDown(1);
            pause(100);
            user.moveTo(sx + 10, sy - 10);
            pause(100);
            user.buttonUp(1);
        },
        [&] {
            if (host.handle)
                closed = host.idle();
        }));
    EXPECT_TRUE(after) << "the drag never began";
    EXPECT_EQ(1, closed) << "idle did not say the UI is closed";
    EXPECT_EQ(nullptr, host.handle);
}

TEST_F(Lv2Ui, CleanupFromTheWriteOfAMenuChoiceIsSafe)
{
    host.portEvent(3, 1.0f);
    settle();
    host.onCall = [&](const Call& c) {
        if (c.kind == Kind::Write && host.handle && !host.cleanedInside) {
            descriptor()->cleanup(host.handle);
            host.cleanedInside = true;
        }
    };
    useMenu([](hostkit::Screen& user) {
        user.tap(0xff54);
        user.tap(0xff0d);
    });
    EXPECT_EQ(nullptr, host.handle);
    EXPECT_EQ(1, host.count(Kind::Write, kPortSpeedNote));
}

TEST_F(Lv2Ui, CleanupWithAPressNotYetReadIsSafe)
{
    int32_t sx = 0, sy = 0;
    host.at(135, 146, sx, sy);   // the Speed field; with Sync on, the menu
    host.portEvent(3, 1.0f);
    settle();
    {
        hostkit::Screen user;
        user.moveTo(sx, sy);
        user.buttonDown(1);
        user.sync();
        host.cleanup();
        user.buttonUp(1);
        user.sync();
    }
    EXPECT_TRUE(display.windowExists(host.window));
    EXPECT_FALSE(display.windowExists(static_cast<xcb_window_t>(
        reinterpret_cast<uintptr_t>(host.widget))));
}

TEST_F(Lv2Ui, HostWindowGoneFirstEndsNothingButTheEditor)
{
    display.destroyWindow(host.window);
    host.window = 0;
    for (int i = 0; i < 5; ++i)
        host.idle();
    host.cleanup();
    // A new UI in a new window works as before.
    host.window = display.makeWindow(40, 40, 308, 214);
    ASSERT_TRUE(host.instantiate()) << host.log;
    painted();
}

// The window's size and its size hints as the host sees them.
struct WindowSize {
    int32_t width = 0, height = 0;
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

WindowSize sizeOf(hostkit::Screen& display, xcb_window_t window)
{
    WindowSize size;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(display.xcb(), xcb_get_geometry(display.xcb(), window), nullptr);
    if (geometry) {
        size.width = geometry->width;
        size.height = geometry->height;
        std::free(geometry);
    }
    xcb_get_property_reply_t* hints = xcb_get_property_reply(
        display.xcb(),
        xcb_get_property(display.xcb(), 0, window, XCB_ATOM_WM_NORMAL_HINTS,
                         XCB_ATOM_WM_SIZE_HINTS, 0, 18),
        nullptr);
    if (hints && xcb_get_property_value_length(hints) >= 18 * 4) {
        const uint32_t* h = static_cast<const uint32_t*>(xcb_get_property_value(hints));
        if ((h[0] & (1u << 4)) && (h[0] & (1u << 5))) {
            size.minWidth = static_cast<int32_t>(h[5]);
            size.minHeight = static_cast<int32_t>(h[6]);
            size.maxWidth = static_cast<int32_t>(h[7]);
            size.maxHeight = static_cast<int32_t>(h[8]);
        }
    }
    std::free(hints);
    return size;
}

// The host's scale, and nothing the user saved or the desktop says.
class Lv2UiScale : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", "/nonexistent/gyre-tests", 1);
        unsetenv("GDK_SCALE");
        ASSERT_TRUE(display.ok()) << "no X display";
        ASSERT_NE(nullptr, descriptor()) << dlerror();
    }
    // The UI's window and hints, and what ui:resize said last, agree on one size.
    void expectSize(UiHost& host, int32_t width, int32_t height, const char* what)
    {
        display.sync();
        const WindowSize size =
            sizeOf(display, static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(host.widget)));
        EXPECT_EQ(width, host.width) << what;
        EXPECT_EQ(height, host.height) << what;
        EXPECT_EQ(width, size.width) << what;
        EXPECT_EQ(height, size.height) << what;
        EXPECT_EQ(width, size.minWidth) << what;
        EXPECT_EQ(width, size.maxWidth) << what;
        EXPECT_EQ(height, size.minHeight) << what;
        EXPECT_EQ(height, size.maxHeight) << what;
    }

    hostkit::Screen display;
};

TEST_F(Lv2UiScale, TheHostsScaleFactorSizesTheEditor)
{
    const float nan = NAN;
    struct Case {
        float value;
        const char* type;
        int32_t width, height;
    };
    const Case cases[] = {
        {1.0f, LV2_ATOM__Float, 308, 214},
        {1.5f, LV2_ATOM__Float, 462, 321},
        {2.0f, LV2_ATOM__Float, 616, 428},
        {1.3f, LV2_ATOM__Float, 385, 268},    // snapped: 125 %
        {20.0f, LV2_ATOM__Float, 308, 214},   // implausible: none
        {0.0f, LV2_ATOM__Float, 308, 214},
        {-2.0f, LV2_ATOM__Float, 308, 214},
        {nan, LV2_ATOM__Float, 308, 214},
        {2.0f, LV2_ATOM__Double, 308, 214},   // another type: none
    };
    for (const Case& c : cases) {
        UiHost host(display);
        host.startOptions.push_back(host.scaleOption(&c.value, sizeof c.value, c.type));
        ASSERT_TRUE(host.instantiate()) << host.log;
        expectSize(host, c.width, c.height, c.type);
    }
    // Too short a value for its type.
    UiHost host(display);
    const int16_t shortValue = 2;
    host.startOptions.push_back(host.scaleOption(&shortValue, sizeof shortValue, LV2_ATOM__Float));
    ASSERT_TRUE(host.instantiate()) << host.log;
    expectSize(host, 308, 214, "a short value");
}

TEST_F(Lv2UiScale, TheOptionsInterfaceRescalesWhileRunning)
{
    UiHost host(display);
    ASSERT_TRUE(host.instantiate()) << host.log;
    ASSERT_NE(nullptr, host.optionsInterface);
    expectSize(host, 308, 214, "at the start");

    const float twice = 2.0f;
    LV2_Options_Option set[] = {host.scaleOption(&twice, sizeof twice, LV2_ATOM__Float),
                                {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    EXPECT_EQ(uint32_t(LV2_OPTIONS_SUCCESS), host.optionsInterface->set(host.handle, set));
    host.idle();
    expectSize(host, 616, 428, "after 2.0");

    const int32_t wrong = 3;
    set[0] = host.scaleOption(&wrong, sizeof wrong, LV2_ATOM__Int);
    EXPECT_NE(0u, host.optionsInterface->set(host.handle, set) & LV2_OPTIONS_ERR_BAD_VALUE);
    host.idle();
    expectSize(host, 308, 214, "a value of another type counts as none");

    // A key the UI does not know is said to be one, and changes nothing.
    LV2_Options_Option other[] = {{LV2_OPTIONS_INSTANCE, 0, 9999, sizeof twice, 1, &twice},
                                  {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    EXPECT_NE(0u, host.optionsInterface->set(host.handle, other) & LV2_OPTIONS_ERR_BAD_KEY);
    host.idle();
    expectSize(host, 308, 214, "another key");
}

}  // namespace
