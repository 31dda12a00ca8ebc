/*
 * Holds the validator's shared helpers: a per-thread answer to the host's time request, stereo
 * scratch buffers, reading, writing and comparing an effect's program state, and a bit-for-bit
 * output comparison of two effects. compareOutputs ties the time answer to rendering. It points
 * the calling thread's answer at a local transport, advances that transport after each block, and
 * clears it before returning. Effects see that transport only if answerTimePerThread was installed
 * on their host. readState and writeState each visit every program and end by reselecting the
 * saved current program.
 */
#include "tests/validate/Harness.h"

#include "host/Opcodes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <psapi.h>

namespace {

// Thread-local, so each rendering thread sees only its own transport and count. The pointer stays
// null until answerTimeWith runs on that thread.
thread_local TransportInfo* timeAnswer = nullptr;
thread_local int timeRequests = 0;

} // namespace

void answerTimePerThread(hostkit::Plugin& host)
{
    // Returns false for any other request code. For reqGetTime it answers with this thread's
    // record pointer, which may be null.
    host.hook = [](const hostkit::Request& call, intptr_t& answer) {
        if (call.code != reqGetTime)
            return false;
        ++timeRequests;
        answer = reinterpret_cast<intptr_t>(timeAnswer);
        return true;
    };
}

void answerTimeWith(TransportInfo* info) { timeAnswer = info; }

int timeRequestsOnThisThread() { return timeRequests; }

size_t privateBytes()
{
    // cb is set to the extended struct's size so that PrivateUsage is filled. A failed query
    // yields 0.
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(),
                                 reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                 sizeof counters))
        return 0;
    // Wine leaves PrivateUsage at 0; PagefileUsage is the same commit charge.
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

StereoBuffer::StereoBuffer()
{
    for (int c = 0; c < 2; ++c) {
        in[c].assign(kCapacity, 0.0f);
        out[c].assign(kCapacity, 0.0f);
    }
    // Starts with separate output vectors; the pointer arrays are unset until this call.
    setInPlace(false);
}

void StereoBuffer::fillInput(Random& random, int frames)
{
    // frames is clamped to kCapacity, so asking for 5000 fills only 4096 frames.
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < frames && k < kCapacity; ++k)
            inputs[c][k] = random.signedUnit();
}

void StereoBuffer::fillOutput(Random& random, int frames)
{
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < frames && k < kCapacity; ++k)
            outputs[c][k] = random.signedUnit();
}

void StereoBuffer::setInPlace(bool on)
{
    for (int c = 0; c < 2; ++c) {
        inputs[c] = in[c].data();
        // In place, outputs alias the input vectors, so fillOutput overwrites the input and
        // rendering writes over it.
        outputs[c] = on ? in[c].data() : out[c].data();
    }
}

bool StereoBuffer::outputFinite(int frames) const
{
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < frames && k < kCapacity; ++k)
            if (!std::isfinite(outputs[c][k]))
                return false;
    return true;
}

EffectState readState(hostkit::Effect& effect)
{
    EffectState state;
    // Saved first because the loop below selects every program in turn.
    state.program = static_cast<int32_t>(effect.dispatch(opGetProgram));
    for (int p = 0; p < kPrograms; ++p) {
        effect.dispatch(opSetProgram, 0, p);
        for (int i = 0; i < kParams; ++i)
            state.values[p][i] = effect.parameter(i);
        // Zeroed so a plug-in that writes no name yields an empty string.
        char name[1024] = {};
        effect.dispatch(opGetProgramName, 0, 0, name);
        state.names[p] = name;
    }
    effect.dispatch(opSetProgram, 0, state.program);
    return state;
}

void writeState(hostkit::Effect& effect, const EffectState& state)
{
    for (int p = 0; p < kPrograms; ++p) {
        effect.dispatch(opSetProgram, 0, p);
        for (int i = 0; i < kParams; ++i)
            effect.setParameter(i, state.values[p][i]);
        // Copied because the dispatch takes a mutable char pointer.
        std::string name = state.names[p];
        effect.dispatch(opSetProgramName, 0, 0, &name[0]);
    }
    effect.dispatch(opSetProgram, 0, state.program);
}

std::string compareState(const EffectState& expected, const EffectState& actual)
{
    char text[256];
    // Checks the program, then each program's name, then its values, so the message names the
    // earliest mismatch.
    if (expected.program != actual.program) {
        std::snprintf(text, sizeof text, "current program %d, expected %d",
                      static_cast<int>(actual.program), static_cast<int>(expected.program));
        return text;
    }
    for (int p = 0; p < kPrograms; ++p) {
        if (expected.names[p] != actual.names[p])
            return "program " + std::to_string(p) + " is named \"" + actual.names[p] +
                   "\", expected \"" + expected.names[p] + "\"";
        for (int i = 0; i < kParams; ++i) {
            // Bitwise, so 0.0 and -0.0 differ while identical NaNs match.
            if (!sameBits(expected.values[p][i], actual.values[p][i]))
                return "program " + std::to_string(p) + " parameter " + std::to_string(i) +
                       " is " + floatText(actual.values[p][i]) + ", expected " +
                       floatText(expected.values[p][i]);
        }
    }
    return std::string();
}

std::string compareOutputs(hostkit::Effect& a, hostkit::Effect& b, Random& random, int blocks)
{
    hostkit::Effect* both[2] = {&a, &b};
    for (hostkit::Effect* e : both) {
        e->dispatch(opSetSampleRate, 0, 0, nullptr, 44100.0f);
        e->dispatch(opSetBlockSize, 0, 512);
        // Deactivating then activating restarts both effects from the same point.
        e->dispatch(opSetActive, 0, 0);
        e->dispatch(opSetActive, 0, 1);
    }
    StereoBuffer bufA, bufB;
    TransportInfo transport{};
    transport.tempo = 120.0;
    transport.timeFlags = kTimeFieldsValid;
    answerTimeWith(&transport);
    std::string result;
    // Stops after the first block that records a difference.
    for (int block = 0; block < blocks && result.empty(); ++block) {
        int frames = random.between(1, 512);
        bufA.fillInput(random, frames);
        for (int c = 0; c < 2; ++c)
            std::memcpy(bufB.inputs[c], bufA.inputs[c], frames * sizeof(float));
        a.process(bufA.inputs, bufA.outputs, frames, hostkit::Effect::Mode::Replace);
        b.process(bufB.inputs, bufB.outputs, frames, hostkit::Effect::Mode::Replace);
        for (int c = 0; c < 2 && result.empty(); ++c) {
            for (int k = 0; k < frames; ++k) {
                float x = bufA.outputs[c][k], y = bufB.outputs[c][k];
                // Only x is tested for finiteness; a non-finite y still fails, because its bits
                // differ from a finite x.
                if (!std::isfinite(x) || !sameBits(x, y)) {
                    result = "block " + std::to_string(block) + " channel " + std::to_string(c) +
                             " frame " + std::to_string(k) + ": " + floatText(x) + ", fresh " +
                             floatText(y);
                    break;
                }
            }
        }
        advanceTransport(transport, frames, 44100.0);
    }
    // Cleared so the hook never returns a pointer to this function's destroyed transport.
    answerTimeWith(nullptr);
    return result;
}

void advanceTransport(TransportInfo& info, int frames, double sampleRate)
{
    info.tempo = 120.0;
    info.timeFlags = kTimeFieldsValid;
    // Advances in quarter notes: 512 frames at 44100 Hz and 120 bpm add 512 / 44100 × 2 ≈ 0.0232.
    info.position += frames / sampleRate * info.tempo / 60.0;
    info.samplePos += frames;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string floatText(float v)
{
    char text[64];
    // %.9g gives enough digits to tell any two distinct floats apart.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}
