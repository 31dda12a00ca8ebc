// Scenarios 3 to 6: hostile opcodes, parameter values, stream settings and
// transport records, with the effect's state tracked the way a host sees it.
#include "tests/validate/Harness.h"
#include "tests/validate/Scenarios.h"

#include "host/Opcodes.h"

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

namespace {

// Float NaN and infinity, used both as hostile parameter values and as stream rates.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Values no host should send and some do: everything the float format can
// carry that a normalised parameter is not.
const float kHostileValues[] = {
    kNaN, kInf, -kInf, 1e30f, -1e30f, -5.0f, 5.0f,
    std::nextafter(0.5f, 0.0f), std::nextafter(0.5f, 1.0f), 0.5f,
    0.0f, -0.0f, 1.0f, std::nextafter(1.0f, 2.0f), std::nextafter(0.0f, -1.0f),
    FLT_MAX, -FLT_MAX, FLT_MIN, std::numeric_limits<float>::denorm_min(),
};

// Parameter and program indices around the valid ranges and at the int32_t extremes; parameterFuzz
// pairs these 18 with the 19 hostile values to form one round.
const int32_t kIndices[] = {
    -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 100, 1000,
    std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
};

// Opcodes with behaviour, drawn more often than the plain range gives them.
const int32_t kBehavingOpcodes[] = {
    opOpen, opSetProgram, opGetProgram, opSetProgramName, opGetProgramName, opGetParamUnit,
    opGetParamText, opGetParamName, opGetMeter, opSetSampleRate, opSetBlockSize, opSetActive,
    opEditorRect, opEditorOpen, opEditorClose, opEditorIdle, opIdentify, opGetBlob, opSetBlob,
    opParamFromText, opGetIndexedProgramName, opGetKind, opSetBlockSizeAndRate,
    opGetVendorText, opVendorSpecific, opGetInterfaceVersion, opKeyDown, opKeyUp,
    opSetKnobMode,
};

// Opcodes that write a text into the host's buffer.
bool writesText(int32_t opcode)
{
    // Only these opcodes get a kFill buffer that checkWrittenText inspects afterwards, so the list
    // decides which answers are checked as text.
    switch (opcode) {
    case opGetProgramName:
    case opGetParamUnit:
    case opGetParamText:
    case opGetParamName:
    case opGetIndexedProgramName:
    case opGetVendorText:
        return true;
    default:
        return false;
    }
}

// Opcodes that read a text from the host's buffer.
bool readsText(int32_t opcode) { return opcode == opSetProgramName || opcode == opParamFromText; }

// Selector and value of the wheel message sent through opVendorSpecific.
const int32_t kWheelSelector = fourCharCode("qzMW");
const int32_t kWheelValue = fourCharCode("Whee");

// 60 % from the edge list, otherwise any 32-bit value.
int32_t fuzzIndex(Random& random)
{
    if (random.chance(60))
        return random.pick(kIndices);
    return static_cast<int32_t>(random.next());
}

intptr_t fuzzValue(Random& random)
{
    static const intptr_t kValues[] = {
        -1, 0, 1, 2, 5, 8, 9, 10, 512, 1024, 44100, -44100,
        std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
        std::numeric_limits<intptr_t>::min(), std::numeric_limits<intptr_t>::max(),
    };
    // 60 % from the table of edge values, half the rest a small number from -3 to 12, and the
    // remainder a raw draw cast to intptr_t.
    if (random.chance(60))
        return random.pick(kValues);
    if (random.chance(50))
        return random.between(-3, 12);
    return static_cast<intptr_t>(random.next());
}

// 40 % a typical option value, 30 % a hostile float, 30 % a signed unit scaled to 100000.
float fuzzOpt(Random& random)
{
    static const float kOpts[] = {0.0f, 1.0f, -1.0f, 0.5f, 44100.0f, 48000.0f, 3.7f, -3.7f};
    if (random.chance(40))
        return random.pick(kOpts);
    if (random.chance(50))
        return random.pick(kHostileValues);
    return random.signedUnit() * 100000.0f;
}

// A text a host might type or paste; always terminated within the buffer.
std::string fuzzText(Random& random)
{
    static const char* const kTexts[] = {
        "", "50", "150", "-3", "abc", "0.7", "1e30", "-1e30", "75.5%", "Init", "  12",
        "0,5", "2500Hz", "1/4 T", "nan", "-0",
    };
    // One in six is a run of 60 to 1000 'x', one in six 40 to 400 nines, which strtof reads as a
    // number too large for a float; the other four in six come from the table.
    switch (random.below(6)) {
    case 0:
        return std::string(random.between(60, 1000), 'x');
    case 1:
        return std::string(random.between(40, 400), '9');
    default:
        return random.pick(kTexts);
    }
}

// The effect's own reading of a typed value, as the host sees its result.
void expectTypedValue(EffectState& state, int32_t index, const std::string& text)
{
    // Out-of-range indices change nothing in the expected state.
    if (index < 0 || index >= kParams)
        return;
    // A text that is no number, or NaN, reads as 0; a number too large for
    // a float as an infinity, which the limits then catch.
    float number = std::strtof(text.c_str(), nullptr);
    if (std::isnan(number))
        number = 0.0f;
    // The change goes to the current program's copy of the parameter.
    float& v = state.values[state.program][index];
    switch (index) {
    case 3:   // Sync
    case 8:   // Enable Speed
    case 9:   // Mono/Stereo
        // Switches: above 0.5 is on, so "0.7" sets 1 and "-0" sets 0.
        v = number > 0.5f ? 1.0f : 0.0f;
        break;
    case 2:   // a typed wave shape is not taken over
        break;
    default: {
        // Other parameters take percentages clamped to 0..1: "75.5%" reads 75.5 and gives 0.755,
        // "150" clamps to 1, "1e30" gives 1e28 and clamps to 1, and "abc" gives 0.
        float scaled = number * 0.01f;
        v = scaled < 0.0f ? 0.0f : (scaled > 1.0f ? 1.0f : scaled);
        break;
    }
    }
}

// kFill marks bytes never written, kScratch is the size of every scratch buffer, and kLongestText
// is the longest text the checks allow.
constexpr char kFill = static_cast<char>(0xCC);
constexpr size_t kScratch = 1024;
constexpr size_t kLongestText = 64;

// A text written into a buffer filled with kFill: nothing at all, or at most
// 64 characters and a terminator with not a byte touched beyond it.
std::string checkWrittenText(const std::vector<char>& buffer)
{
    // end is the first zero byte, or the buffer size when there is none.
    size_t end = 0;
    while (end < buffer.size() && buffer[end] != '\0')
        ++end;
    // A missing terminator is accepted only when nothing was written at all, every byte still
    // kFill.
    if (end == buffer.size()) {
        for (char c : buffer)
            if (c != kFill)
                return "text written without a terminator";
        return std::string();
    }
    if (end > kLongestText)
        return "text of " + std::to_string(end) + " characters";
    // The terminator sits at end, so the search for stray bytes starts after it.
    for (size_t i = end + 1; i < buffer.size(); ++i)
        if (buffer[i] != kFill)
            return "byte " + std::to_string(i) + " written beyond the text's terminator";
    return std::string();
}

std::string opcodeText(int32_t opcode, int32_t index, intptr_t value, float opt)
{
    char text[160];
    std::snprintf(text, sizeof text, "opcode %d (index %d, value %lld, opt %s)",
                  static_cast<int>(opcode), static_cast<int>(index),
                  static_cast<long long>(value), floatText(opt).c_str());
    return text;
}

// Fixed answers a host may rely on, whatever the other arguments are.
bool fixedAnswer(int32_t opcode, intptr_t& answer)
{
    // Each opcode listed here is checked against this answer after every dispatch, whatever index,
    // value, pointer and option were sent.
    switch (opcode) {
    case opGetMeter: answer = 0; return true;
    case opIdentify: answer = fourCharCode("NvEf"); return true;
    case opGetBlob: answer = 0; return true;
    case opSetBlob: answer = 0; return true;
    case 26: answer = 1; return true;
    case 28: answer = 1; return true;
    case opGetKind: answer = 1; return true;
    case opSetBlockSizeAndRate: answer = 1; return true;
    case opGetVendorText: answer = 1; return true;
    case 57: answer = 1; return true;
    case opGetInterfaceVersion: answer = 2200; return true;
    case 63: answer = -1; return true;
    default:
        // Any opcode below zero or above opLastExtended must answer 0.
        if (opcode < 0 || opcode > opLastExtended) {
            answer = 0;
            return true;
        }
        return false;
    }
}

// The effect's rectangle is read through this field order, so the expected 308 × 214 shows as
// bottom 214 and right 308.
struct HostRect {   // the editor rectangle as a host reads it
    int16_t top, left, bottom, right;
};

// One audio block of random shape on the calling thread. Answers false when
// a finite input gave a non-finite output.
bool renderRandomBlock(hostkit::Effect& effect, StereoBuffer& buffer, Random& random,
                       int maxFrames)
{
    // One block in ten has 0 or 1 frames, reaching the smallest sizes far more often than a
    // uniform draw would.
    int frames = random.chance(10) ? random.between(0, 1) : random.between(0, maxFrames);
    // 20 % of blocks share their input and output buffers.
    buffer.setInPlace(random.chance(20));
    buffer.fillInput(random, frames);
    bool add = random.chance(50);
    // Adding mixes into existing output, so the output is filled first; replacing overwrites it.
    if (add)
        buffer.fillOutput(random, frames);
    effect.process(buffer.inputs, buffer.outputs, frames, add ? hostkit::Effect::Mode::Add : hostkit::Effect::Mode::Replace);
    return buffer.outputFinite(frames);
}

// Polls until `counter` passes `target` or five seconds are over.
bool waitPast(const std::atomic<int>& counter, int target)
{
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // counter must rise above target, not just reach it, so waitPast(blocks, blocks.load()) waits
    // for one more block.
    while (counter.load() <= target) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

// Sends random opcodes with hostile arguments to one effect, tracking in expected how its program,
// names and values should change, and checks fixed answers and every buffer handed over.
// Afterwards the exchange record, the vendor text and the state must be unchanged or as tracked,
// and output must match a fresh effect given that state.
void opcodeFuzz(ScenarioRun& run)
{
    Random random(run.seed);
    hostkit::Effect effect(run.host);
    if (!effect.ok()) {
        run.fail("main answered null");
        return;
    }
    // expected starts from what the effect reports and is updated only where an opcode's outcome
    // is known.
    EffectState expected = readState(effect);
    EffectRecord recordBefore;
    // A byte copy of the exchange record, compared once the fuzz is over.
    std::memcpy(&recordBefore, effect.record(), sizeof recordBefore);

    // Parent window for opEditorOpen, destroyed at the end after the editor is closed.
    HWND window = hostkit::Screen::makeWindow(40, 40, 420, 320);
    bool editorOpen = false;
    int editorOpens = 0;
    std::vector<char> scratch(kScratch);
    // Receives the pointer that opEditorRect and opGetBlob store.
    void* slot = nullptr;
    StereoBuffer audio;
    TransportInfo transport{};
    // Time requests made while rendering are answered with this transport.
    answerTimeWith(&transport);

    const int operations = run.count(2000, 10000, 50000);
    int sent = 0;
    for (int n = 0; n < operations; ++n) {
        // A quarter of the steps render a block of up to 1024 frames before the opcode.
        if (random.chance(25)) {
            if (!renderRandomBlock(effect, audio, random, 1024))
                run.fail("non-finite output after " + std::to_string(sent) + " opcodes");
            advanceTransport(transport, 256, 44100.0);
            // Flags are or-ed in and never cleared here, so once a change is flagged it stays
            // flagged for the rest of the run.
            transport.timeFlags |= random.chance(5) ? kTransportChanged : 0;
        }

        // Half the draws favour opcodes with behaviour; the other half are any number from -10 to
        // 100.
        int32_t opcode = random.chance(50) ? random.pick(kBehavingOpcodes)
                                           : random.between(-10, 100);
        if (opcode == opClose)
            continue;   // ends the effect; the other scenarios close plenty
        int32_t index = fuzzIndex(random);
        intptr_t value = fuzzValue(random);
        float opt = fuzzOpt(random);
        void* ptr = nullptr;
        // Use tells the checks after dispatch what to inspect: Slot the stored pointer, Output the
        // written text, Zeroed that the buffer stayed all zero; Text and None get no buffer check.
        enum class Use { None, Zeroed, Text, Output, Slot } use = Use::None;
        std::string text;

        if (opcode == opEditorRect || opcode == opGetBlob) {
            // These store through a pointer to a pointer and get nothing else.
            if (random.chance(85)) {
                // Cleared before each call, so a pointer stored by this call is told apart from an
                // earlier one.
                slot = nullptr;
                ptr = &slot;
                use = Use::Slot;
            }
        } else if (opcode == opEditorOpen) {
            // A real window or nothing: anything else is not a window.
            if (!editorOpen && window && random.chance(60))
                ptr = window;
        } else if (opcode == opSetBlob) {
            if (random.chance(85)) {
                std::fill(scratch.begin(), scratch.end(), 0);
                ptr = scratch.data();
                use = Use::Zeroed;
                // A blob length from 0 to the scratch size, so reading it stays inside the buffer.
                value = random.between(0, static_cast<int32_t>(kScratch));
            }
        } else if (readsText(opcode)) {
            if (random.chance(85)) {
                text = fuzzText(random);
                std::fill(scratch.begin(), scratch.end(), 0);
                // The scratch was zeroed first and the longest text is 1000 characters, so a
                // terminator always follows within its 1024 bytes.
                std::memcpy(scratch.data(), text.data(), text.size());
                ptr = scratch.data();
                use = Use::Text;
            }
        } else if (writesText(opcode)) {
            if (random.chance(85)) {
                // Prefilled with kFill so checkWrittenText can tell written bytes from untouched
                // ones.
                std::fill(scratch.begin(), scratch.end(), kFill);
                ptr = scratch.data();
                use = Use::Output;
            }
        } else {
            if (opcode == opVendorSpecific && random.chance(50)) {
                // Half the vendor-specific calls carry the wheel selector; of those, 80 % the
                // wheel value and the rest one past it.
                index = kWheelSelector;
                value = random.chance(80) ? kWheelValue : kWheelValue + 1;
            }
            // Any other opcode gets a zeroed buffer half the time and must leave it zeroed.
            if (random.chance(50)) {
                std::fill(scratch.begin(), scratch.end(), 0);
                ptr = scratch.data();
                use = Use::Zeroed;
            }
        }

        intptr_t answer = effect.dispatch(opcode, index, value, ptr, opt);
        ++sent;
        const std::string what = opcodeText(opcode, index, value, opt);

        intptr_t fixed = 0;
        // The fixed answer is checked for every opcode before any per-opcode bookkeeping.
        if (fixedAnswer(opcode, fixed) && answer != fixed)
            run.fail(what + " answered " + std::to_string(answer) + ", expected " +
                     std::to_string(fixed));

        switch (opcode) {
        case opSetProgram:
            // Only an in-range program number switches the program that expected values and names
            // belong to.
            if (value >= 0 && value < kPrograms)
                expected.program = static_cast<int32_t>(value);
            break;
        case opSetProgramName:
            // A set name is expected cut to 64 characters, the longest text the checks allow.
            if (ptr)
                expected.names[expected.program] = text.substr(0, kLongestText);
            break;
        case opParamFromText:
            // Typing a value must answer 1 for a parameter index and 0 otherwise, with or without
            // a text.
            if (answer != ((index >= 0 && index < kParams) ? 1 : 0))
                run.fail(what + " answered " + std::to_string(answer));
            if (ptr)
                expectTypedValue(expected, index, text);
            break;
        case opGetIndexedProgramName:
            if (ptr && index >= 0 && index < kPrograms) {
                // Programs still named Init read back with their one-based number: program 0 gives
                // "Init 1".
                std::string name = expected.names[index];
                if (name == "Init")
                    name += " " + std::to_string(index + 1);
                // strnlen keeps the read inside the scratch even when no terminator was written.
                std::string written(scratch.data(), strnlen(scratch.data(), scratch.size()));
                if (answer != 1 || name != written)
                    run.fail(what + " gave \"" + written.substr(0, 80) + "\", expected \"" +
                             name + "\"");
            }
            break;
        case opEditorRect:
            if (ptr) {
                // slot now holds the effect's pointer to its rectangle; a null slot or any other
                // size fails.
                const HostRect* rect = static_cast<const HostRect*>(slot);
                if (answer != 1 || !rect || rect->top != 0 || rect->left != 0 ||
                    rect->bottom != 214 || rect->right != 308)
                    run.fail(what + " gave no 308 x 214 rectangle");
            }
            break;
        case opGetBlob:
            // Any pointer stored by opGetBlob fails, since the effect is expected to keep no blob.
            if (ptr && slot)
                run.fail(what + " stored a data pointer but keeps no state");
            break;
        case opEditorOpen:
            // An open counts only when a window was passed; without one the editor is taken as
            // still closed.
            if (ptr) {
                editorOpen = true;
                ++editorOpens;
            }
            // Pumping lets the editor window's messages run after each open, close and idle.
            hostkit::Screen::pump();
            break;
        case opEditorClose:
            editorOpen = false;
            hostkit::Screen::pump();
            break;
        case opEditorIdle:
            hostkit::Screen::pump();
            break;
        case opVendorSpecific:
            // The wheel turns whatever control the editor's frame picks:
            // take over what it changed, which must still be a normal value.
            if (index == kWheelSelector && editorOpen) {
                // With the editor open the wheel may move any control, so each parameter must lie
                // in 0..1, a NaN failing through the negated test, and is then taken into
                // expected.
                for (int i = 0; i < kParams; ++i) {
                    float v = effect.parameter(i);
                    if (!(v >= 0.0f && v <= 1.0f))
                        run.fail(what + " left parameter " + std::to_string(i) + " at " +
                                 floatText(v));
                    expected.values[expected.program][i] = v;
                }
            } else if (index == kWheelSelector && value == kWheelValue && answer != 0) {
                run.fail(what + " answered " + std::to_string(answer) + " with no editor open");
            }
            break;
        default:
            break;
        }

        // Buffer checks come last, after the slot and state checks above.
        if (use == Use::Output) {
            std::string fault = checkWrittenText(scratch);
            if (!fault.empty())
                run.fail(what + ": " + fault);
        } else if (use == Use::Zeroed) {
            // A single non-zero byte anywhere in a zeroed buffer fails the call.
            for (size_t i = 0; i < scratch.size(); ++i) {
                if (scratch[i] != 0) {
                    run.fail(what + " wrote into a buffer it was only given");
                    break;
                }
            }
        }
    }
    // The editor is closed before its parent window is destroyed.
    if (editorOpen)
        effect.dispatch(opEditorClose);
    hostkit::Screen::destroyWindow(window);
    // Stops answering time requests with the local transport before it goes out of scope.
    answerTimeWith(nullptr);

    // Still the same effect: the record, the fixed answers and the state.
    if (std::memcmp(&recordBefore, effect.record(), sizeof recordBefore) != 0)
        run.fail("the exchange record changed");
    char vendor[kScratch] = {};
    // The vendor text must still answer 1 and read back as the expected name.
    if (effect.dispatch(opGetVendorText, 0, 0, vendor) != 1 || std::strcmp(vendor, "Kestrova") != 0)
        run.fail("the vendor text is gone");
    // compareState gives an empty text when the two states agree.
    std::string fault = compareState(expected, readState(effect));
    if (!fault.empty())
        run.fail("after the fuzz: " + fault);

    // A new effect brought to the expected state must render the same output as the fuzzed one.
    hostkit::Effect fresh(run.host);
    writeState(fresh, expected);
    fault = compareOutputs(effect, fresh, random, 32);
    if (!fault.empty())
        run.fail("output differs from a fresh effect in the same state: " + fault);

    run.summary = std::to_string(sent) + " opcodes, " + std::to_string(editorOpens) +
                  " editor opens";
}

// Sets every index to every hostile value, then random pairs, while a second thread keeps
// rendering; each value must read back bit for bit and the text opcodes must stay inside their
// buffers. Valid values set afterwards must make the effect render like a fresh one.
void parameterFuzz(ScenarioRun& run)
{
    Random random(run.seed);
    hostkit::Effect effect(run.host);
    hostkit::Effect fresh(run.host);
    if (!effect.ok() || !fresh.ok()) {
        run.fail("main answered null");
        return;
    }

    std::atomic<bool> stop(false);
    std::atomic<int> blocks(0);
    const uint64_t audioSeed = random.next();
    // The audio thread draws block sizes from its own generator seeded from the main one, so the
    // sequence of blocks it renders does not depend on the main thread's draws.
    std::thread audio([&effect, &stop, &blocks, audioSeed] {
        Random r(audioSeed);
        StereoBuffer buffer;
        TransportInfo transport{};
        // This thread's time requests get its own transport, advanced by each block's frames.
        answerTimeWith(&transport);
        while (!stop.load()) {
            int frames = r.between(1, 512);
            buffer.fillInput(r, frames);
            effect.process(buffer.inputs, buffer.outputs, frames,
                           r.chance(50) ? hostkit::Effect::Mode::Add : hostkit::Effect::Mode::Replace);
            advanceTransport(transport, frames, 44100.0);
            // waitPast watches this count to see the thread still rendering.
            ++blocks;
        }
        answerTimeWith(nullptr);
    });

    std::vector<char> scratch(kScratch);
    const int rounds = run.count(1, 5, 20);
    // One pass of every index with every value: 18 × 19 = 342 changes.
    const int perRound = static_cast<int>((sizeof kIndices / sizeof kIndices[0]) *
                                          (sizeof kHostileValues / sizeof kHostileValues[0]));
    int changes = 0;
    bool stalled = false;
    for (int round = 0; round < rounds && !stalled; ++round) {
        // Each round runs twice perRound: the first half systematic, the second random.
        for (int n = 0; n < perRound * 2 && !stalled; ++n) {
            // The first half of a round visits every index with every value,
            // the second half draws both.
            int32_t index;
            float value;
            if (n < perRound) {
                // Starts 7 further on each round; i picks an index by remainder and a value by
                // quotient, so i = 25 sets kIndices[7] = 5 to kInf.
                int i = (n + round * 7) % perRound;
                index = kIndices[i % (sizeof kIndices / sizeof kIndices[0])];
                value = kHostileValues[i / (sizeof kIndices / sizeof kIndices[0])];
            } else {
                index = random.pick(kIndices);
                value = random.chance(70) ? random.pick(kHostileValues) : random.signedUnit() * 3;
            }
            effect.setParameter(index, value);
            ++changes;
            float back = effect.parameter(index);
            bool inRange = index >= 0 && index < kParams;
            // An index in range must read back the exact bits set, NaN and -0 included; any other
            // must read 0.
            if (!sameBits(back, inRange ? value : 0.0f))
                run.fail("parameter " + std::to_string(index) + " set to " + floatText(value) +
                         " reads back " + floatText(back));

            static const int32_t kTextOpcodes[] = {opGetParamUnit, opGetParamText,
                                                   opGetParamName};
            int32_t opcode = random.pick(kTextOpcodes);
            std::fill(scratch.begin(), scratch.end(), kFill);
            // A random index, not necessarily the one just set, for one of the three text opcodes.
            effect.dispatch(opcode, random.pick(kIndices), 0, scratch.data());
            std::string fault = checkWrittenText(scratch);
            if (!fault.empty())
                run.fail(opcodeText(opcode, index, 0, 0.0f) + " after " + floatText(value) +
                         ": " + fault);

            // Every 64 changes the thread must finish one more block within five seconds, or the
            // loop stops.
            if (changes % 64 == 0 && !waitPast(blocks, blocks.load())) {
                run.fail("the audio thread stopped rendering");
                stalled = true;
            }
        }
    }
    // The thread is joined before the effects are brought back to valid values, so no block runs
    // during the comparison.
    stop.store(true);
    audio.join();

    // Back to sense: valid values and a restart make it a fresh effect again.
    for (int i = 0; i < kParams; ++i) {
        float v = random.unit();
        // The switch parameters get 0 or 1, as expectTypedValue does for its switches.
        if (i == kSyncParam || i == 8 || i == 9)
            v = random.chance(50) ? 1.0f : 0.0f;
        effect.setParameter(i, v);
        fresh.setParameter(i, v);
    }
    // Both effects had the same valid values set last, so their outputs must agree.
    std::string fault = compareOutputs(effect, fresh, random, 64);
    if (!fault.empty())
        run.fail("after valid values and a restart: " + fault);

    run.summary = std::to_string(changes) + " hostile values during " +
                  std::to_string(blocks.load()) + " audio blocks";
}

// Interleaves sample rate, block size, activation, program and parameter changes with blocks of
// odd sizes: a block of zero or negative frames must leave the output untouched, and any other
// must give finite output.
void streamChanges(ScenarioRun& run)
{
    Random random(run.seed);
    hostkit::Effect effect(run.host);
    if (!effect.ok()) {
        run.fail("main answered null");
        return;
    }
    // Rates include zero, negatives, NaN, the infinities and a tiny 1e-30 besides the usual ones.
    static const float kRates[] = {0.0f, -44100.0f, -1.0f, 1.0f, 8000.0f, 11025.0f, 22050.0f,
                                   44100.0f, 48000.0f, 96000.0f, 192000.0f, 768000.0f,
                                   kNaN, kInf, -kInf, 1e-30f, 3.0f};
    static const int32_t kFrames[] = {0, 1, 2, 3, 7, 31, 63, 64, 127, 255, 256, 511, 1023,
                                      1024, 4095, 4096, -1, std::numeric_limits<int32_t>::min()};
    static const intptr_t kBlockSizes[] = {0, -1, 1, 64, 256, 1024, 4096, 1 << 20,
                                           std::numeric_limits<int32_t>::min()};

    StereoBuffer buffer;
    TransportInfo transport{};
    answerTimeWith(&transport);
    float rate = 44100.0f;
    const int steps = run.count(500, 2000, 8000);
    int rendered = 0, rateChanges = 0;
    for (int n = 0; n < steps; ++n) {
        // Six of eight draws change a setting, one in eight each; the remaining two render, so a
        // quarter of the steps render.
        switch (random.below(8)) {
        case 0:
            rate = random.pick(kRates);
            effect.dispatch(opSetSampleRate, 0, 0, nullptr, rate);
            ++rateChanges;
            break;
        case 1:
            rate = random.pick(kRates);
            effect.dispatch(opSetBlockSizeAndRate, 0, random.pick(kBlockSizes), nullptr, rate);
            ++rateChanges;
            break;
        case 2:
            effect.dispatch(opSetBlockSize, 0, random.pick(kBlockSizes));
            break;
        case 3:
            effect.dispatch(opSetActive, 0, random.chance(50) ? 0 : 1);
            break;
        case 4:
            effect.dispatch(opSetProgram, 0, random.between(0, kPrograms - 1));
            break;
        case 5:
            effect.setParameter(random.between(0, kParams - 1), random.unit());
            break;
        default: {
            // 60 % from the edge list, which includes 0, -1 and the int32_t minimum; otherwise any
            // count up to the buffer's capacity.
            int32_t frames = random.chance(60) ? random.pick(kFrames)
                                               : random.between(0, StereoBuffer::kCapacity);
            buffer.setInPlace(random.chance(25));
            // A block with no positive count still fills the whole capacity, which the check after
            // processing compares.
            int filled = frames > 0 ? frames : StereoBuffer::kCapacity;
            buffer.fillInput(random, filled);
            bool add = random.chance(50);
            // For non-positive counts the output is filled even when replacing, and a copy is kept
            // to show nothing was written.
            if (add || frames <= 0)
                buffer.fillOutput(random, filled);
            std::vector<float> before[2];
            if (frames <= 0)
                for (int c = 0; c < 2; ++c)
                    before[c].assign(buffer.outputs[c], buffer.outputs[c] + filled);
            effect.process(buffer.inputs, buffer.outputs, frames,
                           add ? hostkit::Effect::Mode::Add : hostkit::Effect::Mode::Replace);
            ++rendered;
            // With -1 frames, for example, all kCapacity samples of both channels must match the
            // copy byte for byte.
            if (frames <= 0) {
                for (int c = 0; c < 2; ++c)
                    if (std::memcmp(before[c].data(), buffer.outputs[c], filled * sizeof(float)))
                        run.fail("a block of " + std::to_string(frames) + " frames wrote samples");
            } else if (!buffer.outputFinite(frames)) {
                run.fail("non-finite output at rate " + floatText(rate) + ", " +
                         std::to_string(frames) + " frames, " + (add ? "adding" : "replacing"));
            }
            // The transport moves only by frames actually rendered, always at 44100 whatever rate
            // was set.
            advanceTransport(transport, frames > 0 ? frames : 0, 44100.0);
            break;
        }
        }
    }
    answerTimeWith(nullptr);
    run.summary = std::to_string(rendered) + " blocks, " + std::to_string(rateChanges) +
                  " rate changes";
}

// Renders blocks with Sync toggled, odd positions and tempos, assorted flags and null time
// answers; each block must send exactly one time request with Sync on and none with it off, and
// give finite output.
void transportFuzz(ScenarioRun& run)
{
    Random random(run.seed);
    hostkit::Effect effect(run.host);
    if (!effect.ok()) {
        run.fail("main answered null");
        return;
    }
    const double kDoubleNaN = std::numeric_limits<double>::quiet_NaN();
    const double kDoubleInf = std::numeric_limits<double>::infinity();
    // -1 sets every flag bit at once.
    static const int32_t kFlagSets[] = {0, kTransportChanged, 512, 1024, 513, 1025,
                                        kTimeFieldsValid, kTimeFieldsValid | kTransportChanged,
                                        -1};
    const double kOddPositions[] = {kDoubleNaN, kDoubleInf, -kDoubleInf, -1e300, 1e300, -0.0,
                                    -3.75, -1e-300, 4.9e-324, 1e15, -1e15, 0.0};
    const double kOddTempos[] = {0.0, -120.0, kDoubleNaN, kDoubleInf, -kDoubleInf, 1e300,
                                 -1e300, 1e-300, 1e38, 3.5e38, 999.0, 0.001};
    static const float kRates[] = {8000.0f, 44100.0f, 48000.0f, 192000.0f};

    StereoBuffer buffer;
    TransportInfo transport{};
    double position = 0.0;
    bool sync = true;
    // Starts with Sync on, in step with the tracked sync.
    effect.setParameter(kSyncParam, 1.0f);
    const int blocks = run.count(500, 2000, 8000);
    int nullAnswers = 0;
    for (int n = 0; n < blocks; ++n) {
        if (random.chance(5)) {
            sync = !sync;
            effect.setParameter(kSyncParam, sync ? 1.0f : 0.0f);
        }
        if (random.chance(10)) {
            // Any parameter but Sync, which this scenario keeps track of.
            static const int32_t kOthers[] = {0, 1, 2, 4, 4, 4, 5, 6, 7, 8, 9};
            effect.setParameter(random.pick(kOthers), random.unit());
        }
        if (random.chance(3))
            effect.dispatch(opSetSampleRate, 0, 0, nullptr, random.pick(kRates));
        if (random.chance(2))
            effect.dispatch(opSetActive, 0, 1);

        int frames = random.between(0, 1024);
        // The position advances by two per 44100 frames: 1024 frames add about 0.046.
        position += frames / 44100.0 * 2.0;
        // 60 % of blocks carry kTimeFieldsValid alone, the rest a set from kFlagSets, with a 10 %
        // chance of the change flag on top.
        transport.timeFlags = random.chance(60) ? kTimeFieldsValid : random.pick(kFlagSets);
        if (random.chance(10))
            transport.timeFlags |= kTransportChanged;
        transport.position = position;
        transport.tempo = 120.0;
        // The jump back comes after this block's position is stored, so it shows from the next
        // block.
        if (random.chance(10))
            position -= random.unit() * 16.0;   // the host jumps back
        // An odd position or tempo replaces only this block's value; the running position carries
        // on.
        if (random.chance(15))
            transport.position = random.pick(kOddPositions);
        if (random.chance(15))
            transport.tempo = random.pick(kOddTempos);
        bool answerNull = random.chance(15);
        nullAnswers += answerNull;
        // 15 % of blocks get a null answer to their time request.
        answerTimeWith(answerNull ? nullptr : &transport);

        // The requests this thread makes during process are counted by difference.
        int requestsBefore = timeRequestsOnThisThread();
        buffer.fillInput(random, frames);
        bool add = random.chance(50);
        if (add)
            buffer.fillOutput(random, frames);
        effect.process(buffer.inputs, buffer.outputs, frames, add ? hostkit::Effect::Mode::Add : hostkit::Effect::Mode::Replace);
        int requests = timeRequestsOnThisThread() - requestsBefore;
        if (requests != (sync ? 1 : 0))
            run.fail("a block with Sync " + std::string(sync ? "on" : "off") + " sent " +
                     std::to_string(requests) + " time requests");
        if (!buffer.outputFinite(frames)) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "non-finite output: flags %d, position %g, tempo %g, %s answer",
                          static_cast<int>(transport.timeFlags), transport.position,
                          transport.tempo, answerNull ? "null" : "a");
            run.fail(text);
        }
    }
    answerTimeWith(nullptr);
    run.summary = std::to_string(blocks) + " blocks, " + std::to_string(nullAnswers) +
                  " answered with null";
}
