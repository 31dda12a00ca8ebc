// One effect driven through its record by three host threads at once: audio
// blocks on one, automation on another, and on the test's own thread what a
// host's UI thread does (program changes, names, display texts, typed texts,
// the editor's idle, suspend, rate and resume). Each run ends on counts,
// never on a clock, and is judged by counts; the tsan build runs it under
// the race detector, which fails it on any report.
#include "effect/Parameters.h"
#include "host/Opcodes.h"
#include "tests/support/FakeEditor.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// How much each run does at least: about a second in either sanitized
// build, and enough for the faults these runs look for to show when present.
struct Counts {
    uint64_t switches;   // program changes by the UI thread
    uint64_t blocks;     // audio blocks
    uint64_t writes;     // automation writes
};
const Counts kAtLeast{20000, 200000, 200000};

// A run that cannot reach its counts (a thread starved for good) stops here.
constexpr uint64_t kSwitchCap = 5000000;

class RecordRig {
public:
    RecordRig() : record(host.open()), editor(FakeEditor::latest.load()) {}
    ~RecordRig()
    {
        if (record)
            host.close(record);
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
    {
        return record->dispatchEntry(record, opcode, index, value, ptr, opt);
    }
    void set(int32_t index, float v) { record->setParamEntry(record, index, v); }
    float get(int32_t index) { return record->getParamEntry(record, index); }
    void render(float* in, float* outL, float* outR, int32_t frames)
    {
        float* ins[2] = {in, in};
        float* outs[2] = {outL, outR};
        record->processReplaceEntry(record, ins, outs, frames);
    }

    // A round of what a host's UI thread asks between two program changes.
    void chores(uint64_t round)
    {
        char text[256];
        const int32_t p = static_cast<int32_t>(round % kParamCount);
        dispatch(opGetParamName, p, 0, text);
        dispatch(opGetParamText, p, 0, text);
        dispatch(opGetParamUnit, p, 0, text);
        dispatch(opGetProgramName, 0, 0, text);
        dispatch(opGetIndexedProgramName, static_cast<int32_t>(round % kProgramCount), 0, text);
        dispatch(opGetProgram);
        dispatch(opEditorIdle);
    }

    // Suspend, a new rate and resume, as hosts do between blocks.
    void restartAt(float rate)
    {
        dispatch(opSetActive, 0, 0);
        dispatch(opSetSampleRate, 0, 0, nullptr, rate);
        dispatch(opSetActive, 0, 1);
    }

    TestHost host;
    EffectRecord* record;
    FakeEditor* editor;   // borrowed; the effect owns it
};

// Starts the audio and automation threads and stops them when the test's
// thread, playing the UI thread, is done.
class Crew {
public:
    template <typename Audio, typename Automation>
    Crew(Audio audio, Automation automation)
        : audioThread([this, audio]() mutable {
              while (!done.load(std::memory_order_acquire)) {
                  audio();
                  blocks.fetch_add(1, std::memory_order_relaxed);
              }
          }),
          automationThread([this, automation]() mutable {
              while (!done.load(std::memory_order_acquire)) {
                  automation();
                  writes.fetch_add(1, std::memory_order_relaxed);
              }
          })
    {
    }
    ~Crew() { stop(); }

    bool countsReached(uint64_t switches) const
    {
        return switches >= kAtLeast.switches &&
               blocks.load(std::memory_order_relaxed) >= kAtLeast.blocks &&
               writes.load(std::memory_order_relaxed) >= kAtLeast.writes;
    }
    void stop()
    {
        done.store(true, std::memory_order_release);
        if (audioThread.joinable())
            audioThread.join();
        if (automationThread.joinable())
            automationThread.join();
    }

    std::atomic<bool> done{false};
    std::atomic<uint64_t> blocks{0};
    std::atomic<uint64_t> writes{0};

private:
    std::thread audioThread;
    std::thread automationThread;
};

// Two programs that differ in Output, Mix and Mono/Stereo, and in nothing
// else the output shows. At a rate of 6 Hz a 1 Hz carrier (Pitch 0) moves
// exactly 60 degrees a frame, and with Depth 0 and Sync off nothing else
// moves it, so a block of six frames is one whole turn and every block
// starts where the last one did: the left carrier at 0 degrees, the right
// one at 90 in stereo and at 0 in mono. Each block then sounds the same for
// the same values, and the eight ways of taking the three values from the
// two programs sound different. The parameters automated meanwhile are ones
// this setting cannot hear.
enum : int32_t { kProgramA = 0, kProgramB = 1, kScratch = 2 };
const int32_t kHeard[] = {kOutputLevel, kMixLevel, kMonoStereo};
const float kHeardValues[2][3] = {{1.0f, 0.5f, 0.0f}, {0.5f, 1.0f, 1.0f}};
const int32_t kInaudible[] = {kWaveForm, kSpeed, kInputLevel, kEnableSpeed};
constexpr float kTurnRate = 6.0f;
constexpr int32_t kTurn = 6;   // frames: short blocks, many block starts

// Program `program` set to play the values of kHeard taken from program
// (mask >> i) & 1 of kHeardValues.
void turningSetting(RecordRig& rig, int32_t program, int mask)
{
    rig.dispatch(opSetProgram, 0, program);
    rig.set(kPitch, 0.0f);
    rig.set(kDepth, 0.0f);
    rig.set(kSync, 0.0f);
    for (int i = 0; i < 3; ++i)
        rig.set(kHeard[i], kHeardValues[(mask >> i) & 1][i]);
}

struct Sound {
    float left[kTurn], right[kTurn];
    bool operator==(const Sound& o) const
    {
        return std::memcmp(left, o.left, sizeof left) == 0 &&
               std::memcmp(right, o.right, sizeof right) == 0;
    }
};

// One block of constant input.
Sound playTurn(RecordRig& rig)
{
    float in[kTurn];
    for (float& x : in)
        x = 1.0f;
    Sound sound;
    rig.render(in, sound.left, sound.right, kTurn);
    return sound;
}

TEST(RecordUnderThreeThreads, EveryBlockPlaysOneProgram)
{
    RecordRig rig;
    ASSERT_NE(rig.record, nullptr);
    ASSERT_NE(rig.editor, nullptr);
    rig.dispatch(opSetSampleRate, 0, 0, nullptr, kTurnRate);
    rig.dispatch(opSetActive, 0, 1);

    // What each of the eight mixes sounds like; masks 0 and 7 are the programs.
    Sound mixes[8];
    for (int mask = 0; mask < 8; ++mask) {
        turningSetting(rig, kScratch, mask);
        mixes[mask] = playTurn(rig);
        ASSERT_TRUE(playTurn(rig) == mixes[mask]) << "mix " << mask << " does not repeat";
        for (int other = 0; other < mask; ++other)
            ASSERT_FALSE(mixes[mask] == mixes[other]) << "mixes " << other << " and " << mask;
    }
    const Sound heardA = mixes[0], heardB = mixes[7];
    turningSetting(rig, kProgramA, 0);
    turningSetting(rig, kProgramB, 7);
    rig.dispatch(opSetProgram, 0, kProgramA);
    rig.editor->clearChanges();

    uint64_t onlyA = 0, onlyB = 0, mixed = 0;   // the audio thread's
    uint64_t round = 0;                            // the automation thread's
    uint64_t switches = 0;
    {
        Crew crew(
            [&] {
                const Sound sound = playTurn(rig);
                if (sound == heardA)
                    ++onlyA;
                else if (sound == heardB)
                    ++onlyB;
                else
                    ++mixed;
            },
            [&] {
                const int32_t index = kInaudible[round % 4];
                rig.set(index, static_cast<float>(round % 7) / 6.0f);
                rig.get(index);
                ++round;
            });
        for (; !crew.countsReached(switches) && switches < kSwitchCap; ++switches) {
            rig.dispatch(opSetProgram, 0, switches % 2 ? kProgramA : kProgramB);
            // Now and then the audio thread plays on program B for certain:
            // on a loaded machine it may otherwise sleep through every switch
            // and hear only the program before and after them.
            if (switches % 512 == 0) {
                const uint64_t seen = crew.blocks.load();
                while (crew.blocks.load() < seen + 2)
                    std::this_thread::yield();
            }
            if (switches % 4 == 0) {
                rig.chores(switches / 4);
                rig.dispatch(opParamFromText, kInputLevel, 0, const_cast<char*>("40"));
            }
            if (switches % 256 == 255)
                rig.restartAt(kTurnRate);
        }
        crew.stop();
        std::printf("[ counts   ] %llu program changes, %llu blocks (%llu of A, %llu of B, "
                    "%llu mixed), %llu automation writes\n",
                    static_cast<unsigned long long>(switches),
                    static_cast<unsigned long long>(crew.blocks.load()),
                    static_cast<unsigned long long>(onlyA),
                    static_cast<unsigned long long>(onlyB),
                    static_cast<unsigned long long>(mixed),
                    static_cast<unsigned long long>(round));
        EXPECT_TRUE(crew.countsReached(switches)) << "a thread never got its turns";
        EXPECT_EQ(mixed, 0u);
        EXPECT_GT(onlyA, 0u);
        EXPECT_GT(onlyB, 0u);
        // Every write and every switch's ten values reached the editor.
        EXPECT_EQ(rig.editor->changeCount(), round + kParamCount * switches);
    }
}

TEST(RecordUnderThreeThreads, NoAutomationWriteIsLost)
{
    RecordRig rig;
    ASSERT_NE(rig.record, nullptr);
    ASSERT_NE(rig.editor, nullptr);
    constexpr int32_t kProgram = 3;
    rig.dispatch(opSetSampleRate, 0, 0, nullptr, 44100.0f);
    rig.dispatch(opSetActive, 0, 1);
    rig.dispatch(opSetProgram, 0, kProgram);
    rig.editor->clearChanges();

    // The automation thread writes all ten parameters in turn, each write a
    // value that parameter has not had, and before writing one again checks
    // that its last write is still there. Only it writes: the UI thread
    // selects the program that is already current, which must keep them.
    float last[kParamCount];
    for (int32_t i = 0; i < kParamCount; ++i)
        last[i] = rig.get(i);
    uint64_t lost = 0;
    uint64_t written = 0;
    uint64_t switches = 0;
    {
        Crew crew(
            [&] {
                float in[64] = {}, outL[64], outR[64];
                for (int32_t k = 0; k < 64; ++k)
                    in[k] = static_cast<float>(k % 9) * 0.1f - 0.4f;
                rig.render(in, outL, outR, 64);
            },
            [&] {
                const int32_t index = static_cast<int32_t>(written % kParamCount);
                if (!sameBits(rig.get(index), last[index]))
                    ++lost;
                // Distinct for 2^20 rounds, and below 0.5 for most of them,
                // so Sync seldom asks the host for its time.
                const uint64_t round = written / kParamCount + 1;
                const float v = static_cast<float>(round & 0xFFFFF) / 1048576.0f;
                rig.set(index, v);
                last[index] = v;
                ++written;
            });
        for (; !crew.countsReached(switches) && switches < kSwitchCap; ++switches) {
            rig.dispatch(opSetProgram, 0, kProgram);
            if (switches % 4 == 0)
                rig.chores(switches / 4);
            if (switches % 256 == 255)
                rig.restartAt(switches % 512 == 511 ? 44100.0f : 48000.0f);
        }
        crew.stop();
        for (int32_t i = 0; i < kParamCount; ++i)
            lost += !sameBits(rig.get(i), last[i]);
        std::printf("[ counts   ] %llu program changes, %llu blocks, %llu automation writes, "
                    "%llu lost\n",
                    static_cast<unsigned long long>(switches),
                    static_cast<unsigned long long>(crew.blocks.load()),
                    static_cast<unsigned long long>(written),
                    static_cast<unsigned long long>(lost));
        EXPECT_TRUE(crew.countsReached(switches)) << "a thread never got its turns";
        EXPECT_EQ(lost, 0u);
        EXPECT_EQ(rig.dispatch(opGetProgram), kProgram);
        EXPECT_EQ(rig.editor->changeCount(), written + kParamCount * switches);
    }
}

} // namespace
