/*
 * Plays one fixed session of six named segments against a ScenarioTarget and turns each segment
 * into one text line. The segments vary programs, parameter changes, block sizes, replace and add
 * rendering, and the host transport. Session owns the seeded noise inputs, the transport reported
 * for the next block and the segment's running hash. beginSegment, then block calls, then
 * endSegment must run in that order for each segment. RecordTarget maps the target calls onto a
 * record's entries. It copies each block's transport into the caller's TransportInfo, which the
 * caller's host answers from.
 */
#include "tests/support/EngineScenario.h"

#include "effect/Parameters.h"
#include "host/Opcodes.h"
#include "tests/support/Noise.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

constexpr float kRate = 44100.0f;

// memcpy keeps the exact bit pattern, so -0.0 and 0.0 or differing NaNs hash and print
// differently.
uint32_t bitsOf(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The host of the record entries: programs and parameters through the entries,
// the transport through the reqGetTime answer the caller's host gives.
class RecordTarget : public ScenarioTarget {
public:
    RecordTarget(EffectRecord* record, TransportInfo& hostTransport)
        : record(record), hostTransport(hostTransport)
    {
    }

    void start(float sampleRate, int32_t maxFrames) override
    {
        // The sample rate goes in opt and the block size in value, and the effect is switched on
        // only after both are set.
        dispatch(opSetSampleRate, 0, sampleRate);
        dispatch(opSetBlockSize, maxFrames, 0.0f);
        dispatch(opSetActive, 1, 0.0f);
    }
    void selectProgram(int32_t program) override { dispatch(opSetProgram, program, 0.0f); }
    void setParam(int32_t index, float value) override
    {
        record->setParamEntry(record, index, value);
    }
    void process(float** inputs, float** outputs, int32_t frames, bool add,
                 const TransportInfo& transport) override
    {
        // Copied before the entry runs, so a time request made while processing sees this block's
        // transport.
        hostTransport = transport;
        if (add)
            record->processAddEntry(record, inputs, outputs, frames);
        else
            record->processReplaceEntry(record, inputs, outputs, frames);
    }

private:
    void dispatch(int32_t opcode, intptr_t value, float opt)
    {
        record->dispatchEntry(record, opcode, 0, value, nullptr, opt);
    }

    EffectRecord* record;          // borrowed; the caller's host opened it
    TransportInfo& hostTransport;  // borrowed; what the caller's host answers
};

class Session {
public:
    // Fixed seeds give the same input every run, which keeps the lines comparable with the golden
    // file.
    explicit Session(ScenarioTarget& target) : target(target), left(0x1234u), right(0x9876u) {}

    void beginSegment(const char* segmentName)
    {
        name = segmentName;
        frames = 0;
        // FNV-1a 64-bit offset basis; each segment is hashed on its own.
        hash = 14695981039346656037ull;
        samples.clear();
    }

    // One block: fresh input, previous contents for renderAdd, then the
    // output folded into the segment's summary.
    void block(int32_t count, bool add, float previous = 0.25f)
    {
        std::vector<float> inL(count), inR(count), outL(count), outR(count);
        for (int32_t k = 0; k < count; ++k) {
            inL[k] = left.next();
            inR[k] = right.next();
            // Outputs are prefilled in both modes, left with input times previous and right with
            // its negative. An add that ignored the existing contents would therefore change the
            // hash.
            outL[k] = inL[k] * previous;
            outR[k] = inR[k] * -previous;
        }
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        target.process(ins, outs, count, add, transport);
        for (int32_t k = 0; k < count; ++k) {
            fold(outL[k]);
            fold(outR[k]);
            // frames counts across the segment. With 512-frame blocks, the first block gives
            // frames 0, 97, 194, 291, 388 and 485, and the second gives 582 and 679. That makes
            // eight samples, left channel only.
            if ((frames + k) % 97 == 0 && samples.size() < 8)
                samples.push_back(bitsOf(outL[k]));
        }
        frames += count;
    }

    void endSegment()
    {
        char line[256];
        int n = std::snprintf(line, sizeof line, "%s frames %d hash %016llx samples", name,
                              static_cast<int>(frames), static_cast<unsigned long long>(hash));
        for (uint32_t s : samples)
            n += std::snprintf(line + n, sizeof line - n, " %08x", static_cast<unsigned>(s));
        lines.push_back(line);
    }

    // A host playing at `tempo`: the position moves on by the block's length.
    void advance(int32_t count, double tempo)
    {
        // Position is in beats. At 120 BPM, 64 frames move it by 64/44100*2, about 0.0029.
        transport.position += count / static_cast<double>(kRate) * tempo / 60.0;
    }

    std::vector<std::string> lines;
    ScenarioTarget& target;
    TransportInfo transport{};   // what the host reports for the next block

private:
    void fold(float v)
    {
        uint32_t bits = bitsOf(v);
        // Each byte, low to high, is XORed in and then multiplied by the FNV prime.
        for (int i = 0; i < 4; ++i) {
            hash ^= (bits >> (8 * i)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    }

    Noise left, right;
    const char* name = "";
    int32_t frames = 0;
    uint64_t hash = 0;
    std::vector<uint32_t> samples;
};

} // namespace

std::vector<std::string> playEngineScenario(ScenarioTarget& target)
{
    Session s(target);
    TransportInfo& transport = s.transport;
    transport.tempo = 120.0;
    transport.timeFlags = kTimeFieldsValid;
    target.start(kRate, 4096);

    s.beginSegment("program-0-mono-512");
    target.selectProgram(0);
    for (int i = 0; i < 4; ++i)
        s.block(512, false);
    s.endSegment();

    s.beginSegment("program-switches-add-64");
    const int32_t programs[] = {3, 5, 1};
    for (int32_t program : programs) {
        target.selectProgram(program);
        for (int i = 0; i < 5; ++i)
            s.block(64, true);
    }
    s.endSegment();

    s.beginSegment("program-4-mono-stereo-7");
    target.selectProgram(4);
    for (int i = 0; i < 30; ++i) {
        // Blocks 0 and 20 set stereo to 1, and block 10 sets it to 0.
        if (i % 10 == 0)
            target.setParam(kMonoStereo, i % 20 == 0 ? 1.0f : 0.0f);
        s.block(7, false);
    }
    s.endSegment();

    s.beginSegment("program-7-sync-jumps-64");
    target.selectProgram(7);
    transport.position = 16.0;
    for (int i = 0; i < 40; ++i) {
        // A 3-beat jump back at block 20, a transport-changed flag on block 30 only, and odd
        // blocks rendered with add.
        if (i == 20)
            transport.position -= 3.0;   // the host loops back
        transport.timeFlags = kTimeFieldsValid | (i == 30 ? kTransportChanged : 0);
        s.block(64, i % 2 == 1);
        s.advance(64, transport.tempo);
    }
    s.endSegment();

    s.beginSegment("program-8-sync-blocks-of-1");
    target.selectProgram(8);
    transport.tempo = 93.0;
    transport.timeFlags = kTimeFieldsValid;
    for (int i = 0; i < 200; ++i) {
        if (i == 100)
            target.setParam(kMonoStereo, 0.0f);
        s.block(1, false);
        s.advance(1, transport.tempo);
    }
    s.endSegment();

    s.beginSegment("program-6-sync-4096-replace-add");
    target.selectProgram(6);
    // The changed flag is set on the first block only. The second block adds onto contents
    // prefilled at -0.5 scale.
    transport.position = -2.5;   // a count-in before bar one
    transport.timeFlags = kTimeFieldsValid | kTransportChanged;
    s.block(4096, false);
    s.advance(4096, transport.tempo);
    transport.timeFlags = kTimeFieldsValid;
    s.block(4096, true, -0.5f);
    s.endSegment();

    return s.lines;
}

std::vector<std::string> playEngineScenario(EffectRecord* record, TransportInfo& transport)
{
    RecordTarget target(record, transport);
    return playEngineScenario(target);
}

std::vector<std::string> readGoldenLines(const char* path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Trailing CR is dropped so CRLF files match. Blank and '#' lines are skipped, and an
        // unreadable file yields no lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}
