// The validator's working parts shared by the scenarios: the host's answer to
// the time request, a stereo buffer pair, and the comparison of two effects.
// The effects are the host library's (hostkit::Effect): the validator drives
// the plug-in through its record alone.
#pragma once

#include "hostkit/Effect.h"
#include "hostkit/win32/Screen.h"
#include "tests/validate/Random.h"

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

// Makes `host` answer the time request on each thread with what that thread
// last gave answerTimeWith, and count those requests per thread.
void answerTimePerThread(hostkit::Plugin& host);
// The answer the calling thread gives to reqGetTime: a transport record
// (which must stay valid while that thread renders) or null.
void answerTimeWith(TransportInfo* info);
// reqGetTime requests the calling thread has answered so far.
int timeRequestsOnThisThread();

// The process's private bytes, 0 when the platform does not say.
size_t privateBytes();

// Two channels in, two out, owned by the host and never shorter than the
// frames it asks for. inPlace makes the output pointers those of the input,
// as hosts that process in place do.
struct StereoBuffer {
    static constexpr int kCapacity = 4096;

    StereoBuffer();
    void fillInput(Random& random, int frames);    // finite, within -1..1
    void fillOutput(Random& random, int frames);   // what renderAdd adds to
    void setInPlace(bool on);
    bool outputFinite(int frames) const;

    std::vector<float> in[2];
    std::vector<float> out[2];
    float* inputs[2];
    float* outputs[2];
};

// The ten parameters and nine programs of the effect, as a host sees them.
constexpr int kParams = 10;
constexpr int kPrograms = 9;
constexpr int kSyncParam = 3;

// What the host can read back of an effect: current program, every
// program's values and names. Reading switches programs and back.
struct EffectState {
    int32_t program = 0;
    float values[kPrograms][kParams] = {};
    std::string names[kPrograms];
};
EffectState readState(hostkit::Effect& effect);
// Makes `effect` hold `state` through setParam, program names and selection.
void writeState(hostkit::Effect& effect, const EffectState& state);
// Empty when equal (values compared bit for bit), else the first difference.
std::string compareState(const EffectState& expected, const EffectState& actual);

// Restarts both effects at the same rate and block size, feeds both the
// same input with the same transport for `blocks` blocks, and answers the
// first difference or non-finite sample, empty when the outputs agree bit
// for bit. Runs on the calling thread, which becomes both effects' audio thread.
std::string compareOutputs(hostkit::Effect& a, hostkit::Effect& b, Random& random, int blocks);

// A transport that advances `frames` at 120 quarter notes per minute: valid
// fields, playing, no change flag.
void advanceTransport(TransportInfo& info, int frames, double sampleRate);

bool sameBits(float a, float b);
std::string floatText(float v);
