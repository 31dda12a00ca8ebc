// The validator's working parts shared by the scenarios: an open effect, a
// stereo buffer pair, the host's window, and the comparison of two effects.
#pragma once

#include "tools/validate/PluginHost.h"
#include "tools/validate/Random.h"

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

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

// One effect opened through main; closed by close() or the destructor.
// The thread that calls process() is the effect's audio thread.
class EffectHandle {
public:
    explicit EffectHandle(PluginHost& host);
    ~EffectHandle();
    EffectHandle(const EffectHandle&) = delete;
    EffectHandle& operator=(const EffectHandle&) = delete;

    bool valid() const { return record != nullptr; }
    EffectRecord* get() const { return record; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    void setParam(int32_t index, float value);
    float getParam(int32_t index);
    enum class Mode { Add, Replace };
    void process(StereoBuffer& buffer, int32_t frames, Mode mode);
    intptr_t close();

private:
    PluginHost& host;
    EffectRecord* record;   // the plug-in's; null once closed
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
EffectState readState(EffectHandle& effect);
// Makes `effect` hold `state` through setParam, program names and selection.
void writeState(EffectHandle& effect, const EffectState& state);
// Empty when equal (values compared bit for bit), else the first difference.
std::string compareState(const EffectState& expected, const EffectState& actual);

// Restarts both effects at the same rate and block size, feeds both the
// same input with the same transport for `blocks` blocks, and answers the
// first difference or non-finite sample, empty when the outputs agree bit
// for bit. Runs on the calling thread, which becomes both effects' audio thread.
std::string compareOutputs(EffectHandle& a, EffectHandle& b, Random& random, int blocks);

// A transport that advances `frames` at 120 quarter notes per minute: valid
// fields, playing, no change flag.
void advanceTransport(TransportInfo& info, int frames, double sampleRate);

// The host's own visible window for editors; null when no display.
HWND createHostWindow(int width, int height);
void destroyHostWindow(HWND window);
// Dispatches what is queued for this thread's windows, without waiting.
void pumpMessages();
// Child windows of `parent` (the editor's frame window, when open).
int childWindowCount(HWND parent);

bool sameBits(float a, float b);
std::string floatText(float v);
