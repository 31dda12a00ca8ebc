// The engine as LV2 hosts run it: the golden scenario through the bundle,
// the ways real hosts tell their transport, and hosts that connect too
// little, too late or send values and positions that make no sense, each
// against the DLL's behaviour through the record.
#include "host/Opcodes.h"
#include "lv2/PortTable.h"
#include "lv2/PortUnits.h"
#include "tests/lv2/BundleHost.h"
#include "tests/support/EngineScenario.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Stereo buffers for a run of blocks: integer noise in, output after.
struct Audio {
    Audio(uint32_t frames, uint32_t seed) : inL(frames), inR(frames), outL(frames), outR(frames)
    {
        for (uint32_t k = 0; k < frames; ++k) {
            seed = seed * 1664525u + 1013904223u;
            inL[k] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            inR[k] = -inL[k] * 0.75f;
        }
    }
    std::vector<float> inL, inR, outL, outR;
};

::testing::AssertionResult sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    for (size_t k = 0; k < a.size(); ++k) {
        if (std::memcmp(&a[k], &b[k], sizeof(float)) != 0)
            return ::testing::AssertionFailure()
                   << "first difference at frame " << k << ": " << a[k] << " and " << b[k];
    }
    return ::testing::AssertionSuccess();
}

// The DLL's side: the engine driven through its record as a DLL host does.
class RecordRig {
public:
    explicit RecordRig(double rate = kRate) : record(host.open())
    {
        host.dispatch(record, opSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
        host.dispatch(record, opSetActive, 0, 1);
    }
    ~RecordRig() { host.close(record); }

    void set(int32_t index, float v) { record->setParamEntry(record, index, v); }

    // `time` null: a host without transport information for these frames.
    void render(Audio& a, uint32_t offset, uint32_t frames, const TransportInfo* time)
    {
        host.answerTime = time != nullptr;
        if (time)
            host.transport = *time;
        float* ins[2] = {a.inL.data() + offset, a.inR.data() + offset};
        float* outs[2] = {a.outL.data() + offset, a.outR.data() + offset};
        record->processReplaceEntry(record, ins, outs, static_cast<int32_t>(frames));
    }

    TestHost host;
    EffectRecord* record;
};

TransportInfo hostTime(double position, double tempo, bool changed)
{
    TransportInfo t{};
    t.position = position;
    t.tempo = tempo;
    t.timeFlags = kTimeFieldsValid | (changed ? kTransportChanged : 0);
    return t;
}

HostPosition position(double beat, double beatsPerMinute = 120.0, double speed = 1.0)
{
    HostPosition p;
    p.beat = beat;
    p.beatsPerMinute = beatsPerMinute;
    p.speed = speed;
    return p;
}

// Both channels of two renders, bit for bit.
void expectSameOutput(const Audio& a, const Audio& b)
{
    EXPECT_TRUE(sameBits(a.outL, b.outL)) << "left";
    EXPECT_TRUE(sameBits(a.outR, b.outR)) << "right";
}

// Connects the four audio ports to `a` from frame `offset` on.
void connectAt(Lv2Instance& lv2, Audio& a, uint32_t offset)
{
    lv2.connectAudio(a.inL.data() + offset, a.inR.data() + offset, a.outL.data() + offset,
                     a.outR.data() + offset);
}

// The same parameter value through the record and, in their units, through
// the ports that carry it (both Speed ports for Speed). The same value for
// the effect wherever it round-trips; a Speed between two notes plays the
// nearer note with Sync on.
void setBoth(Lv2Instance& lv2, RecordRig& dll, int32_t index, float v)
{
    for (uint32_t port = 0; port < kControlPortCount; ++port) {
        if (kControlPorts[port].parameter == index)
            lv2.controls[port] = PortUnits::toPort(port, v);
    }
    dll.set(index, v);
}

// Plays all of `a` and `b` in blocks of 256: the bundle with what its time
// port holds at first and nothing after; the record with a host that rolls
// on from `start` quarter notes at 120, its transport changed at the start.
void playRolling(Lv2Instance& lv2, Audio& a, RecordRig& dll, Audio& b, double start)
{
    for (uint32_t offset = 0; offset < a.inL.size(); offset += 256) {
        connectAt(lv2, a, offset);
        lv2.run(256);
        lv2.clearEvents();
        const TransportInfo time =
            hostTime(start + offset / kRate * 120.0 / 60.0, 120.0, offset == 0);
        dll.render(b, offset, 256, &time);
    }
}

// The DLL's side of a host that says nothing for `silent` frames and then
// starts its transport at `start` quarter notes, 120 a minute.
void renderStartingAfter(RecordRig& dll, Audio& b, uint32_t silent, double start)
{
    if (silent > 0)
        dll.render(b, 0, silent, nullptr);
    const TransportInfo started = hostTime(start, 120.0, true);
    dll.render(b, silent, static_cast<uint32_t>(b.inL.size()) - silent, &started);
}

// The scenario of the golden file played through the bundle. Programs are
// the presets as lilv reads them, kept per program as the DLL keeps its own
// edits, and the scenario's values are taken to the ports' units; the
// host's time goes in as a time:Position at the start of each
// block, its changed flag as a stop and a start at the same place.
class Lv2Target : public ScenarioTarget {
public:
    explicit Lv2Target(BundleHost& bundle) : bundle(bundle)
    {
        const std::string prefix = std::string(kPluginUri) + ":program:";
        for (const PresetValues& preset : bundle.presets())
            programs[std::stoi(preset.uri.substr(prefix.size()))] = preset;
    }

    void start(float sampleRate, int32_t maxFrames) override
    {
        instance = bundle.instantiate(sampleRate);
        ASSERT_NE(instance, nullptr);
        scratchL.resize(maxFrames);
        scratchR.resize(maxFrames);
    }
    void selectProgram(int32_t program) override
    {
        current = program;
        ASSERT_EQ(programs.count(program), 1u);
        std::memcpy(instance->controls, programs[program].values, sizeof instance->controls);
    }
    void setParam(int32_t index, float value) override
    {
        for (uint32_t port = 0; port < kControlPortCount; ++port) {
            if (kControlPorts[port].parameter == index) {
                programs[current].values[port] = PortUnits::toPort(port, value);
                instance->controls[port] = programs[current].values[port];
            }
        }
    }
    void process(float** inputs, float** outputs, int32_t frames, bool add,
                 const TransportInfo& transport) override
    {
        instance->clearEvents();
        HostPosition p = position(transport.position, transport.tempo);
        if ((transport.timeFlags & kTimeFieldsValid) != kTimeFieldsValid)
            p.beatsPerMinute.reset();
        if (transport.timeFlags & kTransportChanged) {
            HostPosition stopped = p;
            stopped.speed = 0.0;
            instance->addPosition(0, stopped);
        }
        instance->addPosition(0, p);
        float* outL = add ? scratchL.data() : outputs[0];
        float* outR = add ? scratchR.data() : outputs[1];
        instance->connectAudio(inputs[0], inputs[1], outL, outR);
        instance->run(static_cast<uint32_t>(frames));
        // LV2 has no accumulating run; the sum is the same float addition.
        for (int32_t k = 0; add && k < frames; ++k) {
            outputs[0][k] += scratchL[k];
            outputs[1][k] += scratchR[k];
        }
    }

private:
    BundleHost& bundle;
    std::map<int32_t, PresetValues> programs;
    int32_t current = 0;
    std::unique_ptr<Lv2Instance> instance;
    std::vector<float> scratchL, scratchR;
};

// A new bundle instance beside a new effect through its record, for one host
// to play to both.
class Lv2VersusDll : public ::testing::Test {
protected:
    void SetUp() override { restart(); }

    // Both anew, for the next case of a table.
    void restart()
    {
        dll.reset();   // one test host at a time answers the requests
        lv2 = bundle.instantiate(kRate);
        ASSERT_NE(lv2, nullptr);
        dll = std::make_unique<RecordRig>();
    }

    BundleHost bundle;
    std::unique_ptr<Lv2Instance> lv2;
    std::unique_ptr<RecordRig> dll;
};

class Lv2Ports : public Lv2VersusDll {};
class Lv2Time : public Lv2VersusDll {};

// ---- Host streams: how LV2 hosts tell their transport ----

enum class Sends { EveryBlock, OnChange };     // a position per block, or only after a change
enum class Gives { Beat, BarAndBeatInBar };    // time:beat, or time:bar with time:barBeat

// What the transport does during a stream; -1 where a thing never happens.
struct TransportEvents {
    int32_t locateAt;   // block at whose start the playhead moves
    double locateTo;    // beats
    int64_t tempoAt;    // frame from which the tempo changes, inside a block or at its start
    double newTempo;    // beats a minute
    int32_t stopAt;     // block at whose start the transport stops
    int32_t startAt;    // block at whose start it rolls again
};

TransportEvents steady() { return {-1, 0.0, -1, 0.0, -1, -1}; }

TransportEvents locate(int32_t block, double to)
{
    TransportEvents e = steady();
    e.locateAt = block;
    e.locateTo = to;
    return e;
}

TransportEvents tempoChange(int64_t frame, double tempo)
{
    TransportEvents e = steady();
    e.tempoAt = frame;
    e.newTempo = tempo;
    return e;
}

TransportEvents stopStart(int32_t stop, int32_t start, TransportEvents e = steady())
{
    e.stopAt = stop;
    e.startAt = start;
    return e;
}

struct StreamCase {
    const char* what;
    Sends sends;
    Gives gives;
    double grid;       // the beat, or the beat in bar, rounded to 1/grid beat; 0: not rounded
    bool frame;        // time:frame sent too
    double rate;
    uint32_t block;
    uint32_t blocks;
    double tempo;      // beats a minute
    int32_t beatUnit;  // 4: quarter-note beats, four to the bar; 8: six eighths to the bar
    double start;      // beats
    TransportEvents events;
};

// A position's place in quarter notes, as the time vocabulary defines it.
double quarterNotes(const HostPosition& p)
{
    const double beats = p.beat ? *p.beat : *p.bar * *p.beatsPerBar + *p.barBeat;
    return beats * 4.0 / *p.beatUnit;
}

// The transport of an LV2 host playing one case: where it truly is, moved on
// frame by frame at its tempo, and the time:Position it sends at a block's
// start, with the fields and the rounding of the case.
class HostTransport {
public:
    explicit HostTransport(const StreamCase& c)
        : tempo(c.tempo),
          speed(1.0),
          c(c),
          beats(c.start),
          frame(std::llround(c.start * 60.0 / c.tempo * c.rate)),
          clock(0),
          changed(true)
    {
    }

    // Applies what happens at the start of `block`; answers whether the host
    // sends a position there.
    bool beginBlock(int32_t block)
    {
        const TransportEvents& e = c.events;
        if (block == e.locateAt) {
            frame += std::llround((e.locateTo - beats) * 60.0 / tempo * c.rate);
            beats = e.locateTo;
            changed = true;
        }
        if (block == e.stopAt || block == e.startAt) {
            speed = block == e.startAt ? 1.0 : 0.0;
            changed = true;
        }
        if (e.tempoAt == clock) {
            tempo = e.newTempo;
            changed = true;
        }
        const bool sends = changed || c.sends == Sends::EveryBlock;
        changed = false;
        return sends;
    }

    HostPosition report() const
    {
        const double beatsPerBar = c.beatUnit == 8 ? 6.0 : 4.0;
        HostPosition p;
        if (c.gives == Gives::Beat) {
            p.beat = rounded(beats);
        } else {
            p.bar = std::floor(beats / beatsPerBar);
            // A float atom, as hosts send it.
            p.barBeat = static_cast<float>(rounded(beats - *p.bar * beatsPerBar));
        }
        p.beatsPerBar = beatsPerBar;
        p.beatUnit = c.beatUnit;
        p.beatsPerMinute = tempo;
        p.speed = speed;
        if (c.frame)
            p.frame = static_cast<double>(frame);
        return p;
    }

    void play(uint32_t frames)
    {
        const int64_t change = c.events.tempoAt;
        const uint32_t before =
            change > clock && change < clock + frames ? static_cast<uint32_t>(change - clock)
                                                      : frames;
        beats += before / c.rate * tempo / 60.0 * speed;
        if (before < frames) {
            tempo = c.events.newTempo;
            beats += (frames - before) / c.rate * tempo / 60.0 * speed;
            changed = true;
        }
        frame += static_cast<int64_t>(frames * speed);
        clock += frames;
    }

    double tempo;   // beats a minute
    double speed;

private:
    double rounded(double x) const { return c.grid > 0.0 ? std::round(x * c.grid) / c.grid : x; }

    const StreamCase& c;
    double beats;
    int64_t frame;
    int64_t clock;   // frames played
    bool changed;    // since the last position sent
};

// One stream through the bundle, and the same playing told to the effect
// through its record the way gyre-render tells the DLL: the position moves on
// by each block's length at the tempo, and the changed flag is set only where
// playback starts or the playhead moves, with the position the LV2 host gave
// there. Both get a constant input, so the output is the carriers: Depth
// small enough to keep them slow, large enough that the LFO moves them.
struct StreamRender {
    explicit StreamRender(uint32_t frames) : lv2(frames, 1), dll(frames, 1) {}
    Audio lv2, dll;
    std::vector<uint32_t> realigns;   // frames where the flag was set, after the first block
    double startPosition = 0.0;       // what the DLL's host said first, in quarter notes
};

constexpr float kStreamDepth = 0.001f;   // the LFO adds up to 5 Hz to the carriers' 1 Hz

StreamRender playStream(BundleHost& bundle, const StreamCase& c)
{
    const uint32_t frames = c.block * c.blocks;
    StreamRender r(frames);
    for (Audio* a : {&r.lv2, &r.dll}) {
        a->inL.assign(frames, 1.0f);
        a->inR.assign(frames, 1.0f);
    }
    std::unique_ptr<Lv2Instance> lv2 = bundle.instantiate(c.rate);
    EXPECT_NE(lv2, nullptr);
    if (!lv2)
        return r;
    RecordRig dll(c.rate);
    setBoth(*lv2, dll, kSync, 1.0f);
    setBoth(*lv2, dll, kPitch, 0.0f);
    setBoth(*lv2, dll, kDepth, kStreamDepth);
    setBoth(*lv2, dll, kSpeed, 4.0f / 17.0f);   // a sixteenth note
    setBoth(*lv2, dll, kMonoStereo, 1.0f);

    HostTransport host(c);
    TransportInfo told = hostTime(0.0, 0.0, false);
    for (uint32_t b = 0; b < c.blocks; ++b) {
        const uint32_t offset = b * c.block;
        const int32_t block = static_cast<int32_t>(b);
        const bool realign = b == 0 || block == c.events.locateAt || block == c.events.startAt;
        lv2->clearEvents();
        if (host.beginBlock(block)) {
            const HostPosition p = host.report();
            lv2->addPosition(0, p);
            if (realign)
                told.position = quarterNotes(p);
        } else {
            EXPECT_FALSE(realign) << "the host says nothing where it moved, block " << b;
        }
        if (b == 0)
            r.startPosition = told.position;
        else if (realign)
            r.realigns.push_back(offset);
        told.tempo = host.tempo * 4.0 / c.beatUnit;
        told.timeFlags = kTimeFieldsValid | (realign ? kTransportChanged : 0);
        connectAt(*lv2, r.lv2, offset);
        lv2->run(c.block);
        dll.render(r.dll, offset, c.block, &told);
        told.position += c.block / c.rate * told.tempo / 60.0 * host.speed;
        host.play(c.block);
    }
    return r;
}

// Frames whose output differs from the one before by more than the carrier
// can move in one sample: where a carrier's phase jumped. A carrier moves by
// at most its step plus one entry of the wave table (read at tenths of a
// degree, without interpolation, from values rounded to 5 decimals).
std::vector<uint32_t> phaseJumps(const Audio& a, double rate)
{
    const double pi = 3.14159265358979323846;
    const double highest = 1.0 + kStreamDepth * 5000.0;   // Hz
    const double stepDegrees = highest * 360.0 / rate;
    const double largest = ((stepDegrees + 0.1) * pi / 180.0 + 2.1e-5) * 1.0001;
    std::vector<uint32_t> jumps;
    for (size_t k = 1; k < a.outL.size(); ++k) {
        if (std::fabs(a.outL[k] - a.outL[k - 1]) > largest ||
            std::fabs(a.outR[k] - a.outR[k - 1]) > largest)
            jumps.push_back(static_cast<uint32_t>(k));
    }
    return jumps;
}

std::string framesText(const std::vector<uint32_t>& frames)
{
    std::string text;
    for (uint32_t f : frames)
        text += " " + std::to_string(f);
    return text.empty() ? " none" : text;
}

const StreamCase kStreams[] = {
    // The stream of the DAW that clicked: a position every 1024 frames, bar
    // and beat in bar rounded to 1/1920, with time:frame and no time:beat.
    {"a DAW's stream at 120", Sends::EveryBlock, Gives::BarAndBeatInBar, 1920, true, 48000,
     1024, 48, 120, 4, 0.0, steady()},
    {"the same at 90 without time:frame", Sends::EveryBlock, Gives::BarAndBeatInBar, 1920,
     false, 48000, 1024, 48, 90, 4, 0.0, steady()},
    {"exact running beat", Sends::EveryBlock, Gives::Beat, 0, false, 44100, 512, 90, 120, 4,
     10.25, steady()},
    {"exact bar and beat in bar", Sends::EveryBlock, Gives::BarAndBeatInBar, 0, false, 48000,
     256, 200, 97.5, 4, 10.25, steady()},
    // Each block moves on by 0.00044 beat, less than the host's rounding:
    // its positions stand still for a block now and then, then move a tick.
    {"slow: 20 a minute in blocks of 64, beat to 1/1920", Sends::EveryBlock, Gives::Beat, 1920,
     false, 48000, 64, 800, 20, 4, 3.0, steady()},
    {"slow, beat in bar to 1/960", Sends::EveryBlock, Gives::BarAndBeatInBar, 960, false, 48000,
     64, 800, 20, 4, 3.0, steady()},
    {"fast: 300 a minute in blocks of 4096, beat in bar to 1/960", Sends::EveryBlock,
     Gives::BarAndBeatInBar, 960, false, 44100, 4096, 16, 300, 4, 1.0, steady()},
    {"exact beat sent once, at a tempo no float holds", Sends::OnChange, Gives::Beat, 0, false,
     44100, 4096, 16, 97.3, 4, 5.5, steady()},
    {"six eighths to the bar, beat in bar to 1/1920", Sends::EveryBlock, Gives::BarAndBeatInBar,
     1920, false, 44100, 128, 300, 180, 8, 12.0, steady()},
    {"locate back, beat to 1/1920 with time:frame", Sends::EveryBlock, Gives::Beat, 1920, true,
     48000, 128, 300, 120, 4, 16.0, locate(150, 6.5)},
    {"locate forward, exact beat sent only then", Sends::OnChange, Gives::Beat, 0, false, 44100,
     512, 80, 140, 4, 2.0, locate(40, 37.75)},
    {"locate, beat in bar to 1/960", Sends::EveryBlock, Gives::BarAndBeatInBar, 960, false, 44100,
     2048, 30, 75, 4, 8.0, locate(12, 33.0)},
    // time:frame decides alone where the host gives it: a host that rounds
    // to 1/96 beat plays steadily, and a locate of 1/200 beat, at a place 98
    // blocks of 225 (one beat) on, realigns.
    {"beat to 1/96 with time:frame", Sends::EveryBlock, Gives::Beat, 96, true, 48000, 512, 100,
     120, 4, 0.0, steady()},
    {"a locate of 1/200 beat with time:frame", Sends::EveryBlock, Gives::Beat, 0, true, 44100,
     225, 200, 120, 4, 4.0, locate(98, 5.005)},
    // The host's tempo changes 1000 frames into block 8; it tells at block 9.
    {"tempo up inside a block, beat in bar to 1/1920", Sends::EveryBlock, Gives::BarAndBeatInBar,
     1920, false, 48000, 4096, 16, 100, 4, 0.0, tempoChange(8 * 4096 + 1000, 160)},
    {"tempo down at a block's start, exact beat sent only then, with time:frame",
     Sends::OnChange, Gives::Beat, 0, true, 44100, 256, 200, 160, 4, 4.0,
     tempoChange(100 * 256, 60)},
    {"slow tempo change inside a block of 64, beat to 1/960", Sends::EveryBlock, Gives::Beat, 960,
     false, 48000, 64, 600, 20, 4, 1.0, tempoChange(300 * 64 + 17, 24)},
    {"stop and start, beat in bar to 1/960 with time:frame", Sends::EveryBlock,
     Gives::BarAndBeatInBar, 960, true, 48000, 512, 120, 110, 4, 0.0, stopStart(40, 70)},
    // Rounded up by almost half a tick at the start, the host's later
    // positions are mostly rounded lower than the one rolled on from there.
    {"slow, silent between, tempo change at a block's start, beat to 1/960", Sends::OnChange,
     Gives::Beat, 960, false, 48000, 64, 500, 20, 4, 2.0 - 0.49 / 960, tempoChange(250 * 64, 30)},
    {"stop, locate while stopped, start, beat to 1/1920 sent only then", Sends::OnChange,
     Gives::Beat, 1920, false, 44100, 1024, 60, 128, 4, 7.0 - 0.49 / 1920,
     stopStart(20, 35, locate(28, 2.25))},
};

} // namespace

TEST(Lv2Golden, PlaysTheEngineScenarioBitForBit)
{
    BundleHost bundle;
    ASSERT_NE(bundle.plugin(), nullptr);
    std::vector<std::string> golden = readGoldenLines(GYRE_GOLDEN_DIR "/engine-scenario.txt");
    ASSERT_FALSE(golden.empty()) << "golden file missing";
    Lv2Target target(bundle);
    std::vector<std::string> played = playEngineScenario(target);
    ASSERT_EQ(played.size(), golden.size());
    for (size_t i = 0; i < golden.size(); ++i)
        EXPECT_EQ(played[i], golden[i]);
}

TEST(Lv2Instantiation, RefusesSampleRatesItCannotUse)
{
    BundleHost bundle;
    ASSERT_NE(bundle.plugin(), nullptr);
    const double refused[] = {0.0, -44100.0, std::nan(""), HUGE_VAL, 1e300, 1e-50};
    for (double rate : refused)
        EXPECT_EQ(bundle.instantiate(rate), nullptr) << rate;
    const double taken[] = {1.0, 22050.0, 44100.0, 192000.0};
    for (double rate : taken)
        EXPECT_NE(bundle.instantiate(rate), nullptr) << rate;
}

TEST_F(Lv2Time, AHostWithoutAUridMapGetsTheFreeRate)
{
    lv2 = bundle.instantiate(kRate, BundleHost::Features::None);
    ASSERT_NE(lv2, nullptr);
    Audio a(1024, 7), b(1024, 7);
    setBoth(*lv2, *dll, kSync, 1.0f);
    // Without a URID map no position can be read, however well formed.
    lv2->addPosition(0, position(10.25));
    connectAt(*lv2, a, 0);
    lv2->run(1024);
    dll->render(b, 0, 1024, nullptr);
    expectSameOutput(a, b);
}

TEST_F(Lv2Time, ATimePortConnectedToNullGivesTheFreeRateUntilConnected)
{
    Audio a(1024, 37), b(1024, 37);
    setBoth(*lv2, *dll, kSync, 1.0f);
    lv2->connectTime(false);
    lv2->addPosition(0, position(10.25));   // written where the plug-in does not look
    connectAt(*lv2, a, 0);
    lv2->run(512);
    lv2->connectTime(true);
    connectAt(*lv2, a, 512);
    lv2->run(512);
    renderStartingAfter(*dll, b, 512, 10.25);
    expectSameOutput(a, b);
}

TEST_F(Lv2Ports, MissingBuffersGetNothingWrittenAndLateOnesPlayFromTheStart)
{
    Audio a(256, 3);
    lv2->run(64);   // no audio port connected at all

    std::vector<float> left(64, 5.0f), right(64, 5.0f);
    lv2->connectAudio(nullptr, nullptr, left.data(), right.data());
    lv2->run(64);
    EXPECT_EQ(left, std::vector<float>(64, 0.0f)) << "silence without inputs";
    EXPECT_EQ(right, std::vector<float>(64, 0.0f));

    left.assign(64, 5.0f);
    lv2->connectAudio(a.inL.data(), a.inR.data(), left.data(), nullptr);
    lv2->run(64);
    EXPECT_EQ(left, std::vector<float>(64, 0.0f)) << "silence without the right output";

    // The runs without buffers did not move the engine: connected at last,
    // it plays what a DLL host's first block gets.
    connectAt(*lv2, a, 0);
    lv2->run(256);
    Audio b(256, 3);
    dll->render(b, 0, 256, nullptr);
    expectSameOutput(a, b);

    lv2->connect(kPortOutRight, nullptr);
    lv2->run(256);
    EXPECT_EQ(a.outL, std::vector<float>(256, 0.0f));
}

TEST_F(Lv2Ports, AControlPortConnectedToNullKeepsItsLastValue)
{
    Audio a(512, 11), b(512, 11);
    setBoth(*lv2, *dll, kMixLevel, 0.0f);
    connectAt(*lv2, a, 0);
    lv2->run(256);
    lv2->connect(kFirstControlPort + kMixLevel, nullptr);
    lv2->controls[kMixLevel] = 1.0f;   // no longer connected: not read
    connectAt(*lv2, a, 256);
    lv2->run(256);
    dll->render(b, 0, 256, nullptr);
    dll->render(b, 256, 256, nullptr);
    EXPECT_TRUE(sameBits(a.outL, b.outL));
}

TEST_F(Lv2Ports, ARunOfNoFramesWritesNothingButTakesItsEvents)
{
    Audio a(512, 5);
    a.outL.assign(512, 5.0f);
    a.outR.assign(512, 5.0f);
    lv2->controls[kSync] = 1.0f;
    connectAt(*lv2, a, 0);
    lv2->addPosition(0, position(10.25));
    lv2->run(0);
    EXPECT_EQ(a.outL, std::vector<float>(512, 5.0f));
    EXPECT_EQ(a.outR, std::vector<float>(512, 5.0f));

    lv2->clearEvents();
    lv2->run(512);
    Audio b(512, 5);
    dll->set(kSync, 1.0f);
    renderStartingAfter(*dll, b, 0, 10.25);
    expectSameOutput(a, b);
}

TEST_F(Lv2Ports, InPlaceBuffersGiveTheSameBits)
{
    Lv2Instance* apart = lv2.get();
    std::unique_ptr<Lv2Instance> inPlace = bundle.instantiate(kRate);
    ASSERT_NE(inPlace, nullptr);
    Audio a(1024, 9), b(1024, 9);
    for (Lv2Instance* each : {apart, inPlace.get()}) {
        each->controls[kMonoStereo] = 1.0f;
        each->controls[kDepth] = 0.8f;
    }
    connectAt(*apart, a, 0);
    inPlace->connectAudio(b.inL.data(), b.inR.data(), b.inL.data(), b.inR.data());
    for (int block = 0; block < 2; ++block) {
        apart->run(512);
        inPlace->run(512);
        connectAt(*apart, a, 512);
        inPlace->connectAudio(b.inL.data() + 512, b.inR.data() + 512, b.inL.data() + 512,
                              b.inR.data() + 512);
    }
    EXPECT_TRUE(sameBits(a.outL, b.inL));
    EXPECT_TRUE(sameBits(a.outR, b.inR));
}

// Every port value, however far outside its range, reaches the effect as
// PortUnits maps it, and only through the port that sets its parameter: the
// DLL given the mapped values plays the same bits.
TEST_F(Lv2Ports, ValuesOutsideTheRangeReachTheEffectThroughTheMapping)
{
    const float hostile[] = {kNaN, kInf, -kInf, -3.0f, 7.0f, 1e30f, -1e30f, 5001.0f, 17.5f};
    for (bool synced : {false, true}) {
        for (uint32_t port = 0; port < kControlPortCount; ++port) {
            for (float v : hostile) {
                SCOPED_TRACE(std::string(kControlPorts[port].symbol) + " = " +
                             std::to_string(v) + (synced ? ", synced" : ""));
                ASSERT_NO_FATAL_FAILURE(restart());
                Audio a(768, 13), b(768, 13);
                if (synced)
                    setBoth(*lv2, *dll, kSync, 1.0f);
                lv2->controls[port] = v;
                if (PortUnits::sets(port, dll->record->getParamEntry(dll->record, kSync)))
                    dll->set(kControlPorts[port].parameter, PortUnits::toEffect(port, v));
                lv2->addPosition(0, position(3.5));
                playRolling(*lv2, a, *dll, b, 3.5);
                expectSameOutput(a, b);
            }
        }
    }
}

TEST_F(Lv2Time, APositionSplitsTheRunAtItsFrame)
{
    Audio a(512, 17), b(512, 17);
    setBoth(*lv2, *dll, kSync, 1.0f);
    lv2->addPosition(100, position(10.25));
    connectAt(*lv2, a, 0);
    lv2->run(512);
    // Before the event the host had said nothing: the free rate.
    renderStartingAfter(*dll, b, 100, 10.25);
    expectSameOutput(a, b);
}

TEST_F(Lv2Time, EachFormOfPositionGivesTheSameSync)
{
    struct Form {
        const char* what;
        HostPosition p;
    };
    HostPosition bars = position(0.0);
    bars.beat.reset();
    bars.bar = 2.0;
    bars.beatsPerBar = 4.0;
    bars.barBeat = 0.0;
    HostPosition eighths = position(16.0, 240.0);
    eighths.beatUnit = 8.0;
    const Form forms[] = {{"running beat", position(8.0)},
                          {"bar and beat in bar", bars},
                          {"eighth-note beats", eighths}};
    for (const Form& f : forms) {
        SCOPED_TRACE(f.what);
        ASSERT_NO_FATAL_FAILURE(restart());
        Audio a(1024, 19), b(1024, 19);
        setBoth(*lv2, *dll, kSync, 1.0f);
        setBoth(*lv2, *dll, kSpeed, 0.8f);   // a dotted quarter
        lv2->addPosition(0, f.p);
        playRolling(*lv2, a, *dll, b, 8.0);
        EXPECT_TRUE(sameBits(a.outL, b.outL));
    }
}

TEST_F(Lv2Time, ASilentHostRollsOnAndAJumpRealigns)
{
    const uint32_t block = 512, blocks = 12;
    Audio a(block * blocks, 23), b(block * blocks, 23);
    setBoth(*lv2, *dll, kSync, 1.0f);
    double at = 4.0;
    for (uint32_t i = 0; i < blocks; ++i) {
        const uint32_t offset = i * block;
        // The host speaks at the start, again where the position has rolled
        // on to (no jump, so no realignment), and after a jump forward.
        const bool jump = i == 11;
        if (jump)
            at += 2.75;
        lv2->clearEvents();
        if (i == 0 || i == 10 || jump)
            lv2->addPosition(0, position(at));
        connectAt(*lv2, a, offset);
        lv2->run(block);
        const TransportInfo time = hostTime(at, 120.0, i == 0 || jump);
        dll->render(b, offset, block, &time);
        at += block / kRate * 120.0 / 60.0;
    }
    expectSameOutput(a, b);
}

TEST_F(Lv2Time, PositionsThatMakeNoSenseRunAtTheFreeRate)
{
    struct Case {
        const char* what;
        HostPosition p;
        bool textTempo;   // the tempo as a string atom rather than a number
        bool usable;
    };
    HostPosition noTempo = position(8.0);
    noTempo.beatsPerMinute.reset();
    HostPosition noSpeed = position(8.0);
    noSpeed.speed.reset();
    HostPosition beyond = position(1e308);
    beyond.beatUnit = 1.0;   // finite in whole notes, not in quarter notes
    const Case cases[] = {
        {"a usable position, for contrast", position(8.0), false, true},
        {"no tempo", noTempo, false, false},
        {"no speed", noSpeed, false, false},
        {"tempo sent as text", position(8.0), true, false},
        {"NaN beat", position(std::nan("")), false, false},
        {"NaN tempo", position(8.0, std::nan("")), false, false},
        {"tempo 0", position(8.0, 0.0), false, false},
        {"negative tempo", position(8.0, -120.0), false, false},
        {"beyond range in quarter notes", beyond, false, false},
    };
    Audio freeRate(1024, 29);
    dll->set(kSync, 1.0f);
    dll->render(freeRate, 0, 1024, nullptr);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lv2 = bundle.instantiate(kRate);
        ASSERT_NE(lv2, nullptr);
        Audio a(1024, 29);
        lv2->controls[kSync] = 1.0f;
        if (c.textTempo)
            lv2->addPositionWithTextTempo(0, *c.p.beat);
        else
            lv2->addPosition(0, c.p);
        connectAt(*lv2, a, 0);
        lv2->run(1024);
        EXPECT_EQ(static_cast<bool>(sameBits(a.outL, freeRate.outL)), !c.usable);
    }
}

TEST_F(Lv2Time, AnUnusablePositionAfterAGoodOneReturnsToTheFreeRate)
{
    Audio a(1024, 31), b(1024, 31);
    setBoth(*lv2, *dll, kSync, 1.0f);
    lv2->addPosition(0, position(8.0));
    lv2->addPosition(512, position(std::nan("")));
    connectAt(*lv2, a, 0);
    lv2->run(1024);
    const TransportInfo started = hostTime(8.0, 120.0, true);
    dll->render(b, 0, 512, &started);
    dll->render(b, 512, 512, nullptr);
    EXPECT_TRUE(sameBits(a.outL, b.outL));
}

TEST(Lv2HostStreams, SteadyPlaybackIsContinuousAndLocatesRealignOnceAsTheDllDoes)
{
    BundleHost bundle;
    ASSERT_NE(bundle.plugin(), nullptr);
    for (const StreamCase& c : kStreams) {
        SCOPED_TRACE(c.what);
        const StreamRender r = playStream(bundle, c);
        EXPECT_EQ(framesText(phaseJumps(r.lv2, c.rate)), framesText(r.realigns))
            << "frames where a carrier jumps, against the starts and locates";
        EXPECT_TRUE(sameBits(r.lv2.outL, r.dll.outL)) << "left";
        EXPECT_TRUE(sameBits(r.lv2.outR, r.dll.outR)) << "right";
        // Where the host rounds nothing, that is the DLL's render with
        // --tempo T --position P (and the case's rate and block).
        if (c.grid == 0.0 && c.events.locateAt < 0 && c.events.stopAt < 0) {
            EXPECT_EQ(r.startPosition, c.start * 4.0 / c.beatUnit);
        }
    }
}
