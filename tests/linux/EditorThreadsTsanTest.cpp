// Gyre.so with its editor open under the race detector: the test's thread is
// the host's UI thread and idles the editor, a second thread automates every
// parameter and a third renders audio, for twenty seconds. Any report of the
// detector fails the program (halt_on_error, set by the test's environment).
#include "host/Opcodes.h"
#include "hostkit/Effect.h"
#include "hostkit/x11/Screen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kParamCount = 10;
constexpr int32_t kBlock = 256;
constexpr auto kRun = std::chrono::seconds(20);

TEST(EditorThreads, IdleAutomationAndAudioAtOnceRaceNowhere)
{
    hostkit::Screen display;
    ASSERT_TRUE(display.ok()) << "no X display";
    hostkit::Plugin library(GYRE_SO_PATH, hostkit::Plugin::Recording::AllButIdles);
    hostkit::Effect plugin(library, hostkit::Effect::Start::Ready);
    ASSERT_TRUE(plugin.ok()) << library.error();
    int32_t width = 0, height = 0;
    ASSERT_TRUE(plugin.editorSize(width, height));
    const xcb_window_t host = display.makeWindow(40, 40, width, height);
    ASSERT_EQ(1, plugin.openEditor(host));
    plugin.dispatch(opSetActive, 0, 1);

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<long> writes{0};
    std::atomic<bool> soundOk{true};

    std::thread audio([&] {
        std::vector<float> inL(kBlock, 0.25f), inR(kBlock, -0.25f), outL(kBlock), outR(kBlock);
        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        EffectRecord* record = plugin.record();
        while (!stop.load()) {
            record->processReplaceEntry(record, in, out, kBlock);
            for (int32_t i = 0; i < kBlock; ++i) {
                if (!std::isfinite(outL[i]) || !std::isfinite(outR[i]))
                    soundOk = false;
            }
            blocks.fetch_add(1);
        }
    });
    std::thread automation([&] {
        EffectRecord* record = plugin.record();
        uint32_t step = 0;
        while (!stop.load()) {
            // Every parameter, switches across 0.5 and the shape and note
            // steps included: the editor's controls all follow.
            for (int32_t index = 0; index < kParamCount; ++index) {
                const float v = static_cast<float>((step * 7 + index * 13) % 101) / 100.0f;
                record->setParamEntry(record, index, v);
                record->getParamEntry(record, index);
                writes.fetch_add(1);
            }
            ++step;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    // The host's UI thread: the editor's idle about every 2 ms, as hosts
    // idle it, with a parameter read and a display text now and then.
    const auto end = std::chrono::steady_clock::now() + kRun;
    long idles = 0;
    char text[256];
    while (std::chrono::steady_clock::now() < end) {
        plugin.idle();
        if (++idles % 16 == 0) {
            const int32_t index = static_cast<int32_t>(idles / 16 % kParamCount);
            plugin.parameter(index);
            plugin.dispatch(opGetParamText, index, 0, text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    audio.join();
    automation.join();

    // The editor still answers: its window comes back painted after a close
    // and an open.
    plugin.closeEditor();
    ASSERT_EQ(1, plugin.openEditor(host));
    EXPECT_TRUE(hostkit::idleUntil(
        [&] { return display.grab(host, 1, 1).at(0, 0) != 0x303030u; },
        [&] { plugin.idle(); }));
    plugin.closeEditor();

    EXPECT_TRUE(soundOk) << "a block came out with NaN or infinity";
    EXPECT_GT(blocks.load(), 1000);
    EXPECT_GT(writes.load(), 10000);
    EXPECT_GT(idles, 1000);
    std::printf("%ld blocks, %ld parameter writes, %ld idles in %lld s\n", blocks.load(),
                writes.load(), idles, static_cast<long long>(kRun.count()));
}

}  // namespace
