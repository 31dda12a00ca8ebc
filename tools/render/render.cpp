// gyre-render: the offline renderer. A small Windows host that loads Gyre.dll
// through its exported main, exactly as a sequencer does, plays a WAV file (or
// a built-in chord) through it block by block and writes the result.
#include "host/Opcodes.h"
#include "hostkit/Effect.h"
#include "tools/render/WaveFile.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Command-line settings with their defaults; main reads them once, after parseOptions has filled
// them in.
struct Options {
    std::string dll;   // empty: Gyre.dll beside this program
    std::string in;    // empty: the built-in chord
    std::string out = "gyre-out.wav";
    double tempo = 120.0;
    // In quarter notes, as handed to the host's transport at the start of rendering.
    double position = 0.0;
    bool transport = true;   // false: the time request goes unanswered
    int32_t rate = 0;   // 0: the input's rate, or 44100 for the chord
    int32_t block = 512;
    int32_t program = 0;
    double seconds = 4.0;
    int32_t channels = 2;
    SampleFormat format = SampleFormat::Float32;
    // Each --set value as given, applied in order after the program is chosen.
    std::vector<std::string> sets;
};

// Printed to stderr for --help and after any option that fails to parse.
const char kUsage[] =
    "usage: gyre-render [options]\n"
    "  --in FILE.wav       input: 16/24-bit PCM or 32-bit float, mono or stereo\n"
    "                      (default: a built-in chord of --seconds seconds)\n"
    "  --out FILE.wav      output (default gyre-out.wav)\n"
    "  --format F          float (32-bit, default), pcm16 or pcm24\n"
    "  --channels N        2 (default) or 1 (the left output alone)\n"
    "  --program N         program 0..8 (default 0)\n"
    "  --set NAME=VALUE    a parameter by name; 0..1 is a plain value, anything\n"
    "                      else goes through the effect's own text entry\n"
    "  --tempo BPM         host tempo (default 120)\n"
    "  --position QN       host position at the start, in quarter notes (default 0)\n"
    "  --time on|off       off: a host that answers no time request, as LV2 hosts\n"
    "                      without a time port; Sync then runs at the free rate\n"
    "  --rate HZ           sample rate (default: the input's, else 44100)\n"
    "  --block N           frames per block (default 512)\n"
    "  --seconds S         length of the built-in chord (default 4)\n"
    "  --dll PATH          the plug-in (default Gyre.dll beside this program)\n";

// Accepts only text that is wholly a finite number: "12abc", an empty string, "inf" and "nan" are
// all rejected.
bool parseNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

bool parseOptions(int argc, char** argv, Options& o)
{
    // Every option takes a value, so the loop consumes arguments in pairs; a repeated option keeps
    // its last value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return false;
        // A flag in last place with nothing after it is an error, not a default.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "gyre-render: %s needs a value\n", arg.c_str());
            return false;
        }
        const char* v = argv[++i];
        double n = 0.0;
        // Parsed for every value, text options included; only the numeric branches look at the
        // result.
        const bool number = parseNumber(v, n);
        if (arg == "--in") o.in = v;
        else if (arg == "--out") o.out = v;
        else if (arg == "--dll") o.dll = v;
        else if (arg == "--set") o.sets.push_back(v);
        else if (arg == "--format" && !std::strcmp(v, "float")) o.format = SampleFormat::Float32;
        else if (arg == "--format" && !std::strcmp(v, "pcm16")) o.format = SampleFormat::Pcm16;
        else if (arg == "--format" && !std::strcmp(v, "pcm24")) o.format = SampleFormat::Pcm24;
        else if (arg == "--channels" && number && (n == 1 || n == 2)) o.channels = static_cast<int32_t>(n);
        else if (arg == "--program" && number && n >= 0 && n < 1000) o.program = static_cast<int32_t>(n);
        else if (arg == "--tempo" && number && n >= 0) o.tempo = n;
        else if (arg == "--position" && number) o.position = n;
        else if (arg == "--time" && !std::strcmp(v, "on")) o.transport = true;
        else if (arg == "--time" && !std::strcmp(v, "off")) o.transport = false;
        else if (arg == "--rate" && number && n >= 1 && n <= 1e6) o.rate = static_cast<int32_t>(n);
        else if (arg == "--block" && number && n >= 1 && n <= 65536) o.block = static_cast<int32_t>(n);
        else if (arg == "--seconds" && number && n > 0 && n <= 3600) o.seconds = n;
        else {
            std::fprintf(stderr, "gyre-render: bad option %s %s\n", arg.c_str(), v);
            return false;
        }
    }
    return true;
}

// A few seconds of music to listen to the effect on: an A minor chord of
// band-limited saw tones, struck once a second with a soft attack and a long
// decay, the voices spread a little between left and right.
WaveData builtInChord(int32_t rate, double seconds)
{
    const double pi = 3.14159265358979323846;
    const double notes[] = {110.0, 164.81, 220.0, 261.63, 329.63};
    WaveData wave;
    wave.channels = 2;
    wave.sampleRate = rate;
    // Truncates to whole frames: 4 seconds at 44100 Hz gives 176400 frames.
    const int64_t frames = static_cast<int64_t>(seconds * rate);
    wave.samples.assign(static_cast<size_t>(frames * 2), 0.0f);
    for (int64_t k = 0; k < frames; ++k) {
        const double t = static_cast<double>(k) / rate;
        // The chord is struck again at every whole second, so the envelope restarts.
        const double sinceStrike = std::fmod(t, 1.0);
        const double envelope =
            std::min(1.0, sinceStrike / 0.02) * std::exp(-sinceStrike * 2.5);
        double left = 0.0, right = 0.0;
        for (int v = 0; v < 5; ++v) {
            double tone = 0.0;
            // Up to 12 harmonics at amplitude 1/h, stopping below half the sample rate so nothing
            // aliases; the factor 1 + 0.0007 * v detunes each voice slightly.
            for (int h = 1; h <= 12 && notes[v] * h < rate / 2.0; ++h)
                tone += std::sin(2.0 * pi * notes[v] * h * t * (1.0 + 0.0007 * v)) / h;
            const double pan = 0.3 + 0.1 * v;   // lower voices lean left
            left += tone * (1.0 - pan);
            right += tone * pan;
        }
        // The 0.12 scale keeps the sum of five voices at modest levels.
        wave.samples[static_cast<size_t>(2 * k)] = static_cast<float>(0.12 * envelope * left);
        wave.samples[static_cast<size_t>(2 * k + 1)] = static_cast<float>(0.12 * envelope * right);
    }
    return wave;
}

// Calls the plug-in's dispatcher with zeroed defaults for the arguments a given opcode does not
// use.
intptr_t dispatch(EffectRecord* r, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                  void* ptr = nullptr, float opt = 0.0f)
{
    return r->dispatchEntry(r, opcode, index, value, ptr, opt);
}

// Linear search by the names the plug-in reports, ignoring case; the first match wins and -1 means
// none.
int32_t findParam(EffectRecord* r, const std::string& name)
{
    for (int32_t i = 0; i < r->paramCount; ++i) {
        char text[256] = {};
        dispatch(r, opGetParamName, i, 0, text);
        if (_stricmp(text, name.c_str()) == 0)
            return i;
    }
    return -1;
}

bool applySetting(EffectRecord* r, const std::string& setting)
{
    // Splits at the first '=', so a value may itself contain '='.
    const size_t eq = setting.find('=');
    if (eq == std::string::npos) {
        std::fprintf(stderr, "gyre-render: --set %s: NAME=VALUE expected\n", setting.c_str());
        return false;
    }
    const std::string name = setting.substr(0, eq);
    std::string text = setting.substr(eq + 1);
    const int32_t index = findParam(r, name);
    if (index < 0) {
        std::fprintf(stderr, "gyre-render: no parameter named %s\n", name.c_str());
        return false;
    }
    double value = 0.0;
    // A number from 0 to 1 is taken as the parameter's normalised value and set directly; "0.5"
    // does that, while "2" or "-3 dB" falls through to the text route.
    if (parseNumber(text.c_str(), value) && value >= 0.0 && value <= 1.0) {
        r->setParamEntry(r, index, static_cast<float>(value));
        return true;
    }
    // The text is passed through a writable copy; a zero answer from the plug-in counts as
    // rejection.
    if (dispatch(r, opParamFromText, index, 0, &text[0]) == 0) {
        std::fprintf(stderr, "gyre-render: %s does not take \"%s\"\n", name.c_str(),
                     text.c_str());
        return false;
    }
    return true;
}

// Prints every parameter's name, display text and unit in columns, as the plug-in reports them
// now.
void printParams(EffectRecord* r)
{
    std::printf("%-14s %-10s %s\n", "parameter", "value", "unit");
    for (int32_t i = 0; i < r->paramCount; ++i) {
        char name[256] = {}, text[256] = {}, unit[256] = {};
        dispatch(r, opGetParamName, i, 0, name);
        dispatch(r, opGetParamText, i, 0, text);
        dispatch(r, opGetParamUnit, i, 0, unit);
        std::printf("%-14s %-10s %s\n", name, text, unit);
    }
}

// Plays the input block by block. `transport` is what the host answers the
// time request with (unless --time off); it moves on with every block.
void render(EffectRecord* r, TransportInfo& transport, const Options& o, const WaveData& in,
            WaveData& out)
{
    // The output matches the input's length and rate; its channel count and sample format come
    // from the options.
    const int64_t frames = in.frames();
    out.channels = o.channels;
    out.sampleRate = in.sampleRate;
    out.format = o.format;
    out.samples.assign(static_cast<size_t>(frames * o.channels), 0.0f);

    // Fixed block buffers; the last block may be shorter and uses only its first n frames.
    std::vector<float> inL(o.block), inR(o.block), outL(o.block), outR(o.block);
    float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
    // Reset before every render, so only tempo, position and rate carry over from the options.
    transport = TransportInfo{};
    transport.tempo = o.tempo;
    transport.position = o.position;
    transport.sampleRate = in.sampleRate;
    // The first block reports the transport as just changed; every later block carries only the
    // valid flag.
    transport.timeFlags = kTimeFieldsValid | kTransportChanged;   // playback starts

    // Progress only where a render takes long enough to wonder about it.
    const bool showProgress = frames > 60 * static_cast<int64_t>(in.sampleRate);
    // -1 / 5 is 0 in integer division, so nothing prints until the count reaches 5 percent; after
    // that a line prints at each new multiple of 5.
    int shown = -1;
    for (int64_t start = 0; start < frames; start += o.block) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(o.block, frames - start));
        for (int32_t k = 0; k < n; ++k) {
            const float* frame = &in.samples[static_cast<size_t>((start + k) * in.channels)];
            inL[k] = frame[0];
            inR[k] = in.channels > 1 ? frame[1] : frame[0];   // mono feeds both
        }
        // Both input channels and both output channels are always passed, whatever the file's
        // channel count.
        r->processReplaceEntry(r, ins, outs, n);
        for (int32_t k = 0; k < n; ++k) {
            float* frame = &out.samples[static_cast<size_t>((start + k) * o.channels)];
            frame[0] = outL[k];
            if (o.channels > 1)
                frame[1] = outR[k];
        }
        transport.samplePos += n;
        // Advances by the block's length in quarter notes: 512 frames at 44100 Hz and 120 BPM add
        // about 0.0232. Updated after processing, so the next block sees the time of its own first
        // frame.
        transport.position += n / static_cast<double>(in.sampleRate) * o.tempo / 60.0;
        transport.timeFlags = kTimeFieldsValid;
        // frames is above zero here, as the loop would not run otherwise.
        const int percent = static_cast<int>(100 * (start + n) / frames);
        if (showProgress && percent / 5 != shown / 5) {
            shown = percent;
            std::fprintf(stderr, "\rrendering %3d%%", percent);
            if (percent == 100)
                std::fprintf(stderr, "\n");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    // Exit code 2 means bad usage; every later failure returns 1.
    if (!parseOptions(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    WaveData input;
    std::string error;
    if (!o.in.empty()) {
        if (!readWave(o.in, input, error)) {
            std::fprintf(stderr, "gyre-render: %s\n", error.c_str());
            return 1;
        }
        if (o.rate > 0)
            input.sampleRate = o.rate;   // played at the rate asked for, not resampled
    } else {
        // The chord is generated at the rate asked for, else 44100 Hz.
        input = builtInChord(o.rate > 0 ? o.rate : 44100, o.seconds);
    }

    const std::string dllPath = o.dll.empty() ? hostkit::besideThisProgram("Gyre.dll") : o.dll;
    hostkit::Plugin plugin(dllPath, hostkit::Plugin::Recording::Nothing);
    if (!plugin.ok()) {
        std::fprintf(stderr, "gyre-render: %s\n", plugin.error().c_str());
        return 1;
    }
    // Set before the Effect is made from the plugin.
    plugin.answerTime = o.transport;
    hostkit::Effect effect(plugin);
    EffectRecord* record = effect.record();
    // The record's signature is checked before any call goes through it.
    if (!record || record->signature != kRecordSignature) {
        std::fprintf(stderr, "gyre-render: %s is not a plug-in this host can open\n",
                     dllPath.c_str());
        return 1;
    }

    // An unknown program still lets the plug-in be opened and activated, so the shutdown below
    // runs the same way on every path.
    bool ok = o.program < record->programCount;
    if (!ok)
        std::fprintf(stderr, "gyre-render: no program %d\n", static_cast<int>(o.program));
    dispatch(record, opOpen);
    // The rate travels in the float argument and the block size in the integer value.
    dispatch(record, opSetSampleRate, 0, 0, nullptr, static_cast<float>(input.sampleRate));
    dispatch(record, opSetBlockSize, 0, o.block);
    dispatch(record, opSetActive, 0, 1);
    if (ok)
        dispatch(record, opSetProgram, 0, o.program);
    // Settings are applied after the program, so they override its values; the first setting that
    // fails stops the rest.
    for (const std::string& setting : o.sets)
        ok = ok && applySetting(record, setting);

    WaveData output;
    if (ok) {
        render(record, plugin.transport, o, input, output);
        ok = writeWave(o.out, output, error);
        if (!ok)
            std::fprintf(stderr, "gyre-render: %s\n", error.c_str());
    }
    // The report and parameter table come after rendering, so they show the state the audio was
    // made with.
    if (ok) {
        char programName[256] = {};
        dispatch(record, opGetProgramName, 0, 0, programName);
        std::printf("%s: %lld frames at %d Hz, program %d \"%s\"\n", o.out.c_str(),
                    static_cast<long long>(output.frames()), static_cast<int>(output.sampleRate),
                    static_cast<int>(o.program), programName);
        printParams(record);
    }
    // Deactivation and close run whether or not rendering succeeded.
    dispatch(record, opSetActive, 0, 0);
    effect.close();
    return ok ? 0 : 1;
}
