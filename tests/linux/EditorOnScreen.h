// The fixture of the Linux editor tests: Gyre.so loaded through its exported
// main as a host loads it, its editor opened in a window of the test's own,
// real X input (XTest) from a user thread while this thread idles the editor
// as a host's UI thread does, and the host's requests and the screen read
// back afterwards.
#pragma once

#include "host/Opcodes.h"
#include "hostkit/Effect.h"
#include "hostkit/x11/Screen.h"
#include "toolkit/Scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace editor_on_screen {

constexpr int32_t kPitch = 0;
constexpr int32_t kDepth = 1;
constexpr int32_t kWaveForm = 2;
constexpr int32_t kSync = 3;
constexpr int32_t kSpeed = 4;
constexpr int32_t kOutputLevel = 6;
constexpr int32_t kMixLevel = 7;
constexpr int32_t kEnableSpeed = 8;
constexpr int32_t kMonoStereo = 9;
constexpr int32_t kParameterCount = 10;
constexpr float kNoteStep = 0.05882353f;

// Key symbols.
constexpr uint32_t kShift = 0xffe1;
constexpr uint32_t kControl = 0xffe3;
constexpr uint32_t kAlt = 0xffe9;
constexpr uint32_t kLeft = 0xff51;
constexpr uint32_t kRight = 0xff53;
constexpr uint32_t kDown = 0xff54;
constexpr uint32_t kHome = 0xff50;
constexpr uint32_t kEnd = 0xff57;
constexpr uint32_t kBackSpace = 0xff08;
constexpr uint32_t kDelete = 0xffff;
constexpr uint32_t kInsert = 0xff63;
constexpr uint32_t kReturn = 0xff0d;
constexpr uint32_t kEscape = 0xff1b;

// A point of the editor, in its own pixels.
struct Spot {
    int32_t x;
    int32_t y;
};

// A rectangle of the editor: left and top inside, right and bottom outside.
struct Area {
    int32_t left, top, right, bottom;
};

// One step of a drag: a key going down or up, if any, then a move.
struct Move {
    Spot to;
    uint32_t keyDown = 0;
    uint32_t keyUp = 0;
    Move(int32_t x, int32_t y) : to{x, y} {}
    Move(Spot to, uint32_t keyDown = 0, uint32_t keyUp = 0) : to(to), keyDown(keyDown), keyUp(keyUp) {}
};

// Where the layout puts what the tests use.
constexpr Spot kPitchKnob{35, 176};
constexpr Spot kDepthKnob{85, 176};
constexpr Spot kSpeedKnob{145, 176};
constexpr Spot kPitchField{33, 146};
constexpr Spot kDepthField{83, 146};
constexpr Spot kSpeedField{136, 146};
constexpr Spot kOutputField{233, 36};
constexpr Spot kMixField{273, 36};
constexpr Spot kOutputSlider{233, 120};
constexpr Spot kMixSlider{273, 120};
constexpr Spot kSyncButton{159, 147};
constexpr Spot kOnButton{192, 166};
constexpr Spot kMonoButton{192, 186};
constexpr Spot kBackdrop{200, 20};
constexpr Area kSpeedFieldArea{123, 141, 151, 153};
constexpr Area kDepthFieldArea{64, 141, 103, 153};
constexpr Area kWholeEditor{0, 0, 308, 214};
constexpr Spot waveButton(int n) { return Spot{32 + 40 * n, 126}; }

// Lets a loop see a pointer position where nothing on our side can tell.
inline void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class EditorOnScreen : public ::testing::Test {
protected:
#ifdef GYRE_SO_PATH
    EditorOnScreen() : library(GYRE_SO_PATH, hostkit::Plugin::Recording::AllButIdles)
    {
        withoutSavedSizes();
    }
#endif
    // The editor of a main linked into the test, which may draw it at a scale.
    explicit EditorOnScreen(PluginMainFn main)
        : library(main, hostkit::Plugin::Recording::AllButIdles)
    {
        withoutSavedSizes();
    }
    // The editor opens at 100 % whatever the machine's user saved or the
    // desktop says; a test that wants another size says so afterwards.
    static void withoutSavedSizes()
    {
        setenv("XDG_CONFIG_HOME", "/nonexistent/gyre-tests", 1);
        unsetenv("GDK_SCALE");
    }

    void SetUp() override
    {
        ASSERT_TRUE(display.ok()) << "no X display";
        ASSERT_TRUE(plugin.ok()) << library.error();
        // Drag loops and menus ask the host for its idle while they run:
        // each one is a pass of the loop.
        library.hook = [this](const hostkit::Request& r, intptr_t&) {
            if (r.code == reqIdle)
                ++hostIdles;
            return false;
        };
        ASSERT_TRUE(plugin.editorSize(width, height));
        host = display.makeWindow(40, 40, width, height);
        ASSERT_EQ(1, plugin.openEditor(host));
        // Painted once the backdrop shows at its top-left corner.
        ASSERT_TRUE(hostkit::idleUntil(
            [&] { return display.grab(host, 1, 1).at(0, 0) != 0x303030u; }, idle()));
        library.clearCalls();
    }
    void TearDown() override
    {
        plugin.closeEditor();
        if (host)
            display.destroyWindow(host);
    }

    std::function<void()> idle()
    {
        return [this] { plugin.idle(); };
    }
    // Idles for a while with nothing to wait for.
    void settle(uint32_t ms = 100) { hostkit::idleUntil([] { return false; }, idle(), ms); }

    // The screen position of an editor point: the first pixel drawn for it
    // at the editor's scale.
    void at(int32_t x, int32_t y, int32_t& sx, int32_t& sy)
    {
        display.toScreen(host, scale::toDevice(x, scalePercent), scale::toDevice(y, scalePercent),
                         sx, sy);
    }
    void at(Spot s, int32_t& sx, int32_t& sy) { at(s.x, s.y, sx, sy); }

    // Runs `script` on a user thread with a connection of its own while this
    // thread idles the editor (or runs `ui`).
    void asUser(const std::function<void(hostkit::Screen&)>& script,
                const std::function<void()>& ui = {})
    {
        ASSERT_TRUE(hostkit::runAsUser(
            [&] {
                hostkit::Screen user;
                script(user);
            },
            ui ? ui : idle()));
    }

    // A press from a user thread while the UI thread idles the editor, held
    // until `seen` answers true (asked on the user's own connection): the
    // controls read the buttons as they are when they handle the press.
    void pressUntil(int x, int y, const std::function<bool(hostkit::Screen&)>& seen,
                    int button = 1)
    {
        int32_t sx = 0, sy = 0;
        at(x, y, sx, sy);
        asUser([&](hostkit::Screen& user) {
            user.moveTo(sx, sy);
            user.buttonDown(button);
            EXPECT_TRUE(hostkit::waitUntil([&] { return seen(user); }))
                << "the press at " << x << "," << y << " was not seen";
            user.buttonUp(button);
        });
    }
    // A press on a text field, held until its edit box has the keyboard.
    void startEdit(int x, int y, xcb_window_t had)
    {
        pressUntil(x, y, [had](hostkit::Screen& user) { return user.focus() != had; });
    }
    void startEdit(Spot field) { startEdit(field.x, field.y, display.focus()); }

    // A click with `keys` down around it; the press is held until the host
    // has heard of it, or for a while when the click is to change nothing
    // (the control reads the buttons when it handles the press).
    void click(Spot s, const std::vector<uint32_t>& keys = {}, int button = 1)
    {
        int32_t sx = 0, sy = 0;
        at(s, sx, sy);
        const size_t before = library.calls().size();
        asUser([&](hostkit::Screen& user) {
            for (uint32_t k : keys)
                user.keyDown(k);
            user.moveTo(sx, sy);
            user.buttonDown(button);
            hostkit::waitUntil([&] { return library.calls().size() > before; }, 300);
            user.buttonUp(button);
            for (auto k = keys.rbegin(); k != keys.rend(); ++k)
                user.keyUp(*k);
        });
        settle();
    }

    // On a user thread: waits until the drag loop running on the UI thread
    // has made `n` more passes.
    void waitPasses(int n = 2)
    {
        const int target = hostIdles.load() + n;
        EXPECT_TRUE(hostkit::waitUntil([&] { return hostIdles.load() >= target; }))
            << "the drag loop stopped";
    }

    // A left drag from `from` through `path`, with `held` keys down from
    // before the press until after the release; every key change and every
    // position is seen by the control's loop before the next one.
    void drag(Spot from, const std::vector<Move>& path, const std::vector<uint32_t>& held = {})
    {
        int32_t sx = 0, sy = 0;
        at(from, sx, sy);
        std::vector<Move> screen;
        for (Move m : path) {
            at(m.to, m.to.x, m.to.y);
            screen.push_back(m);
        }
        asUser([&](hostkit::Screen& user) {
            for (uint32_t k : held)
                user.keyDown(k);
            user.moveTo(sx, sy);
            user.buttonDown(1);
            waitPasses();
            for (const Move& m : screen) {
                if (m.keyDown || m.keyUp) {
                    if (m.keyDown)
                        user.keyDown(m.keyDown);
                    if (m.keyUp)
                        user.keyUp(m.keyUp);
                    waitPasses();
                }
                user.moveTo(m.to.x, m.to.y);
                waitPasses();
            }
            user.buttonUp(1);
            for (auto k = held.rbegin(); k != held.rend(); ++k)
                user.keyUp(*k);
        });
        settle(50);
    }

    // Sets every parameter from the host on this thread and lets the editor
    // show them.
    void show(const std::vector<float>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            plugin.setParameter(static_cast<int32_t>(i), values[i]);
        settle();
    }
    std::vector<float> parameters()
    {
        std::vector<float> values;
        for (int32_t i = 0; i < kParameterCount; ++i)
            values.push_back(plugin.parameter(i));
        return values;
    }

    // The pixels of an area of the editor as the screen shows them.
    std::vector<uint32_t> pixels(const Area& a)
    {
        const hostkit::Picture p = display.grab(host, width, height);
        std::vector<uint32_t> out;
        if (p.pixels.empty())
            return out;
        for (int32_t y = a.top; y < a.bottom; ++y)
            for (int32_t x = a.left; x < a.right; ++x)
                out.push_back(p.at(x, y));
        return out;
    }
    // Idles until the area shows `expected`; answers whether it came.
    bool showsSoon(const Area& a, const std::vector<uint32_t>& expected)
    {
        return hostkit::idleUntil([&] { return pixels(a) == expected; }, idle());
    }

    // A press on the note menu's field with `button`, held until the menu's
    // window shows, then `script` from the same user thread with the menu's
    // top left on the screen; the menu's loop runs inside the editor's idle
    // meanwhile, as the system's menu loop runs inside the press.
    void useMenu(const std::function<void(hostkit::Screen&, Spot)>& script, int button = 1)
    {
        const std::vector<xcb_window_t> before = display.topLevels();
        int32_t sx = 0, sy = 0;
        at(kSpeedField, sx, sy);
        asUser([&](hostkit::Screen& user) {
            user.moveTo(sx, sy);
            user.buttonDown(button);
            xcb_window_t menu = XCB_WINDOW_NONE;
            hostkit::waitUntil([&] {
                for (xcb_window_t w : user.topLevels()) {
                    if (std::find(before.begin(), before.end(), w) == before.end())
                        menu = w;
                }
                return menu != XCB_WINDOW_NONE;
            });
            user.buttonUp(button);
            ASSERT_NE(xcb_window_t(XCB_WINDOW_NONE), menu) << "no menu";
            Spot origin{0, 0};
            user.toScreen(menu, 0, 0, origin.x, origin.y);
            script(user, origin);
            EXPECT_TRUE(hostkit::waitUntil([&] { return user.topLevels().size() == before.size(); }))
                << "the menu stayed open";
        });
    }

    int countFor(int32_t code, int32_t index)
    {
        int n = 0;
        for (const hostkit::Request& r : library.calls())
            n += r.code == code && r.index == index;
        return n;
    }
    std::vector<float> automated(int32_t index)
    {
        std::vector<float> sent;
        for (const hostkit::Request& r : library.calls()) {
            if (r.code == reqAutomate && r.index == index)
                sent.push_back(r.opt);
        }
        return sent;
    }

    hostkit::Screen display;
    std::atomic<int> hostIdles{0};   // before the plugin, which counts into it to the end
    hostkit::Plugin library;
    hostkit::Effect plugin{library, hostkit::Effect::Start::Ready};
    int32_t width = 0, height = 0;   // device pixels
    xcb_window_t host = 0;
    int32_t scalePercent = 100;      // what the editor is drawn at
};

}  // namespace editor_on_screen
