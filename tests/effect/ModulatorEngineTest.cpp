#include "bench/YardstickEngine.h"
#include "effect/ModulatorEffect.h"
#include "host/Opcodes.h"
#include "tests/support/FakeEditor.h"
#include "tests/support/Noise.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr float kRate = 44100.0f;
const double kPi = 3.14159265358979323846;

// A stereo block, filled with one constant input on both channels.
struct Block {
    Block(int32_t frames, float input, float previous = 0.0f)
        : inL(frames, input), inR(frames, input), outL(frames, previous), outR(frames, previous)
    {
    }
    std::vector<float> inL, inR, outL, outR;
    float* ins[2] = {nullptr, nullptr};
    float* outs[2] = {nullptr, nullptr};
    float** inputs()
    {
        ins[0] = inL.data();
        ins[1] = inR.data();
        return ins;
    }
    float** outputs()
    {
        outs[0] = outL.data();
        outs[1] = outR.data();
        return outs;
    }
};

// The host first, so that the effect's requests reach it.
struct Rig {
    explicit Rig(int32_t program = 0)
    {
        effect->changeSampleRate(kRate);
        effect->selectProgram(program);
    }
    Block replace(int32_t frames, float input = 1.0f)
    {
        Block b(frames, input);
        effect->renderReplace(b.inputs(), b.outputs(), frames);
        return b;
    }
    TestHost host;
    std::unique_ptr<ModulatorEffect> effect{
        new ModulatorEffect(&TestHost::callback, makeFakeEditor)};
};

int zeroCrossings(const std::vector<float>& x)
{
    int n = 0;
    for (size_t k = 1; k < x.size(); ++k)
        n += (x[k - 1] < 0.0f) != (x[k] < 0.0f);
    return n;
}

// Carrier frequency in Hz measured from the sign changes of a block.
double measuredPitch(const std::vector<float>& x)
{
    return zeroCrossings(x) * kRate / (2.0 * x.size());
}

// First index from `from` on where the signal turns from positive to negative.
int firstFall(const std::vector<float>& x, int from)
{
    for (int k = from + 1; k < static_cast<int>(x.size()); ++k)
        if (x[k - 1] >= 0.0f && x[k] < 0.0f)
            return k;
    return -1;
}

} // namespace

TEST(EngineStart, FirstSampleAfterRestartIsTheTopOfTheCosine)
{
    Rig rig;   // program 0: Pitch 0.5, Mix 1, Output 1, Mono
    for (float x : {0.25f, -0.5f, 1.0f}) {
        rig.effect->onRestart();
        Block b = rig.replace(16, x);
        EXPECT_EQ(b.outL[0], (x + 1e-7f) * (1.0f - 1e-7f)) << x;
        EXPECT_EQ(b.outR[0], b.outL[0]) << "mono: both carriers start together";
    }
}

TEST(EngineStart, FirstBlockRunsAtThePitchAloneThenTheLfoAdds)
{
    Rig rig(5);   // Depth 0.75 at the fastest free rate
    Block first = rig.replace(4096);
    EXPECT_NEAR(measuredPitch(first.outL), 2500.5, 12.0);
    double highest = 0.0;
    for (int i = 0; i < 20; ++i)
        highest = std::max(highest, measuredPitch(rig.replace(4096).outL));
    EXPECT_GT(highest, 3500.0) << "the LFO raises the carrier from the second block on";
}

TEST(EngineStart, StereoRightCarrierStartsAQuarterTurnAhead)
{
    Rig rig;
    rig.effect->applyParam(kMonoStereo, 1.0f);
    Block b = rig.replace(2048, 1.0f);
    EXPECT_EQ(b.outL[0], (1.0f - 1e-7f) * (1.0f + 1e-7f));
    EXPECT_EQ(b.outR[0], -1e-7f * (1.0f + 1e-7f));
    // 2500.5 Hz: a period of 17.64 samples, so the right channel falls
    // through zero 4.4 samples before the left one, every period.
    for (int from : {100, 1000, 1900}) {
        int right = firstFall(b.outR, from);
        int left = firstFall(b.outL, right);
        EXPECT_NEAR(left - right, 4.4, 1.0) << "from " << from;
    }
}

TEST(EngineLevels, MixZeroIsTheDrySignalTimesOutput)
{
    Rig rig(5);
    rig.effect->applyParam(kMixLevel, 0.0f);
    rig.effect->applyParam(kOutputLevel, 0.7f);
    rig.effect->applyParam(kMonoStereo, 1.0f);
    for (float x : {0.3f, -0.8f, 0.0f}) {
        Block b = rig.replace(333, x);
        for (int k = 0; k < 333; ++k) {
            ASSERT_EQ(b.outL[k], (x + 1e-7f) * 0.7f) << k;
            ASSERT_EQ(b.outR[k], (x + 1e-7f) * 0.7f) << k;
        }
    }
}

TEST(EngineLevels, InputLevelChangesNothing)
{
    Rig plain(3), quiet(3);
    quiet.effect->applyParam(kInputLevel, 0.0f);
    for (int32_t frames : {1, 64, 700}) {
        Block a = plain.replace(frames, 0.5f);
        Block b = quiet.replace(frames, 0.5f);
        EXPECT_EQ(a.outL, b.outL);
        EXPECT_EQ(a.outR, b.outR);
    }
}

TEST(EngineOutput, AddDiffersFromReplaceExactlyByThePreviousContents)
{
    Rig adder(7), replacer(7);
    adder.host.transport.tempo = replacer.host.transport.tempo = 97.0;
    adder.host.transport.timeFlags = replacer.host.transport.timeFlags = kTimeFieldsValid;
    for (int32_t frames : {1, 7, 64, 512, 4096}) {
        Block added(frames, 0.6f, 0.0f), replaced(frames, 0.6f, -5.0f);
        for (int k = 0; k < frames; ++k) {
            added.outL[k] = 0.001f * (k % 13) - 0.25f;   // what the host mixed before us
            added.outR[k] = 0.5f - 0.003f * (k % 7);
        }
        const std::vector<float> beforeL = added.outL, beforeR = added.outR;
        adder.effect->renderAdd(added.inputs(), added.outputs(), frames);
        replacer.effect->renderReplace(replaced.inputs(), replaced.outputs(), frames);
        for (int k = 0; k < frames; ++k) {
            ASSERT_EQ(added.outL[k], beforeL[k] + replaced.outL[k]) << frames << "/" << k;
            ASSERT_EQ(added.outR[k], beforeR[k] + replaced.outR[k]) << frames << "/" << k;
        }
    }
}

TEST(EngineLfo, EnableSpeedOffKeepsThePitchWhateverTheLfo)
{
    struct Case { float depth, speed, waveForm; };
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f},
        {0.75f, 0.3f, 0.25f},   // square: the LFO would jump to the full depth
        {0.5f, 0.9f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waveForm);
        Rig rig;
        rig.effect->applyParam(kEnableSpeed, 0.0f);
        rig.effect->applyParam(kDepth, c.depth);
        rig.effect->applyParam(kSpeed, c.speed);
        rig.effect->applyParam(kWaveForm, c.waveForm);
        for (int i = 0; i < 30; ++i)
            ASSERT_NEAR(measuredPitch(rig.replace(2048).outL), 2500.5, 12.0) << "block " << i;
    }
}

TEST(EngineChannels, MonoStereoSwitchRealignsAtTheNextBlock)
{
    Rig rig(4);
    Block mono = rig.replace(500);
    EXPECT_EQ(mono.outL, mono.outR);

    rig.effect->applyParam(kMonoStereo, 1.0f);
    Block stereo = rig.replace(500);
    // The right carrier now leads by a quarter turn of whatever the left one
    // does: its first sample is where the left one is a quarter period on.
    int right = firstFall(stereo.outR, 0);
    int left = firstFall(stereo.outL, right);
    const double period = kRate / measuredPitch(stereo.outL);
    EXPECT_NEAR(left - right, period / 4.0, 1.0);

    rig.effect->applyParam(kMonoStereo, 0.0f);
    Block back = rig.replace(500);
    EXPECT_EQ(back.outL, back.outR) << "switching back copies the left phase";
}

// ---- Tempo sync ----

namespace {

struct SyncRig : Rig {
    // Note 1/1 (4 quarter notes per LFO turn), Pitch 1 Hz and no LFO depth:
    // the carrier moves 0.008 degrees per sample, so the first sample of a
    // block tells where the left carrier was realigned to.
    SyncRig()
    {
        effect->applyParam(kSync, 1.0f);
        effect->applyParam(kSpeed, 0.0f);
        effect->applyParam(kPitch, 0.0f);
        effect->applyParam(kDepth, 0.0f);
        effect->applyParam(kMixLevel, 1.0f);
        effect->applyParam(kOutputLevel, 1.0f);
        effect->applyParam(kMonoStereo, 0.0f);
        host.transport.tempo = 120.0;
    }
    // The first carrier value of the next block, divided by its input.
    double startValue(double position, int32_t flags)
    {
        host.transport.position = position;
        host.transport.timeFlags = flags;
        return replace(kSyncBlock, 1.0f).outL[0] / (1.0 + 1e-7);
    }
    // 400 samples at 1 Hz move the carrier 3.27 degrees.
    static constexpr int32_t kSyncBlock = 400;
    static constexpr double kBlockTurn = 400.0 * 360.0 / 44100.0;
};

constexpr int32_t kValid = kTimeFieldsValid;
constexpr double kNoAlign = -1.0;   // the carrier just continues

struct SyncStep {
    double position;
    int32_t flags;
    double angle;   // where the left carrier restarts, in degrees, or kNoAlign
};

struct SyncCase {
    const char* name;
    std::vector<SyncStep> steps;
};

const SyncCase kSyncCases[] = {
    // The first synchronised block after a restart always realigns.
    {"stopped host does not realign", {{8.5, kValid, 45}, {8.5, kValid, kNoAlign}}},
    {"jump back realigns", {{8.0, kValid, 0}, {4.5, kValid, 45}}},
    {"moving on does not realign", {{9.0, kValid, 90}, {9.5, kValid, kNoAlign}}},
    {"transport change realigns every block",
     {{8.5, kValid | 1, 45}, {8.5, kValid | 1, 45}, {9.0, kValid | 1, 90}}},
    // 10.25 / 4 = 2.5625: 202.5 degrees.
    {"position 10.25 on a whole note", {{10.25, kValid, 202.5}, {10.3, kValid, kNoAlign}}},
    // -1.5 / 4 = -0.375: -135 degrees, the same angle as 225.
    {"negative position", {{-1.5, kValid, -135}, {-1.0, kValid, kNoAlign}}},
    {"far negative position", {{-1e9 - 1.5, kValid | 1, -135}, {0.0, kValid, kNoAlign}}},
    // Only one validity bit: free rate, and the 1.0 is not remembered, so
    // 8.5 after 9.0 still counts as a jump back.
    {"512 alone keeps the last position", {{9.0, kValid, 90}, {1.0, 512, kNoAlign},
                                           {8.5, kValid, 45}}},
    {"1024 alone keeps the last position", {{9.0, kValid, 90}, {1.0, 1024 | 1, kNoAlign},
                                            {8.5, kValid, 45}}},
};

} // namespace

TEST(EngineSync, RealignsOnRestartJumpBackAndTransportChangeOnly)
{
    for (const SyncCase& c : kSyncCases) {
        SCOPED_TRACE(c.name);
        SyncRig rig;
        double phase = 0.0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const SyncStep& s = c.steps[i];
            phase = s.angle == kNoAlign ? phase + SyncRig::kBlockTurn : s.angle;
            // The table's tenth of a degree is worth at most 0.0018 here;
            // one block of movement is worth at least 0.01.
            EXPECT_NEAR(rig.startValue(s.position, s.flags), std::cos(phase * kPi / 180.0),
                        0.004)
                << "block " << i;
        }
    }
}

TEST(EngineSync, RealignedLfoDrivesTheCarrierInTheSameBlock)
{
    // Rising saw at full depth: at 202.5 degrees the LFO adds 0.5625 * 5000 Hz
    // already in the realigning block, on top of the Pitch of 1 Hz.
    SyncRig rig;
    rig.effect->applyParam(kDepth, 1.0f);
    rig.effect->applyParam(kWaveForm, 0.5f);
    rig.host.transport.position = 10.25;
    rig.host.transport.timeFlags = kValid;
    Block b = rig.replace(4096);
    EXPECT_NEAR(measuredPitch(b.outL), 2813.5, 12.0);
}

TEST(EngineSync, OneLfoTurnPerBeatAtTempo120OnQuarterNotes)
{
    // 2205 samples a block: a tenth of the 22050-sample beat. The saw LFO's
    // pitch offset climbs for ten blocks, falls back and climbs again.
    SyncRig rig;
    rig.effect->applyParam(kSpeed, 2.0f / 17.0f);   // note 2, "1/4"
    rig.effect->applyParam(kDepth, 1.0f);
    rig.effect->applyParam(kWaveForm, 0.5f);
    rig.host.transport.timeFlags = kValid;
    std::vector<double> pitch;
    for (int i = 0; i < 32; ++i) {
        // Half a block in at the start: the saw is never read at its edge.
        rig.host.transport.position = 0.05 + i * 0.1;
        pitch.push_back(measuredPitch(rig.replace(2205).outL));
    }
    for (int i = 2; i < 22; ++i)
        EXPECT_NEAR(pitch[i + 10], pitch[i], 25.0) << "block " << i;
    int falls = 0;
    for (int i = 1; i < 32; ++i)
        falls += pitch[i] < pitch[i - 1] - 1000.0;
    EXPECT_EQ(falls, 3) << "one fall per ten blocks";
}

TEST(EngineSync, OneTimeRequestPerBlockWithSyncOnAndNoneWithSyncOff)
{
    for (bool answer : {true, false}) {
        SyncRig rig;
        rig.host.answerTime = answer;   // null: the block runs at the free rate
        rig.host.transport.timeFlags = kValid;
        for (int32_t frames : {0, 1, 64, -3}) {
            rig.host.clearCalls();
            Block b(frames > 0 ? frames : 1, 0.5f);
            rig.effect->renderAdd(b.inputs(), b.outputs(), frames);
            rig.effect->renderReplace(b.inputs(), b.outputs(), frames);
            std::vector<RequestCall> calls = rig.host.calls();
            ASSERT_EQ(calls.size(), 2u) << frames;
            for (const RequestCall& call : calls) {
                EXPECT_EQ(call.code, reqGetTime);
                EXPECT_EQ(call.value, 1536);
            }
        }
        rig.effect->applyParam(kSync, 0.0f);
        rig.host.clearCalls();
        rig.replace(64);
        EXPECT_TRUE(rig.host.calls().empty());
    }
}

// ---- Hostile input ----

TEST(EngineGuards, ZeroOrNegativeFramesTouchNoSampleEvenWithNullBuffers)
{
    SyncRig rig;
    rig.host.transport.timeFlags = kValid;
    for (int32_t frames : {0, -1, std::numeric_limits<int32_t>::min()}) {
        rig.host.clearCalls();
        rig.effect->renderReplace(nullptr, nullptr, frames);
        rig.effect->renderAdd(nullptr, nullptr, frames);
        EXPECT_EQ(rig.host.count(reqGetTime), 2) << frames;
    }
    // The frames-0 blocks still realigned on the restart: position 9.0 is 90
    // degrees, and the next real block starts there.
    rig.effect->onRestart();
    rig.host.transport.position = 9.0;
    rig.effect->renderReplace(nullptr, nullptr, 0);
    rig.host.transport.position = 9.0;
    EXPECT_NEAR(rig.replace(8).outL[0], 0.0f, 2e-3f);
}

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct HostileCase {
    int32_t index;   // -1: the sample rate
    float value;
};

const HostileCase kHostileCases[] = {
    {-1, 0.0f},   {-1, -44100.0f}, {-1, kNaN},     {-1, kInf},    {-1, 1.0f},
    {-1, 1e-30f}, {-1, 8000.0f},   // steps above 360 degrees per sample
    {kPitch, kNaN}, {kPitch, kInf}, {kPitch, -kInf}, {kPitch, -3.0f}, {kPitch, 1e30f},
    {kDepth, kNaN}, {kDepth, 1e30f}, {kDepth, -7.0f},
    {kSpeed, kNaN}, {kSpeed, -kInf}, {kSpeed, -2.0f}, {kSpeed, 40.0f}, {kSpeed, 1e30f},
    {kWaveForm, kNaN}, {kWaveForm, -1.0f}, {kWaveForm, 1e30f},
    {kMonoStereo, kNaN}, {kEnableSpeed, kNaN}, {kSync, kNaN},
    {kMixLevel, kNaN}, {kOutputLevel, kInf},
};

struct HostileTransport {
    double position, tempo;
    int32_t flags;
};

const HostileTransport kTransports[] = {
    {4.0, 120.0, kTimeFieldsValid | 1},
    {-1e9, 120.0, kTimeFieldsValid | 1},
    {1e308, 120.0, kTimeFieldsValid},
    {std::numeric_limits<double>::quiet_NaN(), 120.0, kTimeFieldsValid | 1},
    {2.0, std::numeric_limits<double>::infinity(), kTimeFieldsValid},
    {2.0, 1e300, kTimeFieldsValid},
    {2.0, -300.0, kTimeFieldsValid},
    {2.0, 0.0, kTimeFieldsValid},
    {-std::numeric_limits<double>::infinity(), 120.0, kTimeFieldsValid | 1},
};

bool allFinite(const std::vector<float>& x)
{
    for (float v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

// Every block reads its tables inside their bounds (the sanitizer build checks
// each index) and no NaN reaches a phase: the output stays finite and bounded
// by its gains for as long as playback goes on.
TEST(EngineGuards, HostileValuesKeepTheOutputFiniteAndBounded)
{
    for (const HostileCase& c : kHostileCases) {
        for (const HostileTransport& t : kTransports) {
            for (float sync : {0.0f, 1.0f}) {
                SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.value
                                                << " position " << t.position << " tempo "
                                                << t.tempo << " sync " << sync);
                Rig rig(7);
                rig.effect->applyParam(kSync, sync);
                rig.host.transport = {};
                rig.host.transport.position = t.position;
                rig.host.transport.tempo = t.tempo;
                rig.host.transport.timeFlags = t.flags;
                if (c.index < 0)
                    rig.effect->changeSampleRate(c.value);
                else
                    rig.effect->applyParam(c.index, c.value);
                for (int32_t frames : {1, 64, 0, 300, 64}) {
                    Block b = rig.replace(frames > 0 ? frames : 1, 0.5f);
                    ASSERT_TRUE(allFinite(b.outL) && allFinite(b.outR)) << frames;
                }
                // Back to ordinary values: the engine must still make its sound.
                rig.effect->changeSampleRate(kRate);
                rig.effect->selectProgram(0);
                rig.replace(64);
                Block after = rig.replace(4096, 0.5f);
                EXPECT_NEAR(measuredPitch(after.outL), 2500.5, 800.0);
                for (float y : after.outL)
                    ASSERT_LE(std::fabs(y), 0.5f + 1e-6f);
            }
        }
    }
}

// ---- Block lengths and buffers ----

namespace {

void render(ModulatorEffect& effect, bool add, float** ins, float** outs, int32_t frames)
{
    if (add)
        effect.renderAdd(ins, outs, frames);
    else
        effect.renderReplace(ins, outs, frames);
}

// Renders the input in blocks of the given lengths, taken in turn until every
// frame is done.
void renderInBlocks(ModulatorEffect& effect, bool add, const std::vector<float>& inL,
                    const std::vector<float>& inR, std::vector<float>& outL,
                    std::vector<float>& outR, const std::vector<int32_t>& lengths)
{
    const int32_t frames = static_cast<int32_t>(inL.size());
    std::vector<float> l = inL, r = inR;
    for (int32_t done = 0, i = 0; done < frames; ++i) {
        const int32_t n = std::min(lengths[i % lengths.size()], frames - done);
        float* ins[2] = {l.data() + done, r.data() + done};
        float* outs[2] = {outL.data() + done, outR.data() + done};
        render(effect, add, ins, outs, n);
        done += n;
    }
}

} // namespace

// With Enable Speed off every block turns the carrier by the same step, so
// where the blocks end must not show in the output: the loop's runs, its
// frames beyond a multiple of four and the phases kept between blocks all
// continue exactly where one long block would.
TEST(EngineBlocks, WhereBlocksEndChangesNoBit)
{
    const std::vector<std::vector<int32_t>> splits = {
        {1, 2, 3, 4, 5},
        {255, 256, 257},   // around the length of the loop's inner runs
        {511, 1, 513, 7},
        {1023, 1},
    };
    Noise noise(0x2468u);
    std::vector<float> inL(3001), inR(3001);
    for (size_t k = 0; k < inL.size(); ++k) {
        inL[k] = noise.next();
        inR[k] = noise.next();
    }
    for (float stereo : {0.0f, 1.0f}) {
        for (bool add : {false, true}) {
            SCOPED_TRACE(testing::Message() << "stereo " << stereo << " add " << add);
            auto make = [&] {
                std::unique_ptr<ModulatorEffect> e(
                    new ModulatorEffect(&TestHost::callback, makeFakeEditor));
                e->changeSampleRate(kRate);
                e->selectProgram(5);
                e->applyParam(kEnableSpeed, 0.0f);
                e->applyParam(kPitch, 0.9f);   // 4500 Hz: a wrap every ten frames
                e->applyParam(kMonoStereo, stereo);
                return e;
            };
            TestHost host;
            std::unique_ptr<ModulatorEffect> whole = make();
            std::vector<float> wholeL(inL.size(), 0.25f), wholeR(inL.size(), -0.25f);
            renderInBlocks(*whole, add, inL, inR, wholeL, wholeR, {4096});
            for (const std::vector<int32_t>& lengths : splits) {
                SCOPED_TRACE(lengths[0]);
                std::unique_ptr<ModulatorEffect> split = make();
                std::vector<float> splitL(inL.size(), 0.25f), splitR(inL.size(), -0.25f);
                renderInBlocks(*split, add, inL, inR, splitL, splitR, lengths);
                ASSERT_EQ(splitL, wholeL);
                ASSERT_EQ(splitR, wholeR);
            }
        }
    }
}

// At 8 Hz a carrier of 1 Hz turns exactly 45 degrees a frame, so its phase
// lands on 360 itself, which must wrap to 0 and start the cosine over.
TEST(EngineBlocks, PhaseLandingOnATurnStartsTheCosineOver)
{
    Rig rig;
    rig.effect->changeSampleRate(8.0f);
    rig.effect->applyParam(kPitch, 0.0f);
    rig.effect->applyParam(kEnableSpeed, 0.0f);
    rig.effect->applyParam(kMonoStereo, 1.0f);
    const float x = 0.5f;
    std::vector<float> left, right;
    for (int32_t frames : {37, 3, 64}) {
        Block b = rig.replace(frames, x);
        left.insert(left.end(), b.outL.begin(), b.outL.end());
        right.insert(right.end(), b.outR.begin(), b.outR.end());
    }
    EXPECT_EQ(left[0], (x + 1e-7f) * (1.0f - 1e-7f));
    EXPECT_EQ(left[4], (x + 1e-7f) * (-1.0f - 1e-7f));
    for (size_t k = 0; k + 8 < left.size(); ++k) {
        ASSERT_EQ(left[k + 8], left[k]) << k;
        // The right carrier starts a quarter turn, two frames, ahead.
        ASSERT_EQ(right[k], left[k + 2]) << k;
    }
}

namespace {

// How the host's buffers overlap: which buffer each output pointer names.
enum class Overlap { InPlace, Crossed, OneOutput };

struct OverlapCase {
    Overlap overlap;
    bool add;
};

const OverlapCase kOverlapCases[] = {
    {Overlap::InPlace, false},   {Overlap::InPlace, true},   // outputs are the inputs
    {Overlap::Crossed, false},   {Overlap::Crossed, true},   // left out is right in
    {Overlap::OneOutput, false}, {Overlap::OneOutput, true}, // both outputs one buffer
};

} // namespace

// Hosts process in place. Whatever overlap of whole buffers a host sets up,
// each frame reads all its inputs (and, adding, its outputs) before writing
// an output, as a frame-by-frame loop does, four frames at a time or not.
TEST(EngineBuffers, OverlappingBuffersGiveWhatSeparateBuffersGive)
{
    for (const OverlapCase& c : kOverlapCases) {
        for (int32_t frames : {3, 64, 301}) {
            SCOPED_TRACE(testing::Message() << "overlap " << static_cast<int>(c.overlap)
                                            << " add " << c.add << " frames " << frames);
            Rig apart(4), shared(4);
            apart.effect->applyParam(kMonoStereo, 1.0f);
            shared.effect->applyParam(kMonoStereo, 1.0f);
            Noise noise(0x1357u + frames);
            std::vector<float> a(frames), b(frames);
            for (int32_t k = 0; k < frames; ++k) {
                a[k] = noise.next();
                b[k] = noise.next();
            }
            // What the output buffers hold before the call, buffer by buffer.
            std::vector<float> inL = a, inR = b, outL, outR;
            switch (c.overlap) {
            case Overlap::InPlace: outL = a, outR = b; break;
            case Overlap::Crossed: outL = b, outR = a; break;
            case Overlap::OneOutput: outL = outR = std::vector<float>(frames, 0.125f); break;
            }
            float* ins[2] = {inL.data(), inR.data()};
            float* outs[2] = {outL.data(), outR.data()};
            render(*apart.effect, c.add, ins, outs, frames);

            std::vector<float> x = a, y = b, z(frames, 0.125f);
            float* sharedIns[2] = {x.data(), y.data()};
            float* sharedOuts[2] = {x.data(), y.data()};
            if (c.overlap == Overlap::Crossed)
                sharedOuts[0] = y.data(), sharedOuts[1] = x.data();
            if (c.overlap == Overlap::OneOutput)
                sharedOuts[0] = sharedOuts[1] = z.data();
            render(*shared.effect, c.add, sharedIns, sharedOuts, frames);

            switch (c.overlap) {
            case Overlap::InPlace:
                EXPECT_EQ(x, outL);
                EXPECT_EQ(y, outR);
                break;
            case Overlap::Crossed:
                EXPECT_EQ(y, outL);
                EXPECT_EQ(x, outR);
                break;
            case Overlap::OneOutput:   // the right channel is written last
                EXPECT_EQ(z, outR);
                break;
            }
        }
    }
}

// ---- Against the old loop ----

namespace {

// A parameter value as hosts send them: mostly within 0..1, now and then an
// exact switch position or something far outside.
float anyValue(Noise& noise)
{
    switch (noise.below(6)) {
    case 0: return noise.next() * 4.0f;   // -3.2 to 3.2
    case 1: return static_cast<float>(noise.below(2));
    default: return noise.next() / 1.6f + 0.5f;
    }
}

} // namespace

// The loop the engine replaced, kept as the benchmarks' yardstick, gives the
// same bits from the same calls: random sessions at ordinary and tiny sample
// rates (steps beyond a turn), with programs, parameter changes, tempo and
// position jumps, blocks of any length, both operations and overlapping
// buffers. Any difference in output or in the phases kept between blocks
// shows in some later sample.
TEST(EngineYardstick, EverySessionMatchesTheOldLoopBitForBit)
{
    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f, 8000.0f, 100.0f, 7.5f};
    Noise noise(0x5eedu);
    TestHost host;
    for (int session = 0; session < 70; ++session) {
        const float rate = rates[session % 7];
        ModulatorEffect effect(&TestHost::callback, makeFakeEditor);
        effect.changeSampleRate(rate);
        effect.selectProgram(static_cast<int32_t>(noise.below(kProgramCount)));
        YardstickEngine old(&TestHost::callback, rate);
        host.transport = {};
        host.transport.tempo = 120.0;
        host.transport.timeFlags = kTimeFieldsValid;
        for (int block = 0; block < 40; ++block) {
            SCOPED_TRACE(testing::Message() << "session " << session << " block " << block);
            if (noise.below(3) == 0)
                effect.applyParam(static_cast<int32_t>(noise.below(kParamCount)), anyValue(noise));
            if (noise.below(5) == 0) {
                host.transport.position = noise.next() * 40.0 + 30.0;
                host.transport.tempo = noise.next() * 150.0 + 150.0;
                host.transport.timeFlags = kTimeFieldsValid | (noise.below(4) == 0 ? 1 : 0);
            }
            float values[kParamCount];
            for (int32_t i = 0; i < kParamCount; ++i)
                values[i] = effect.readParam(i);
            old.setValues(values);

            const int32_t frames = static_cast<int32_t>(noise.below(4) == 0 ? noise.below(9)
                                                                             : noise.below(1100));
            const bool add = noise.below(2) == 1;
            const uint32_t overlap = noise.below(4);
            std::vector<float> mine[4], theirs[4];   // in left, in right, out left, out right
            for (auto& v : mine)
                v.resize(frames + 1);
            for (int32_t k = 0; k < frames; ++k)
                for (auto& v : mine)
                    v[k] = noise.next();
            for (int i = 0; i < 4; ++i)
                theirs[i] = mine[i];
            auto pointers = [&](std::vector<float>* v, float** ins, float** outs) {
                ins[0] = v[0].data();
                ins[1] = v[1].data();
                outs[0] = overlap == 1 ? ins[0] : overlap == 2 ? ins[1] : v[2].data();
                outs[1] = overlap == 1 ? ins[1] : overlap == 2 ? ins[0] : v[3].data();
                if (overlap == 3)
                    outs[1] = outs[0];
            };
            float* ins[2];
            float* outs[2];
            pointers(mine, ins, outs);
            const TransportInfo transport = host.transport;
            render(effect, add, ins, outs, frames);
            host.transport = transport;
            pointers(theirs, ins, outs);
            if (add)
                old.renderAdd(ins, outs, frames);
            else
                old.renderReplace(ins, outs, frames);
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(0, std::memcmp(mine[i].data(), theirs[i].data(), frames * sizeof(float)))
                    << "buffer " << i << ", " << frames << " frames, add " << add
                    << ", overlap " << overlap;
            host.transport.position += frames / rate * host.transport.tempo / 60.0;
        }
    }
}
