/*
 * Draws the manual's SVG plots from the engine itself. Engine drives the linked effect as a host
 * would, block by block, with a transport only when one is set. Synthesised test signals go
 * through it, and the results become svg::Panel curves: raw samples, per-column envelopes, or
 * spectra from an FFT in this file, averaged over Hann-windowed frames. writePlots runs the four
 * groups of figures in turn and still attempts each one after a failure, returning false if any
 * file failed.
 */
#include "tools/manual/Plots.h"

#include "effect/Parameters.h"
#include "effect/WaveTables.h"
#include "host/Opcodes.h"
#include "host/PluginMain.h"
#include "host/TransportInfo.h"
#include "hostkit/Effect.h"
#include "tools/manual/Svg.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdint>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kRate = 44100;    // what Effect::Start::Ready tells the effect
// The length of the blocks Engine::process hands the effect; lfoSync also measures the carrier
// over blocks of this length.
constexpr int32_t kBlock = 512;
// kBefore colours the input's curve and kAfter the output's in each before/after panel;
// kShapeColors gives one colour per LFO shape, indexed by shape number.
const char* const kBefore = "#8c8c8c";
const char* const kAfter = "#1f6fb4";
const char* const kShapeColors[kShapeCount] = {"#1f6fb4", "#d62728", "#2ca02c", "#9467bd",
                                               "#e07b00"};

// Returns false so that callers can write return fail(...).
bool fail(const std::string& what)
{
    std::fprintf(stderr, "gyre-manual-pictures: %s\n", what.c_str());
    return false;
}

bool write(const std::string& path, const std::vector<svg::Panel>& panels,
           const std::string& description)
{
    if (!svg::save(path, svg::figure(panels, description)))
        return fail("cannot write " + path);
    return true;
}

// Each value is from + i × step, not a running sum, and the end is allowed a tolerance of step ×
// 1e-9, so range(0, 360, 90) gives 0, 90, 180, 270 and 360. The step must be positive, or the loop
// never ends.
std::vector<double> range(double from, double to, double step)
{
    std::vector<double> v;
    for (int i = 0; from + i * step <= to + step * 1e-9; ++i)
        v.push_back(from + i * step);
    return v;
}

// -- The effect, as a host drives it -------------------------------------------

// The linked core without an editor; a host with a transport where one is
// given.
class Engine {
public:
    // The effect holds the plugin, so plugin is declared before effect and is built first.
    Engine()
        : plugin([](HostRequestFn host) { return pluginMain(host, nullptr); },
                 hostkit::Plugin::Recording::Nothing),
          effect(plugin, hostkit::Effect::Start::Ready)
    {
        // No transport until playAt; the effect is made active before any processing.
        plugin.answerTime = false;
        effect.dispatch(opSetActive, 0, 1);
    }
    ~Engine() { effect.close(); }

    bool ok() const { return effect.ok(); }
    void program(int32_t n) { effect.dispatch(opSetProgram, 0, n); }
    void set(int32_t index, float v) { effect.setParameter(index, v); }

    // Plays a tempo: the host's position moves on by each block's length.
    void playAt(double tempo, double position)
    {
        // Resets the transport, then marks it valid and changed for the first block; process drops
        // the changed flag after that block.
        plugin.answerTime = true;
        plugin.transport = TransportInfo{};
        plugin.transport.tempo = tempo;
        plugin.transport.position = position;
        plugin.transport.sampleRate = kRate;
        plugin.transport.timeFlags = kTimeFieldsValid | kTransportChanged;
    }

    // `input` on both channels, in blocks of kBlock; the left and right outputs.
    void process(const std::vector<float>& input, std::vector<float>& left,
                 std::vector<float>& right)
    {
        // The outputs are sized to the input and zeroed; the same mono block feeds both input
        // channels.
        left.assign(input.size(), 0.0f);
        right.assign(input.size(), 0.0f);
        std::vector<float> in(kBlock);
        for (size_t at = 0; at < input.size(); at += kBlock) {
            // The last block may be short: 1000 frames go as 512 and then 488.
            const int32_t frames = static_cast<int32_t>(std::min<size_t>(kBlock, input.size() - at));
            std::copy(input.begin() + at, input.begin() + at + frames, in.begin());
            float* ins[2] = {in.data(), in.data()};
            float* outs[2] = {left.data() + at, right.data() + at};
            effect.process(ins, outs, frames, hostkit::Effect::Mode::Replace);
            if (plugin.answerTime) {
                // The position advances in beats at tempo / 60 per second: 512 frames at 120 BPM
                // move it by 512 × 2 / 44100, about 0.0232.
                plugin.transport.position += frames * plugin.transport.tempo / 60.0 / kRate;
                plugin.transport.samplePos += frames;
                plugin.transport.timeFlags = kTimeFieldsValid;
            }
        }
    }

private:
    hostkit::Plugin plugin;
    hostkit::Effect effect;
};

// -- Signals -------------------------------------------------------------------

std::vector<float> sine(double hz, double amplitude, size_t frames)
{
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * i / kRate));
    return s;
}

// xorshift32: the same noise on every run and every machine.
class Noise {
public:
    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The usual 13, 17 and 5 shifts; the 32-bit state divided by 2^31, minus 1, lies in [-1,
        // 1).
        return state / 2147483648.0 - 1.0;
    }

private:
    // A fixed seed, so each Noise restarts the same sequence; drumLoop draws from one Noise,
    // snares first, then hats.
    uint32_t state = 0x9E3779B9u;
};

// One bar at 120 BPM: kick on 1 and 3 and after 3, snare on 2 and 4, a
// closed hat on every eighth.
std::vector<float> drumLoop()
{
    // At 120 BPM a beat lasts 0.5 s, so the bar is 4 × 0.5 × 44100 = 88200 frames.
    const double beat = 0.5;
    const size_t frames = static_cast<size_t>(4 * beat * kRate);
    std::vector<double> mix(frames, 0.0);
    Noise noise;
    // Adds a voice from start for length seconds, cut at the bar's end; the voice receives the
    // time since its own start.
    auto add = [&](double start, double length, auto voice) {
        const size_t first = static_cast<size_t>(start * kRate);
        const size_t count = static_cast<size_t>(length * kRate);
        for (size_t i = 0; i < count && first + i < frames; ++i)
            mix[first + i] += voice(static_cast<double>(i) / kRate);
    };
    // Beats counted from 0, so 0, 2 and 2.5 are the first beat, the third, and the half beat after
    // it.
    for (double at : {0.0, 2.0, 2.5}) {
        double phase = 0.0;
        add(at * beat, 0.45, [&](double t) {
            // The pitch falls from 158 Hz towards 48 Hz with a 35 ms time constant; since the
            // frequency changes, the phase is summed per sample rather than computed as 2π f t.
            phase += 2.0 * kPi * (48.0 + 110.0 * std::exp(-t / 0.035)) / kRate;
            return 0.9 * std::exp(-t / 0.22) * std::sin(phase);
        });
    }
    for (double at : {1.0, 3.0}) {
        add(at * beat, 0.3, [&](double t) {
            // Noise decaying over 70 ms plus a 185 Hz tone decaying over 90 ms.
            return std::exp(-t / 0.07) * 0.45 * noise.next() +
                   std::exp(-t / 0.09) * 0.35 * std::sin(2.0 * kPi * 185.0 * t);
        });
    }
    for (int eighth = 0; eighth < 8; ++eighth) {
        // Each hat starts its difference from 0.
        double last = 0.0;
        add(eighth * beat / 2.0, 0.07, [&](double t) {
            const double n = noise.next();
            const double high = n - last;   // a first difference: the hiss without the body
            last = n;
            return 0.18 * std::exp(-t / 0.018) * high;
        });
    }
    // The peak is scaled to 0.8; the kicks make it non-zero.
    double peak = 0.0;
    for (double v : mix)
        peak = std::max(peak, std::fabs(v));
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = static_cast<float>(0.8 * mix[i] / peak);
    return out;
}

// -- Spectra -------------------------------------------------------------------

void fft(std::vector<std::complex<double>>& a)
{
    // Radix-2 and in place, so n must be a power of two. The first loop reorders the entries by
    // bit-reversed index, and the second combines halves with negative-angle twiddles, which gives
    // the forward transform.
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * kPi / static_cast<double>(length);
        for (size_t i = 0; i < n; i += length) {
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> w(std::cos(angle * k), std::sin(angle * k));
                const std::complex<double> u = a[i + k], v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
            }
        }
    }
}

constexpr size_t kFftSize = 8192;
constexpr double kFloorDb = -120.0;

// The level of each bin in dB against a full-scale sine, Hann-windowed,
// averaged in power over frames half overlapping.
std::vector<double> spectrum(const std::vector<float>& s)
{
    std::vector<double> window(kFftSize);
    double sum = 0.0;
    for (size_t i = 0; i < kFftSize; ++i) {
        // Hann window; its sum scales each bin so that a sine of amplitude A reads about A at its
        // peak. Full scale gives 0 dB, and a 0.5 sine gives about -6 dB.
        window[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * i / kFftSize);
        sum += window[i];
    }
    // Bins 0 to N/2, which is 4097 bins, each about 44100 / 8192 ≈ 5.38 Hz apart.
    std::vector<double> power(kFftSize / 2 + 1, 0.0);
    int frames = 0;
    // The hop is half a frame. The 32768-sample sine gives 7 frames and the 88200-frame drum bar
    // gives 20; a signal shorter than kFftSize gives none, and every bin then reads kFloorDb.
    for (size_t at = 0; at + kFftSize <= s.size(); at += kFftSize / 2, ++frames) {
        std::vector<std::complex<double>> a(kFftSize);
        for (size_t i = 0; i < kFftSize; ++i)
            a[i] = s[at + i] * window[i];
        fft(a);
        for (size_t k = 0; k < power.size(); ++k) {
            const double m = std::abs(a[k]) * 2.0 / sum;
            power[k] += m * m;
        }
    }
    std::vector<double> db(power.size());
    for (size_t k = 0; k < power.size(); ++k) {
        const double p = frames ? power[k] / frames : 0.0;
        // Levels are clamped to kFloorDb, which also stands for zero power, since log10(0) has no
        // value.
        db[k] = p > 0.0 ? std::max(kFloorDb, 10.0 * std::log10(p)) : kFloorDb;
    }
    return db;
}

constexpr double kLowHz = 20.0, kHighHz = 20000.0;

// The spectrum as a curve on the log axis: the loudest bin of each of a few
// hundred slices, which keeps every peak and a small file.
svg::Curve spectrumCurve(const std::vector<double>& db, const char* color, const char* label)
{
    constexpr int kSlices = 480;
    svg::Curve c;
    c.color = color;
    c.label = label;
    const double binHz = static_cast<double>(kRate) / kFftSize;
    for (int s = 0; s < kSlices; ++s) {
        // 480 log-spaced slices from 20 to 20000 Hz, each about 1.0145 times wider than the last.
        const double from = kLowHz * std::pow(kHighHz / kLowHz, static_cast<double>(s) / kSlices);
        const double to = kLowHz * std::pow(kHighHz / kLowHz, static_cast<double>(s + 1) / kSlices);
        size_t first = static_cast<size_t>(std::ceil(from / binHz));
        size_t last = static_cast<size_t>(std::floor(to / binHz));
        // The first slice, 20 to about 20.29 Hz, spans bins 3.72 to 3.77, so first is 4 and last
        // is 3, and bin 4 is used.
        if (last < first)
            last = first;   // below a bin's width: the bin the slice lies in
        double loudest = kFloorDb;
        // The bound on db.size() guards the upper slices; 20 kHz lies near bin 3715.
        for (size_t k = first; k <= last && k < db.size(); ++k)
            loudest = std::max(loudest, db[k]);
        // Each point sits at the slice's geometric centre, which is even on the log axis.
        c.x.push_back(std::sqrt(from * to));
        c.y.push_back(loudest);
    }
    return c;
}

svg::Axis frequencyAxis()
{
    svg::Axis a;
    a.label = "Frequency (Hz)";
    a.min = kLowHz;
    a.max = kHighHz;
    a.logarithmic = true;
    a.ticks = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    a.tickLabels = {"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"};
    return a;
}

svg::Axis levelAxis()
{
    svg::Axis a;
    a.label = "Level (dB)";
    a.min = kFloorDb;
    a.max = 0.0;
    // Ticks at -120, -100, and so on up to 0.
    a.ticks = range(-120.0, 0.0, 20.0);
    return a;
}

svg::Panel spectrumPanel(const std::string& title, const std::vector<float>& before,
                         const std::vector<float>& after)
{
    svg::Panel p;
    p.title = title;
    p.x = frequencyAxis();
    p.y = levelAxis();
    p.curves.push_back(spectrumCurve(spectrum(before), kBefore, "before"));
    p.curves.push_back(spectrumCurve(spectrum(after), kAfter, "after"));
    return p;
}

// -- Waveforms -----------------------------------------------------------------

svg::Axis amplitudeAxis()
{
    svg::Axis a;
    a.label = "Amplitude";
    a.min = -1.0;
    a.max = 1.0;
    a.ticks = range(-1.0, 1.0, 0.5);
    a.decimals = 1;
    return a;
}

// Every sample as a point: for a few milliseconds.
svg::Curve samplesCurve(const std::vector<float>& s, size_t frames, const char* color)
{
    svg::Curve c;
    c.color = color;
    for (size_t i = 0; i < frames && i < s.size(); ++i) {
        // The x axis is in milliseconds: sample i at 1000 × i / kRate.
        c.x.push_back(1000.0 * i / kRate);
        c.y.push_back(s[i]);
    }
    return c;
}

// The lowest and highest sample of each column: for seconds of sound.
svg::Curve envelopeCurve(const std::vector<float>& s, int columns, const char* color)
{
    svg::Curve c;
    c.color = color;
    // The samples per column, rounded up. 88200 drum frames in 400 columns give 221 per column,
    // 400 columns in all, and the last holds 21 samples.
    const size_t per = (s.size() + columns - 1) / columns;
    for (size_t at = 0; at < s.size(); at += per) {
        const auto [low, high] = std::minmax_element(s.begin() + at,
                                                     s.begin() + std::min(s.size(), at + per));
        // x is the column's midpoint; yHigh carries the upper edge of the band.
        c.x.push_back(1000.0 * (at + per / 2.0) / kRate);
        c.y.push_back(*low);
        c.yHigh.push_back(*high);
    }
    return c;
}

svg::Panel wavePanel(const std::string& title, svg::Curve curve, double ms, double tickMs)
{
    svg::Panel p;
    p.title = title;
    p.x.label = "Time (ms)";
    p.x.min = 0.0;
    p.x.max = ms;
    // The tick at ms itself appears only when ms is a multiple of tickMs.
    p.x.ticks = range(0.0, ms, tickMs);
    p.y = amplitudeAxis();
    p.curves.push_back(curve);
    return p;
}

// -- The plots -----------------------------------------------------------------

bool lfoShapes(const std::string& dir)
{
    std::vector<svg::Panel> panels;
    for (int32_t shape = 0; shape < kShapeCount; ++shape) {
        const WaveTable& table = lfoTable(shape);
        svg::Panel p;
        p.title = kShapeNames[shape];
        p.x.label = "Phase (degrees)";
        p.x.min = 0.0;
        p.x.max = 360.0;
        p.x.ticks = range(0.0, 360.0, 90.0);
        p.y.label = "LFO (share of Depth)";
        p.y.min = 0.0;
        p.y.max = 1.0;
        p.y.ticks = range(0.0, 1.0, 0.5);
        p.y.decimals = 1;
        svg::Curve c;
        c.color = kShapeColors[shape];
        for (int i = 0; i < kTableSize; ++i) {
            // Entry i is placed at i / 10 degrees.
            c.x.push_back(i / 10.0);
            c.y.push_back(table[i]);
        }
        c.x.push_back(360.0);   // the cycle closes where it began
        c.y.push_back(table[0]);
        p.curves.push_back(c);
        panels.push_back(p);
    }
    return write(dir + "/lfo-shapes.svg", panels,
                 "The LFO's five shapes over one cycle, from the engine's wave tables");
}

bool lfoSync(const std::string& dir)
{
    // A rising saw locked to quarter notes at 120 BPM, read back from the
    // carrier's frequency: in stereo the right carrier runs 90 degrees ahead,
    // so the two outputs of a constant input give the carrier's phase.
    constexpr double kTempo = 120.0;
    constexpr float kPitchHz = 200.0f;
    constexpr float kDepthValue = 0.1f;   // up to 500 Hz more
    constexpr int32_t kQuarter = 2;       // "1/4" in the note table
    constexpr double kBeats = 4.0;
    Engine e;
    if (!e.ok())
        return fail("the effect did not open");
    // The normalised value that shows 200 Hz.
    e.set(kPitch, valueShownAs(kPitchDisplay, kPitchHz));
    e.set(kDepth, kDepthValue);
    e.set(kWaveForm, 0.5f);   // shape 2, the rising saw
    e.set(kSync, 1.0f);
    // The note index is normalised over the note table: index 2 of kNoteCount entries.
    e.set(kSpeed, static_cast<float>(kQuarter) / (kNoteCount - 1));
    e.set(kEnableSpeed, 1.0f);
    e.set(kMonoStereo, 1.0f);
    e.set(kMixLevel, 1.0f);
    e.set(kOutputLevel, 1.0f);
    e.playAt(kTempo, 0.0);
    // Four beats at 120 BPM: 2 s, or 88200 frames.
    const size_t frames = static_cast<size_t>(kBeats * 60.0 / kTempo * kRate);
    std::vector<float> left, right;
    e.process(std::vector<float>(frames, 1.0f), left, right);

    svg::Curve c;
    c.color = kAfter;
    c.label = "carrier";
    // Only whole blocks are read: 172 blocks, and the last 136 frames are left out.
    for (size_t at = 0; at + kBlock <= frames; at += kBlock) {
        // The carrier keeps one frequency through a block: the engine moves
        // it on at each block's start.
        double turned = 0.0;
        // The right carrier runs 90 degrees ahead, so atan2(-right, left) gives the left carrier's
        // phase when the input is constant at 1.
        double last = std::atan2(-right[at], left[at]);
        for (size_t i = at + 1; i < at + kBlock; ++i) {
            const double phase = std::atan2(-right[i], left[i]);
            double step = phase - last;
            // Wraps each step into [0, 2π), which takes the carrier to turn forwards by less than
            // a turn per sample.
            step -= 2.0 * kPi * std::floor(step / (2.0 * kPi));
            turned += step;
            last = phase;
        }
        // 511 steps span a block. At 200 Hz each step is about 0.0285 rad, the sum about 14.56
        // rad, and 14.56 / 2π × 44100 / 511 ≈ 200.
        const double hz = turned / (2.0 * kPi) * kRate / (kBlock - 1);
        // Each block is drawn as a flat segment from its start to its end.
        c.x.push_back(1000.0 * at / kRate);
        c.y.push_back(hz);
        c.x.push_back(1000.0 * (at + kBlock) / kRate);
        c.y.push_back(hz);
    }
    svg::Panel p;
    p.title = "Sync on, Speed 1/4, rising saw, at 120 BPM: the carrier's frequency";
    p.x.label = "Time (ms); dashed lines: the beats";
    p.x.min = 0.0;
    p.x.max = 1000.0 * frames / kRate;
    p.x.ticks = range(0.0, p.x.max, 250.0);
    p.y.label = "Carrier (Hz)";
    p.y.min = 0.0;
    p.y.max = 800.0;
    p.y.ticks = range(0.0, 800.0, 200.0);
    // Dashed guides every 500 ms, the beat length at 120 BPM.
    p.guides = range(0.0, p.x.max, 60000.0 / kTempo);
    p.curves.push_back(c);
    return write(dir + "/lfo-sync.svg", {p},
                 "The synced LFO raising the carrier from 200 Hz, one saw per beat at 120 BPM");
}

// A signal through program 1, as a host plays it from the start.
std::vector<float> throughProgramOne(const std::vector<float>& input)
{
    // No transport is set here, so program 1 plays as it would with the host stopped; only the
    // left output is returned.
    Engine e;
    e.program(0);
    std::vector<float> left, right;
    e.process(input, left, right);
    return left;
}

bool sinePlots(const std::string& dir)
{
    // 4 × 8192 samples, enough for 7 spectrum frames; 10 ms shows 441 samples.
    const std::vector<float> before = sine(440.0, 0.5, 4 * kFftSize);
    const std::vector<float> after = throughProgramOne(before);
    constexpr double kShownMs = 10.0;
    const size_t shown = static_cast<size_t>(kShownMs * kRate / 1000.0);
    bool ok = write(dir + "/sine-before-after.svg",
                    {wavePanel("Before: a 440 Hz sine", samplesCurve(before, shown, kBefore),
                               kShownMs, 1.0),
                     wavePanel("After: through program 1", samplesCurve(after, shown, kAfter),
                               kShownMs, 1.0)},
                    "A 440 Hz sine before and after program 1, the first 10 ms");
    ok = write(dir + "/sine-spectrum.svg",
               {spectrumPanel("A 440 Hz sine before and after program 1", before, after)},
               "The spectrum of a 440 Hz sine before and after program 1") && ok;
    return ok;
}

bool drumPlots(const std::string& dir)
{
    const std::vector<float> before = drumLoop();
    const std::vector<float> after = throughProgramOne(before);
    // 2000 ms for the bar, with ticks every 250 ms.
    const double ms = 1000.0 * before.size() / kRate;
    constexpr int kColumns = 400;
    bool ok = write(dir + "/drums-before-after.svg",
                    {wavePanel("Before: one bar of drums at 120 BPM",
                               envelopeCurve(before, kColumns, kBefore), ms, 250.0),
                     wavePanel("After: through program 1", envelopeCurve(after, kColumns, kAfter),
                               ms, 250.0)},
                    "A bar of drums (kick, snare, hats) before and after program 1");
    ok = write(dir + "/drums-spectrum.svg",
               {spectrumPanel("A bar of drums before and after program 1", before, after)},
               "The spectrum of a bar of drums before and after program 1") && ok;
    return ok;
}

}  // namespace

bool writePlots(const std::string& dir)
{
    bool ok = lfoShapes(dir);
    // The call comes before && ok, so each group runs even after an earlier one failed.
    ok = lfoSync(dir) && ok;
    ok = sinePlots(dir) && ok;
    ok = drumPlots(dir) && ok;
    return ok;
}
