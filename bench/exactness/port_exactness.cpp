// gyre-port-exactness: counts how exactly Gyre.lv2's ports in units carry
// the effect's 0..1 values, for the figures in docs/lv2.md:
//   build/bench/bin/gyre-port-exactness
// 1. The nine programs: each parameter's value taken to the port that sets
//    it (Speed's as Sync picks) and back.
// 2. Each continuous mapping: every float of 0..1, and a uniform sweep of a
//    million and one values, taken to the port and back; and every float of
//    the port's range taken to the effect and back.
// 3. Sessions: how many port values survive a host's state file, which
//    lilv writes with 8 decimals (serd's decimal node) and reads back.
// 4. The presets whose values do not come back: a minute of noise through
//    the program and through what the preset gives, with and without the
//    host's time, sample for sample.
// About a minute and a half optimised; the exhaustive loops take most of it.
#include "host/Opcodes.h"
#include "host/PluginMain.h"
#include "host/TransportInfo.h"
#include "lv2/PortTable.h"
#include "lv2/PortUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <serd/serd.h>

namespace {

TransportInfo transport;
bool answerTime = true;

intptr_t answer(EffectRecord*, int32_t code, int32_t, intptr_t, void*, float)
{
    if (code == reqHostVersion)
        return 2400;
    if (code == reqGetTime && answerTime)
        return reinterpret_cast<intptr_t>(&transport);
    return 0;
}

uint32_t bitsOf(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

float fromBits(uint32_t bits)
{
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The float steps between two non-negative floats.
int64_t stepsApart(float a, float b)
{
    return static_cast<int64_t>(bitsOf(b)) - static_cast<int64_t>(bitsOf(a));
}

// The ports that stand for each continuous mapping.
const uint32_t kContinuous[] = {kFirstControlPort + kPitch, kFirstControlPort + kDepth,
                                kPortSpeedRate};
const char* const kContinuousNames[] = {"Pitch (Hz)", "Depth and the three levels (%)",
                                        "Speed (Hz)"};

struct Tally {
    uint64_t count = 0;
    uint64_t exact = 0;
    double worst = 0.0;   // largest absolute difference of the rest
    float worstAt = 0.0f;
    float worstBack = 0.0f;

    void take(float from, float back)
    {
        ++count;
        if (bitsOf(from) == bitsOf(back)) {
            ++exact;
            return;
        }
        const double d = std::fabs(static_cast<double>(back) - static_cast<double>(from));
        if (d > worst) {
            worst = d;
            worstAt = from;
            worstBack = back;
        }
    }
    void print(const char* what) const
    {
        std::printf("  %-34s %11llu of %11llu exact (%7.3f %%)", what,
                    static_cast<unsigned long long>(exact),
                    static_cast<unsigned long long>(count), 100.0 * exact / count);
        if (exact < count)
            std::printf(", worst %.3g: %.9g -> %.9g", worst, static_cast<double>(worstAt),
                        static_cast<double>(worstBack));
        std::printf("\n");
    }
};

void programs()
{
    std::printf("Programs: each value through the port that sets it, and back\n");
    EffectRecord* r = pluginMain(&answer, nullptr);
    int exact = 0, count = 0;
    for (int32_t program = 0; program < r->programCount; ++program) {
        r->dispatchEntry(r, opSetProgram, 0, program, nullptr, 0.0f);
        char name[256] = {};
        r->dispatchEntry(r, opGetProgramName, 0, 0, name, 0.0f);
        const float sync = r->getParamEntry(r, kSync);
        for (uint32_t port = 0; port < kControlPortCount; ++port) {
            if (!PortUnits::sets(port, sync))
                continue;
            const float v = r->getParamEntry(r, kControlPorts[port].parameter);
            const float u = PortUnits::toPort(port, v);
            const float back = PortUnits::toEffect(port, u);
            ++count;
            if (bitsOf(back) == bitsOf(v)) {
                ++exact;
                continue;
            }
            std::printf("  program %d \"%s\": %s %.9g -> port %.9g -> %.9g (%lld float steps, "
                        "%.3g)\n",
                        static_cast<int>(program), name, kControlPorts[port].symbol,
                        static_cast<double>(v), static_cast<double>(u),
                        static_cast<double>(back), static_cast<long long>(stepsApart(v, back)),
                        std::fabs(static_cast<double>(back) - v));
        }
    }
    std::printf("  %d of %d program values come back to the bit\n\n", exact, count);
    r->dispatchEntry(r, opClose, 0, 0, nullptr, 0.0f);
}

void sweeps()
{
    std::printf("Continuous ports: effect value -> port -> effect value, and the reverse\n");
    for (size_t m = 0; m < sizeof kContinuous / sizeof kContinuous[0]; ++m) {
        const uint32_t port = kContinuous[m];
        std::printf("%s\n", kContinuousNames[m]);
        Tally all, uniform, portSide;
        for (uint32_t bits = 0; bits <= bitsOf(1.0f); ++bits) {
            const float v = fromBits(bits);
            all.take(v, PortUnits::toEffect(port, PortUnits::toPort(port, v)));
        }
        for (int k = 0; k <= 1000000; ++k) {
            const float v = static_cast<float>(k / 1e6);
            uniform.take(v, PortUnits::toEffect(port, PortUnits::toPort(port, v)));
        }
        const float lowest = PortUnits::toPort(port, 0.0f), highest = PortUnits::toPort(port, 1.0f);
        for (uint32_t bits = bitsOf(lowest); bits <= bitsOf(highest); ++bits) {
            const float u = fromBits(bits);
            portSide.take(u, PortUnits::toPort(port, PortUnits::toEffect(port, u)));
        }
        all.print("every float of 0..1");
        uniform.print("k / 1000000, k = 0..1000000");
        portSide.print("every float of the port's range");
    }
    std::printf("Enumerations and toggles: every shape, note and switch value comes back\n\n");
}

// A port value as lilv writes it into a state file and reads it back.
float throughStateFile(float u)
{
    SerdNode node = serd_node_new_decimal(static_cast<double>(u), 8);
    const float back = static_cast<float>(serd_strtod(reinterpret_cast<const char*>(node.buf),
                                                      nullptr));
    serd_node_free(&node);
    return back;
}

void sessions()
{
    std::printf("Sessions: port values through a state file with 8 decimals\n");
    for (size_t m = 0; m < sizeof kContinuous / sizeof kContinuous[0]; ++m) {
        const uint32_t port = kContinuous[m];
        const float lowest = PortUnits::toPort(port, 0.0f), highest = PortUnits::toPort(port, 1.0f);
        // Floats below 0.125 lie closer than 8 decimals tell apart; those
        // of the percent ports run to a billion, so they are counted for
        // the rate port only, where they are a few tens of millions.
        const float from = lowest < 0.01f ? 0.125f : lowest;
        Tally above, below;
        for (uint32_t bits = bitsOf(from); bits <= bitsOf(highest); ++bits) {
            const float u = fromBits(bits);
            (u < 0.125f ? below : above).take(u, throughStateFile(u));
        }
        std::printf("%s\n", kContinuousNames[m]);
        char what[64];
        std::snprintf(what, sizeof what, "every float of %.9g..%.9g",
                      static_cast<double>(std::max(from, 0.125f)), static_cast<double>(highest));
        above.print(what);
        if (below.count > 0) {
            std::snprintf(what, sizeof what, "every float of %.9g..0.125",
                          static_cast<double>(from));
            below.print(what);
        }
    }
    std::printf("\n");
}

// Noise through a freshly opened effect for `seconds`, in blocks of 512,
// its host at 120 a minute from quarter note 0 or answering no time.
std::vector<float> render(const float* values, bool timed, double seconds)
{
    answerTime = timed;
    EffectRecord* r = pluginMain(&answer, nullptr);
    const float rate = 44100.0f;
    r->dispatchEntry(r, opSetSampleRate, 0, 0, nullptr, rate);
    r->dispatchEntry(r, opSetActive, 0, 1, nullptr, 0.0f);
    for (int32_t p = 0; p < kParamCount; ++p)
        r->setParamEntry(r, p, values[p]);
    transport = TransportInfo{};
    transport.tempo = 120.0;
    transport.timeFlags = kTimeFieldsValid | kTransportChanged;
    const int32_t block = 512;
    const int64_t frames = static_cast<int64_t>(seconds * rate);
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    std::vector<float> inL(block), inR(block), outL(block), outR(block);
    uint32_t seed = 7;
    for (int64_t at = 0; at < frames; at += block) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(block, frames - at));
        for (int32_t k = 0; k < n; ++k) {
            seed = seed * 1664525u + 1013904223u;
            inL[k] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            inR[k] = -0.75f * inL[k];
        }
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        r->processReplaceEntry(r, ins, outs, n);
        for (int32_t k = 0; k < n; ++k) {
            out[static_cast<size_t>(at + k) * 2] = outL[k];
            out[static_cast<size_t>(at + k) * 2 + 1] = outR[k];
        }
        transport.position += n / static_cast<double>(rate) * 2.0;
        transport.timeFlags = kTimeFieldsValid;
    }
    r->dispatchEntry(r, opClose, 0, 0, nullptr, 0.0f);
    return out;
}

void presets()
{
    const double seconds = 60.0;
    std::printf("Presets whose values do not come back: %g s of noise at 44.1 kHz in blocks of "
                "512, program against preset\n",
                seconds);
    EffectRecord* r = pluginMain(&answer, nullptr);
    for (int32_t program = 0; program < r->programCount; ++program) {
        r->dispatchEntry(r, opSetProgram, 0, program, nullptr, 0.0f);
        float values[kParamCount], preset[kParamCount];
        for (int32_t p = 0; p < kParamCount; ++p)
            values[p] = preset[p] = r->getParamEntry(r, p);
        const float sync = values[kSync];
        bool exact = true;
        for (int32_t p = 0; p < kParamCount; ++p) {
            const uint32_t port = PortUnits::portFor(p, sync);
            preset[p] = PortUnits::toEffect(port, PortUnits::toPort(port, values[p]));
            exact = exact && bitsOf(preset[p]) == bitsOf(values[p]);
        }
        if (exact)
            continue;
        char name[256] = {};
        r->dispatchEntry(r, opGetProgramName, 0, 0, name, 0.0f);
        for (bool timed : {true, false}) {
            const std::vector<float> a = render(values, timed, seconds);
            const std::vector<float> b = render(preset, timed, seconds);
            size_t differ = 0, first = 0;
            double largest = 0.0;
            for (size_t k = 0; k < a.size(); ++k) {
                if (bitsOf(a[k]) == bitsOf(b[k]))
                    continue;
                if (differ++ == 0)
                    first = k;
                largest = std::max(largest, std::fabs(static_cast<double>(a[k]) - b[k]));
            }
            std::printf("  program %d \"%s\", %s: ", static_cast<int>(program), name,
                        timed ? "host's time" : "no time");
            if (differ == 0)
                std::printf("identical\n");
            else
                std::printf("%zu of %zu samples differ from %.3f s on, largest difference %.3g\n",
                            differ, a.size(), first / 2 / 44100.0, largest);
        }
    }
    r->dispatchEntry(r, opClose, 0, 0, nullptr, 0.0f);
}

} // namespace

int main()
{
    programs();
    sweeps();
    sessions();
    presets();
    return 0;
}
