// Gyre.so's editor under the faults a host and a user bring: no display at
// all, the host closing the editor while a menu, an edit box or a knob drag
// is live, and a thousand opens and closes. Driven through main as a host
// drives it, with real X input (XTest); what is left behind is asked of the
// X server itself.
#include "host/Opcodes.h"
#include "hostkit/Effect.h"
#include "hostkit/x11/Screen.h"

#include <gtest/gtest.h>
#include <xcb/res.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of live heap bytes (GCC ships no header for it):
// exact where the resident size blurs, freed blocks being held back in the
// sanitizer's quarantine.
extern "C" size_t __sanitizer_get_current_allocated_bytes();

// Freed blocks wait in a quarantine before their memory is used again, to
// catch late uses; at its usual 256 MiB the thousand opens would fill it and
// the resident size would grow by that much with no leak at all. 16 MiB still
// holds everything one close frees, and fills during the warm-up.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif

namespace {

constexpr int32_t kSync = 3;
constexpr uint32_t kBackdropUnpainted = 0x303030u;   // the host window's own colour

// Whether `display` can take the pointer and the keyboard for a window of its
// own: false while some other client still holds a grab.
bool canGrab(hostkit::Screen& display)
{
    xcb_connection_t* x = display.xcb();
    const xcb_window_t w = display.makeWindow(600, 600, 20, 20);
    xcb_grab_pointer_reply_t* p = xcb_grab_pointer_reply(
        x,
        xcb_grab_pointer(x, 0, w, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool pointer = p && p->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(p);
    xcb_grab_keyboard_reply_t* k = xcb_grab_keyboard_reply(
        x, xcb_grab_keyboard(x, 0, w, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool keyboard = k && k->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(k);
    xcb_ungrab_pointer(x, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(x, XCB_CURRENT_TIME);
    display.destroyWindow(w);
    return pointer && keyboard;
}

int childrenOf(hostkit::Screen& display, xcb_window_t window)
{
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(display.xcb(), xcb_query_tree(display.xcb(), window), nullptr);
    const int n = tree ? xcb_query_tree_children_length(tree) : -1;
    std::free(tree);
    return n;
}

// -- No display ---------------------------------------------------------------

struct NoDisplayCase {
    const char* name;
    const char* display;   // null: DISPLAY unset
};

const NoDisplayCase kNoDisplayCases[] = {
    {"unset", nullptr},
    {"a display nobody serves", ":4093"},
    {"a host nobody serves", "gyre-no-such-host.invalid:0"},
};

TEST(LinuxEditorFaults, NoDisplayRefusesTheEditorAndTheSoundGoesOn)
{
    const char* was = std::getenv("DISPLAY");
    const std::string saved = was ? was : "";
    for (const NoDisplayCase& c : kNoDisplayCases) {
        SCOPED_TRACE(c.name);
        if (c.display)
            setenv("DISPLAY", c.display, 1);
        else
            unsetenv("DISPLAY");
        hostkit::Plugin library(GYRE_SO_PATH, hostkit::Plugin::Recording::AllButIdles);
        hostkit::Effect plugin(library, hostkit::Effect::Start::Ready);
        ASSERT_TRUE(plugin.ok()) << library.error();
        int32_t width = 0, height = 0;
        EXPECT_TRUE(plugin.editorSize(width, height));
        // Any window id: there is no server to ask about it.
        EXPECT_EQ(0, plugin.openEditor(0x200001));
        for (int i = 0; i < 3; ++i)
            plugin.idle();
        plugin.closeEditor();
        EXPECT_EQ(0, plugin.openEditor(0x200001)) << "a second try refuses the same way";
        plugin.closeEditor();

        plugin.dispatch(opSetActive, 0, 1);
        std::vector<float> left(256, 0.5f), right(256, 0.5f);
        float* in[2] = {left.data(), right.data()};
        std::vector<float> outLeft(256, 0.0f), outRight(256, 0.0f);
        float* out[2] = {outLeft.data(), outRight.data()};
        plugin.record()->processReplaceEntry(plugin.record(), in, out, 256);
        bool sound = false, finite = true;
        for (size_t i = 0; i < outLeft.size(); ++i) {
            sound = sound || outLeft[i] != 0.0f || outRight[i] != 0.0f;
            finite = finite && std::isfinite(outLeft[i]) && std::isfinite(outRight[i]);
        }
        EXPECT_TRUE(sound);
        EXPECT_TRUE(finite);
        plugin.setParameter(kSync, 1.0f);
        EXPECT_EQ(1.0f, plugin.parameter(kSync));
    }
    if (was)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

// -- Closed while something is live -----------------------------------------

class EditorClosedUnderUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.ok()) << "no X display";
        ASSERT_TRUE(plugin.ok()) << library.error();
        ASSERT_TRUE(plugin.editorSize(width, height));
        host = display.makeWindow(40, 40, width, height);
        shownBefore = display.topLevels().size();
        // Set here, on the UI thread, before any user thread reads it.
        library.hook = [this](const hostkit::Request& r, intptr_t&) {
            if (r.code == reqIdle && closeWanted && !closed.exchange(true))
                plugin.closeEditor();
            return false;
        };
        open();
    }
    void TearDown() override
    {
        library.hook = nullptr;
        plugin.closeEditor();
    }

    void open()
    {
        ASSERT_EQ(1, plugin.openEditor(host));
        ASSERT_TRUE(hostkit::idleUntil(
            [&] { return display.grab(host, 1, 1).at(0, 0) != kBackdropUnpainted; }, idle()));
    }
    std::function<void()> idle()
    {
        return [this] {
            plugin.idle();
            // An idle that began after the close has returned: whatever ran
            // inside the editor then has ended.
            if (closed)
                idledSinceClose = true;
        };
    }
    void at(int x, int y, int32_t& sx, int32_t& sy) { display.toScreen(host, x, y, sx, sy); }

    // The host closes the editor from its own idle, which the editor gives it
    // from inside a drag or a menu's loop: the one moment a host's UI thread
    // runs while those loops do.
    // Any thread.
    void closeOnNextHostIdle() { closeWanted = true; }

    // From a user thread with a connection of its own, while this thread
    // idles the editor: a press at an editor point held until `live` answers
    // true, then `then` with the user's connection and the press's screen
    // position.
    void pressAndThen(int x, int y, const std::function<bool(hostkit::Screen&)>& live,
                      const std::function<void(hostkit::Screen&, int32_t, int32_t)>& then)
    {
        int32_t sx = 0, sy = 0;
        at(x, y, sx, sy);
        ASSERT_TRUE(hostkit::runAsUser(
            [&] {
                hostkit::Screen user;
                user.moveTo(sx, sy);
                user.buttonDown(1);
                if (!hostkit::waitUntil([&] { return live(user); })) {
                    ADD_FAILURE() << "the press at " << x << "," << y << " was not seen";
                    user.buttonUp(1);
                    return;
                }
                then(user, sx, sy);
            },
            idle()));
    }

    // On the user thread, with a menu open: the host closes the editor from
    // its next idle, and the menu goes with it, grab and all.
    void closeWithTheMenuOpen(hostkit::Screen& user)
    {
        closeOnNextHostIdle();
        EXPECT_TRUE(hostkit::waitUntil([&] { return idledSinceClose.load(); }))
            << "the menu stayed open after the close";
        EXPECT_EQ(shownBefore, user.topLevels().size());
        EXPECT_TRUE(canGrab(user)) << "the menu's grab is left";
    }

    // From the host's window holding the keyboard: a press on the pitch
    // field held until its edit box has the keyboard, "12" typed, then
    // `then` as for pressAndThen.
    void editPitchAndThen(const std::function<void(hostkit::Screen&, int32_t, int32_t)>& then)
    {
        xcb_set_input_focus(display.xcb(), XCB_INPUT_FOCUS_PARENT, host, XCB_CURRENT_TIME);
        display.sync();
        pressAndThen(
            33, 146, [&](hostkit::Screen& user) { return user.focus() != host; },
            [&](hostkit::Screen& user, int32_t sx, int32_t sy) {
                user.buttonUp(1);
                user.type("12");
                then(user, sx, sy);
            });
    }

    // Nothing of the editor is left on the screen and the editor opens again.
    void expectCleanClose()
    {
        EXPECT_EQ(0, childrenOf(display, host)) << "a window of the editor is left";
        EXPECT_EQ(shownBefore, display.topLevels().size()) << "a menu window is left";
        EXPECT_TRUE(canGrab(display)) << "a grab is left";
        library.hook = nullptr;
        open();
        EXPECT_EQ(1, childrenOf(display, host));
    }

    hostkit::Screen display;
    hostkit::Plugin library{GYRE_SO_PATH, hostkit::Plugin::Recording::AllButIdles};
    hostkit::Effect plugin{library, hostkit::Effect::Start::Ready};
    int32_t width = 0, height = 0;
    xcb_window_t host = 0;
    size_t shownBefore = 0;
    std::atomic<bool> closeWanted{false};
    std::atomic<bool> closed{false};
    std::atomic<bool> idledSinceClose{false};
};

TEST_F(EditorClosedUnderUse, DuringAKnobDragWithTheButtonStillHeld)
{
    pressAndThen(
        85, 176,   // the depth knob
        [&](hostkit::Screen&) { return library.count(reqBeginEdit) > 0; },
        [&](hostkit::Screen& user, int32_t sx, int32_t sy) {
            user.moveTo(sx, sy - 10);
            closeOnNextHostIdle();
            // The drag ends with its window although the button is down.
            EXPECT_TRUE(hostkit::waitUntil([&] { return idledSinceClose.load(); }))
                << "the drag went on after the close";
            EXPECT_TRUE(canGrab(user)) << "the press still holds the pointer";
            user.buttonUp(1);
        });
    ASSERT_TRUE(closed);
    // The host hears the edit end as it heard it begin.
    EXPECT_EQ(library.count(reqBeginEdit), library.count(reqEndEdit));
    expectCleanClose();
}

TEST_F(EditorClosedUnderUse, WithTheNoteMenuOpen)
{
    plugin.setParameter(kSync, 1.0f);   // the menu lies over the speed field
    hostkit::idleUntil([] { return false; }, idle(), 100);
    pressAndThen(
        135, 146, [&](hostkit::Screen& user) { return user.topLevels().size() > shownBefore; },
        [&](hostkit::Screen& user, int32_t, int32_t) {
            user.buttonUp(1);
            closeWithTheMenuOpen(user);
        });
    ASSERT_TRUE(closed);
    expectCleanClose();
}

TEST_F(EditorClosedUnderUse, WithATextFieldsEditBoxOpen)
{
    editPitchAndThen([](hostkit::Screen&, int32_t, int32_t) {});
    ASSERT_NE(host, display.focus());
    hostkit::idleUntil([] { return false; }, idle(), 50);
    // The box is still open: the host closes the editor between two idles.
    plugin.closeEditor();
    display.sync();
    EXPECT_EQ(host, display.focus()) << "the keyboard did not come back to the host";
    expectCleanClose();
}

TEST_F(EditorClosedUnderUse, WithTheEditBoxsMenuOpen)
{
    editPitchAndThen([&](hostkit::Screen& user, int32_t sx, int32_t sy) {
        user.moveTo(sx, sy);
        user.click(3);
        ASSERT_TRUE(hostkit::waitUntil([&] { return user.topLevels().size() > shownBefore; }))
            << "no menu";
        closeWithTheMenuOpen(user);
    });
    ASSERT_TRUE(closed);
    EXPECT_EQ(host, display.focus()) << "the keyboard did not come back to the host";
    expectCleanClose();
}

// -- A thousand opens ---------------------------------------------------------

// Counts of the X server's resources by type (windows, pixmaps, graphics
// contexts, pictures...) over all its clients, and how many clients.
struct ServerResources {
    int clients = 0;
    std::map<std::string, uint32_t> counts;
};

std::string atomName(xcb_connection_t* x, xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(x, xcb_get_atom_name(x, atom), nullptr);
    std::string name = r ? std::string(xcb_get_atom_name_name(r),
                                       static_cast<size_t>(xcb_get_atom_name_name_length(r)))
                         : std::to_string(atom);
    std::free(r);
    return name;
}

bool serverResources(xcb_connection_t* x, ServerResources& out)
{
    out = ServerResources();
    xcb_res_query_clients_reply_t* clients =
        xcb_res_query_clients_reply(x, xcb_res_query_clients(x), nullptr);
    if (!clients)
        return false;
    for (xcb_res_client_iterator_t it = xcb_res_query_clients_clients_iterator(clients); it.rem;
         xcb_res_client_next(&it)) {
        ++out.clients;
        xcb_res_query_client_resources_reply_t* r = xcb_res_query_client_resources_reply(
            x, xcb_res_query_client_resources(x, it.data->resource_base), nullptr);
        if (!r)
            continue;
        for (xcb_res_type_iterator_t t = xcb_res_query_client_resources_types_iterator(r); t.rem;
             xcb_res_type_next(&t))
            out.counts[atomName(x, t.data->resource_type)] += t.data->count;
        std::free(r);
    }
    std::free(clients);
    return true;
}

long residentBytes()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return -1;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

TEST(LinuxEditorFaults, AThousandOpensAndClosesLeaveNothingBehind)
{
    hostkit::Screen display;
    ASSERT_TRUE(display.ok()) << "no X display";
    hostkit::Plugin library(GYRE_SO_PATH, hostkit::Plugin::Recording::AllButIdles);
    hostkit::Effect plugin(library, hostkit::Effect::Start::Ready);
    ASSERT_TRUE(plugin.ok()) << library.error();
    int32_t width = 0, height = 0;
    ASSERT_TRUE(plugin.editorSize(width, height));
    const xcb_window_t host = display.makeWindow(40, 40, width, height);

    // One cycle as a host makes it: open, the first idles (which paint what
    // the server has exposed by then), close.
    auto cycle = [&] {
        ASSERT_EQ(1, plugin.openEditor(host));
        display.sync();
        plugin.idle();
        plugin.idle();
        plugin.closeEditor();
    };
    constexpr int kWarmUp = 100;
    constexpr int kCycles = 1000;
    for (int i = 0; i < kWarmUp; ++i)
        cycle();
    display.sync();
    ServerResources before;
    ASSERT_TRUE(serverResources(display.xcb(), before)) << "no X-Resource extension";
    const long rssBefore = residentBytes();
#if defined(__SANITIZE_ADDRESS__)
    const size_t heapBefore = __sanitizer_get_current_allocated_bytes();
#endif
    for (int i = 0; i < kCycles && !HasFatalFailure(); ++i)
        cycle();
    display.sync();
    ServerResources after;
    ASSERT_TRUE(serverResources(display.xcb(), after));
    const long rssAfter = residentBytes();

    EXPECT_EQ(before.clients, after.clients) << "display connections left open";
    for (const auto& kind : after.counts)
        EXPECT_EQ(before.counts[kind.first], kind.second) << kind.first << " left on the server";
    // The resident size swings by about 2 MiB from one hundred cycles to the
    // next under the sanitizer (its quarantine turning over) with the live
    // heap constant to the byte: 4 MiB is that swing with room, and a leak of
    // 4 KiB a cycle would still pass it. The heap count below sees smaller ones.
    constexpr long kRssMargin = 4 * 1024 * 1024;
    EXPECT_LE(rssAfter - rssBefore, kRssMargin) << "resident " << rssBefore << " -> " << rssAfter;
#if defined(__SANITIZE_ADDRESS__)
    const size_t heapAfter = __sanitizer_get_current_allocated_bytes();
    // What one first use caches aside, nothing: 64 bytes a cycle would fail.
    EXPECT_LE(heapAfter, heapBefore + 64 * 1024) << "heap " << heapBefore << " -> " << heapAfter;
#endif
    std::printf("after %d cycles: %d clients, resident %ld -> %ld bytes\n", kCycles,
                after.clients, rssBefore, rssAfter);
}

TEST(LinuxEditorFaults, AThousandSizeChangesLeaveNothingBehind)
{
    // The desktop's scale flips between 100 and 200 % while the editor is
    // open and follows it; the host resizes its window each time.
    setenv("XDG_CONFIG_HOME", "/nonexistent/gyre-tests", 1);
    unsetenv("GDK_SCALE");
    hostkit::Screen display;
    ASSERT_TRUE(display.ok()) << "no X display";
    xcb_connection_t* x = display.xcb();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    auto setDpi = [&](const char* text) {
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER,
                            XCB_ATOM_STRING, 8, static_cast<uint32_t>(std::strlen(text)), text);
        display.sync();
    };
    struct PutBack {
        hostkit::Screen& display;
        xcb_window_t root;
        ~PutBack()
        {
            xcb_delete_property(display.xcb(), root, XCB_ATOM_RESOURCE_MANAGER);
            display.sync();
        }
    } putBack{display, root};

    hostkit::Plugin library(GYRE_SO_PATH, hostkit::Plugin::Recording::Nothing);
    hostkit::Effect plugin(library, hostkit::Effect::Start::Ready);
    ASSERT_TRUE(plugin.ok()) << library.error();
    int32_t width = 0, height = 0;
    ASSERT_TRUE(plugin.editorSize(width, height));
    const xcb_window_t host = display.makeWindow(40, 40, width, height);
    int resized = 0;
    library.resizeEditor = [&](int32_t w, int32_t h) {
        display.resizeWindow(host, w, h);
        ++resized;
        return true;
    };
    ASSERT_EQ(1, plugin.openEditor(host));

    // One change: the desktop's scale, then idles until the editor has it.
    bool large = false;
    auto change = [&] {
        large = !large;
        setDpi(large ? "Xft.dpi:\t192\n" : "Xft.dpi:\t96\n");
        const int32_t wanted = large ? 616 : 308;
        int32_t w = 0, h = 0;
        for (int i = 0; i < 200 && (plugin.editorSize(w, h), w != wanted); ++i) {
            display.sync();
            plugin.idle();
        }
        ASSERT_EQ(wanted, w);
    };
    constexpr int kWarmUp = 50;
    constexpr int kChanges = 1000;
    for (int i = 0; i < kWarmUp; ++i)
        change();
    display.sync();
    ServerResources before;
    ASSERT_TRUE(serverResources(x, before)) << "no X-Resource extension";
    const long rssBefore = residentBytes();
#if defined(__SANITIZE_ADDRESS__)
    const size_t heapBefore = __sanitizer_get_current_allocated_bytes();
#endif
    for (int i = 0; i < kChanges && !HasFatalFailure(); ++i)
        change();
    display.sync();
    ServerResources after;
    ASSERT_TRUE(serverResources(x, after));
    const long rssAfter = residentBytes();
    EXPECT_EQ(kWarmUp + kChanges, resized);
    EXPECT_EQ(before.clients, after.clients) << "display connections left open";
    for (const auto& kind : after.counts)
        EXPECT_EQ(before.counts[kind.first], kind.second) << kind.first << " left on the server";
    // As for the opens above: the sanitizer's quarantine swings the resident
    // size by a few MiB; the heap count sees a real leak.
    EXPECT_LE(rssAfter - rssBefore, 4L * 1024 * 1024) << "resident " << rssBefore << " -> "
                                                      << rssAfter;
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LE(__sanitizer_get_current_allocated_bytes(), heapBefore + 64 * 1024);
#endif
    plugin.closeEditor();
    display.destroyWindow(host);
}

}  // namespace
