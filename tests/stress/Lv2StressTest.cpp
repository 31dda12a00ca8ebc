// Gyre.lv2 as a host runs it while the user adds and removes plug-ins: one
// instance plays on its own thread while another thread makes, runs and
// frees others. The playing instance must play exactly what it plays alone.
#include "lv2/PortTable.h"
#include "tests/lv2/BundleHost.h"
#include "tests/support/Noise.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kFrames = 256;
constexpr uint32_t kBlocks = 2000;
constexpr uint64_t kOthersAtLeast = 300;

// Synchronised, in stereo, with a square LFO: the path that reads the time
// port and the one that realigns. Each block gets a position at frame 0.
void setUp(Lv2Instance& instance)
{
    instance.controls[kDepth] = 0.4f;
    instance.controls[kWaveForm] = 0.25f;
    instance.controls[kSync] = 1.0f;
    instance.controls[kSpeed] = 0.45f;
    instance.controls[kMonoStereo] = 1.0f;
    instance.controls[kMixLevel] = 0.7f;
}

void positionBlock(Lv2Instance& instance, uint32_t block)
{
    HostPosition p;
    p.beat = block * (kFrames * 120.0 / 60.0 / kRate);
    p.beatsPerMinute = 120.0;
    p.speed = 1.0;
    instance.clearEvents();
    instance.addPosition(0, p);
}

struct Stereo {
    explicit Stereo(uint32_t frames) : left(frames), right(frames) {}
    std::vector<float> left, right;
};

TEST(Lv2UnderInstanceChurn, PlayingInstanceSoundsAsItDoesAlone)
{
    BundleHost host;
    ASSERT_NE(host.plugin(), nullptr);

    Stereo input(kFrames);
    Noise noise(18);
    for (uint32_t k = 0; k < kFrames; ++k) {
        input.left[k] = noise.next();
        input.right[k] = noise.next();
    }

    // Alone: the blocks it should play.
    Stereo alone(kFrames * kBlocks);
    {
        std::unique_ptr<Lv2Instance> instance = host.instantiate(kRate);
        ASSERT_NE(instance, nullptr);
        setUp(*instance);
        for (uint32_t b = 0; b < kBlocks; ++b) {
            instance->connectAudio(input.left.data(), input.right.data(),
                                   alone.left.data() + b * kFrames,
                                   alone.right.data() + b * kFrames);
            positionBlock(*instance, b);
            instance->run(kFrames);
        }
    }

    std::unique_ptr<Lv2Instance> playing = host.instantiate(kRate);
    ASSERT_NE(playing, nullptr);
    setUp(*playing);
    Stereo out(kFrames);
    playing->connectAudio(input.left.data(), input.right.data(), out.left.data(),
                          out.right.data());

    std::atomic<bool> played{false};
    std::atomic<bool> churnEnded{false};
    std::atomic<uint64_t> others{0};
    std::thread churn([&] {
        Stereo scratch(kFrames);
        // Made, run and freed until the player is done, and at least so many.
        while (!played.load(std::memory_order_acquire) || others.load() < kOthersAtLeast) {
            const BundleHost::Features features =
                others.load() % 2 ? BundleHost::Features::None : BundleHost::Features::Map;
            std::unique_ptr<Lv2Instance> other = host.instantiate(kRate, features);
            if (!other)
                break;
            other->connectAudio(input.left.data(), input.right.data(), scratch.left.data(),
                                scratch.right.data());
            other->run(kFrames);
            others.fetch_add(1);
        }
        churnEnded.store(true);
    });

    // The player starts once the churn has: the two overlap from there on.
    while (others.load() == 0 && !churnEnded.load())
        std::this_thread::yield();
    uint32_t differing = 0;
    for (uint32_t b = 0; b < kBlocks; ++b) {
        positionBlock(*playing, b);
        playing->run(kFrames);
        differing += std::memcmp(out.left.data(), alone.left.data() + b * kFrames,
                                 kFrames * sizeof(float)) != 0 ||
                     std::memcmp(out.right.data(), alone.right.data() + b * kFrames,
                                 kFrames * sizeof(float)) != 0;
    }
    played.store(true, std::memory_order_release);
    churn.join();

    std::printf("[ counts   ] %u blocks played, %u differing, %llu other instances made and "
                "freed meanwhile\n",
                kBlocks, differing, static_cast<unsigned long long>(others.load()));
    EXPECT_EQ(differing, 0u);
    EXPECT_GE(others, kOthersAtLeast);
}

} // namespace
