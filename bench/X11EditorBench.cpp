// Gyre.so's editor on X11, through main as a host drives it, on a real
// display (run under Xvfb): how long from the open request to the first
// frame the server shows, and from a parameter change to the server showing
// the knob that follows it. "Shows" is asked of the server: the host reads
// a pixel back until it has the new picture, so every request the editor
// made for it has been handled. Each at 100, 200 and 300 %, the size set as
// a user saves it for new editors.
#include "host/Opcodes.h"
#include "hostkit/Effect.h"
#include "hostkit/x11/Screen.h"
#include "toolkit/Scale.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace {

constexpr uint32_t kUnpainted = 0x303030u;   // the host window's own colour
constexpr int32_t kSpeed = 4;
constexpr int32_t kSync = 3;
// The speed knob: with Sync off nothing else follows its parameter but the
// rate text under it.
constexpr int32_t kKnobLeft = 129, kKnobTop = 160, kKnobSize = 32;

// One pixel of a window as the server has it: a round trip, nothing more.
uint32_t pixelAt(hostkit::Screen& display, xcb_window_t window, int32_t x, int32_t y)
{
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        display.xcb(),
        xcb_get_image(display.xcb(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), 1, 1, ~0u),
        nullptr);
    uint32_t pixel = kUnpainted;
    if (r && xcb_get_image_data_length(r) >= 4)
        pixel = *reinterpret_cast<const uint32_t*>(xcb_get_image_data(r)) & 0xFFFFFFu;
    std::free(r);
    return pixel;
}

// The saved default every editor of this process opens at.
void saveScale(int32_t percent)
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/gyre-bench-XXXXXX";
        return std::string(mkdtemp(pattern) ? pattern : "/tmp");
    }();
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    mkdir((folder + "/gyre").c_str(), 0700);
    std::ofstream(folder + "/gyre/settings") << "scale=" << percent << "\n";
}

struct Host {
    explicit Host(int32_t percent) : percent(percent) { saveScale(percent); }
    int32_t device(int32_t v) const { return scale::toDevice(v, percent); }

    int32_t percent;
    hostkit::Screen display;
    hostkit::Plugin library{GYRE_SO_PATH, hostkit::Plugin::Recording::AllButIdles};
    hostkit::Effect plugin{library, hostkit::Effect::Start::Ready};
    xcb_window_t window = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool ready(benchmark::State& state)
    {
        if (!display.ok() || !plugin.ok() || !plugin.editorSize(width, height)) {
            state.SkipWithError("no X display or no Gyre.so");
            return false;
        }
        window = display.makeWindow(40, 40, width, height);
        return true;
    }
    bool painted() { return pixelAt(display, window, 0, 0) != kUnpainted; }
};

// The open request, then idles until the server shows the backdrop.
void editorOpen(benchmark::State& state)
{
    Host host(static_cast<int32_t>(state.range(0)));
    if (!host.ready(state))
        return;
    for (auto _ : state) {
        if (host.plugin.openEditor(host.window) != 1) {
            state.SkipWithError("the editor did not open");
            break;
        }
        do
            host.plugin.idle();
        while (!host.painted());
        state.PauseTiming();
        host.plugin.closeEditor();
        // The host window shows its own colour again before the next open;
        // Xvfb refuses now and then a connection made right after one closed.
        host.display.destroyWindow(host.window);
        host.window = host.display.makeWindow(40, 40, host.width, host.height);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.ResumeTiming();
    }
}
BENCHMARK(editorOpen)->Unit(benchmark::kMillisecond)->Iterations(100)->Arg(100)->Arg(200)->Arg(300);

// A host's parameter change, the idle that repaints the knob (and the rate
// text under it), until the server shows the knob's new frame.
void knobRepaint(benchmark::State& state)
{
    Host host(static_cast<int32_t>(state.range(0)));
    if (!host.ready(state))
        return;
    host.plugin.setParameter(kSync, 0.0f);
    if (host.plugin.openEditor(host.window) != 1) {
        state.SkipWithError("the editor did not open");
        return;
    }
    do
        host.plugin.idle();
    while (!host.painted());

    // A pixel of the knob that differs between the two values' frames.
    const float values[2] = {0.2f, 0.8f};
    hostkit::Picture frames[2];
    for (int k = 0; k < 2; ++k) {
        host.plugin.setParameter(kSpeed, values[k]);
        for (int i = 0; i < 20; ++i) {
            host.plugin.idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        frames[k] = host.display.grab(host.window, host.device(kKnobLeft + kKnobSize),
                                      host.device(kKnobTop + kKnobSize));
    }
    int32_t px = -1, py = -1;
    for (int32_t y = host.device(kKnobTop); y < host.device(kKnobTop + kKnobSize) && px < 0; ++y) {
        for (int32_t x = host.device(kKnobLeft); x < host.device(kKnobLeft + kKnobSize); ++x) {
            if (frames[0].at(x, y) != frames[1].at(x, y)) {
                px = x;
                py = y;
                break;
            }
        }
    }
    if (px < 0) {
        state.SkipWithError("the knob looks the same at both values");
        return;
    }
    auto shows = [&](int k) {
        return pixelAt(host.display, host.window, px, py) == frames[k].at(px, py);
    };

    int k = 0;
    for (auto _ : state) {
        k = 1 - k;
        host.plugin.setParameter(kSpeed, values[k]);
        do
            host.plugin.idle();
        while (!shows(k));
    }
    host.plugin.closeEditor();
}
BENCHMARK(knobRepaint)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Arg(100)->Arg(200)->Arg(300);

}  // namespace

BENCHMARK_MAIN();
