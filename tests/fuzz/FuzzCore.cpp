// libFuzzer target for the portable core: each input is a script of host
// actions (opcodes, parameter values, audio blocks, transport records,
// sample rates) played against one effect made through pluginMain, with the
// test double as its editor. AddressSanitizer and UBSan do the checking; the
// script only adds the invariants a host can see at once.
//
// Script: a command byte (its value modulo 8 picks the command), then the
// command's arguments, little-endian; a script that runs out reads zeros.
//   0 opcode     i8 opcode (mapped to -10..100), i32 index, i32 value,
//                f32 opt, u8 pointer kind (0 none, 1 text, 2 answer buffer)
//                and for a text: u8 length, that many bytes
//   1 set param  i32 index, f32 value
//   2 render     u16 frames (bit 15: negative), u8 flags (1 add, 2 in
//                place, 4 raw samples from the script, else a ramp)
//   3 transport  u8 answer (odd: null), i32 flags, f64 position, f64 tempo
//   4 rate       f32 sample rate
//   5 activate   u8 value for opSetActive
//   6 program    i32 value for opSetProgram
//   7 typed      i32 index, u8 length and text for opParamFromText
#include "host/Opcodes.h"
#include "host/PluginMain.h"
#include "host/TransportInfo.h"
#include "tests/support/FakeEditor.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class Script {
public:
    Script(const uint8_t* data, size_t size) : data(data), size(size), at(0) {}

    bool done() const { return at >= size; }

    uint8_t byte() { return at < size ? data[at++] : 0; }

    template <typename T>
    T read()
    {
        T value;
        uint8_t raw[sizeof(T)];
        for (uint8_t& b : raw)
            b = byte();
        std::memcpy(&value, raw, sizeof value);
        return value;
    }

    std::vector<char> text()
    {
        size_t length = byte();
        std::vector<char> out;
        for (size_t i = 0; i < length && !done(); ++i)
            out.push_back(static_cast<char>(byte()));
        out.push_back('\0');
        return out;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at;
};

TransportInfo transport;
bool answerNull = false;

intptr_t hostCallback(EffectRecord*, int32_t code, int32_t, intptr_t, void*, float)
{
    if (code == reqHostVersion)
        return 2400;
    if (code == reqGetTime)
        return answerNull ? 0 : reinterpret_cast<intptr_t>(&transport);
    return 0;
}

// The longest text the effect ever writes is 64 characters: a buffer of
// exactly 65 bytes lets AddressSanitizer see a single byte more.
constexpr size_t kTextBuffer = 65;
constexpr int kMaxFrames = 700;

// Opcodes that write a text into the host's buffer; they always get a whole
// one, since a shorter buffer is the host's fault, not ours.
bool writesText(int32_t opcode)
{
    return opcode == opGetProgramName || opcode == opGetParamUnit || opcode == opGetParamText ||
           opcode == opGetParamName || opcode == opGetIndexedProgramName ||
           opcode == opGetVendorText;
}

void dispatchOpcode(EffectRecord* record, Script& script)
{
    int32_t opcode = static_cast<int32_t>(script.byte() % 111) - 10;
    int32_t index = script.read<int32_t>();
    intptr_t value = script.read<int32_t>();
    float opt = script.read<float>();
    uint8_t kind = script.byte() % 3;
    if (opcode == opClose)
        return;   // the script's effect lives to the end

    std::vector<char> text;
    std::unique_ptr<char[]> answer;
    void* slot = nullptr;
    void* ptr = nullptr;
    if (opcode == opEditorRect || opcode == opGetBlob) {
        ptr = kind ? &slot : nullptr;   // these take a pointer to a pointer
    } else if (opcode == opEditorOpen || opcode == opSetBlob) {
        ptr = nullptr;   // a window, or a blob of a size we cannot vouch for
    } else if (kind == 1 && !writesText(opcode)) {
        text = script.text();
        ptr = text.data();
    } else if (kind != 0) {
        answer.reset(new char[kTextBuffer]);
        std::memset(answer.get(), 0, kTextBuffer);
        ptr = answer.get();
    }
    record->dispatchEntry(record, opcode, index, value, ptr, opt);
}

void render(EffectRecord* record, Script& script)
{
    uint16_t rawFrames = script.read<uint16_t>();
    int32_t frames = rawFrames & 0x7fff;
    frames = (rawFrames & 0x8000) ? -frames : frames % (kMaxFrames + 1);
    uint8_t flags = script.byte();
    int32_t length = frames > 0 ? frames : 0;

    // Exactly as long as the block, so a read or write past it is caught.
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c) {
        in[c].resize(length);
        out[c].resize(length);
        for (int32_t k = 0; k < length; ++k) {
            in[c][k] = (flags & 4) ? script.read<float>() : (k % 64) / 32.0f - 1.0f;
            out[c][k] = 0.25f;
        }
    }
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    if (flags & 2) {
        outputs[0] = inputs[0];
        outputs[1] = inputs[1];
    }
    if (flags & 1)
        record->processAddEntry(record, inputs, outputs, frames);
    else
        record->processReplaceEntry(record, inputs, outputs, frames);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Script script(data, size);
    transport = TransportInfo{};
    transport.tempo = 120.0;
    transport.timeFlags = kTimeFieldsValid;
    answerNull = false;

    EffectRecord* record = pluginMain(hostCallback, makeFakeEditor);
    if (!record)
        std::abort();   // our host always answers the version request
    for (int steps = 0; !script.done() && steps < 4096; ++steps) {
        switch (script.byte() % 8) {
        case 0:
            dispatchOpcode(record, script);
            break;
        case 1: {
            int32_t index = script.read<int32_t>();
            float value = script.read<float>();
            record->setParamEntry(record, index, value);
            float back = record->getParamEntry(record, index);
            const float expected = (index >= 0 && index < 10) ? value : 0.0f;
            if (std::memcmp(&back, &expected, sizeof back) != 0)
                std::abort();   // a stored value reads back bit for bit
            break;
        }
        case 2:
            render(record, script);
            break;
        case 3:
            answerNull = script.byte() & 1;
            transport.timeFlags = script.read<int32_t>();
            transport.position = script.read<double>();
            transport.tempo = script.read<double>();
            break;
        case 4:
            record->dispatchEntry(record, opSetSampleRate, 0, 0, nullptr, script.read<float>());
            break;
        case 5:
            record->dispatchEntry(record, opSetActive, 0, script.byte(), nullptr, 0.0f);
            break;
        case 6:
            record->dispatchEntry(record, opSetProgram, 0, script.read<int32_t>(), nullptr, 0.0f);
            break;
        case 7: {
            int32_t index = script.read<int32_t>();
            std::vector<char> text = script.text();
            record->dispatchEntry(record, opParamFromText, index, 0, text.data(), 0.0f);
            break;
        }
        }
    }
    if (record->dispatchEntry(record, opClose, 0, 0, nullptr, 0.0f) != 1)
        std::abort();
    return 0;
}
