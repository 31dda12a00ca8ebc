/*
 * Implements the validator's shared parts: a stereo buffer whose output pointers may alias its
 * inputs, an EffectHandle that forwards calls straight to the plug-in record's entry points and
 * closes it through its PluginHost, state snapshots taken and restored by switching programs, a
 * bit-exact comparison of two effects fed the same input and transport, and Win32 helpers for the
 * host's window. compareOutputs renders both handles on the calling thread and installs its
 * transport as that thread's reqGetTime answer only for the run.
 */
#include "tools/validate/Harness.h"

#include "host/Opcodes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// The vectors are sized to kCapacity before setInPlace takes their data pointers; resizing them
// later would leave inputs and outputs dangling.
StereoBuffer::StereoBuffer()
{
    for (int c = 0; c < 2; ++c) {
        in[c].assign(kCapacity, 0.0f);
        out[c].assign(kCapacity, 0.0f);
    }
    setInPlace(false);
}

// Writes at most kCapacity frames per channel. In place, outputs point at the same memory, so this
// also overwrites what the last render left there.
void StereoBuffer::fillInput(Random& random, int frames)
{
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < frames && k < kCapacity; ++k)
            inputs[c][k] = random.signedUnit();
}

// In place, outputs alias inputs, so this overwrites the input just filled.
void StereoBuffer::fillOutput(Random& random, int frames)
{
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < frames && k < kCapacity; ++k)
            outputs[c][k] = random.signedUnit();
}

// inputs always point at the in vectors; only outputs switch, so on=true makes outputs[c] equal to
// inputs[c].
void StereoBuffer::setInPlace(bool on)
{
    for (int c = 0; c < 2; ++c) {
        inputs[c] = in[c].data();
        outputs[c] = on ? in[c].data() : out[c].data();
    }
}

// Checks the first min(frames, kCapacity) samples of each channel; any NaN or infinity fails.
bool StereoBuffer::outputFinite(int frames) const
{
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < frames && k < kCapacity; ++k)
            if (!std::isfinite(outputs[c][k]))
                return false;
    return true;
}

// record is null when main refused; dispatch, setParam, getParam and process call through it
// unchecked, so they need valid() first.
EffectHandle::EffectHandle(PluginHost& host) : host(host), record(host.open()) {}

EffectHandle::~EffectHandle() { close(); }

intptr_t EffectHandle::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt)
{
    return record->dispatchEntry(record, opcode, index, value, ptr, opt);
}

void EffectHandle::setParam(int32_t index, float value)
{
    record->setParamEntry(record, index, value);
}

float EffectHandle::getParam(int32_t index) { return record->getParamEntry(record, index); }

void EffectHandle::process(StereoBuffer& buffer, int32_t frames, Mode mode)
{
    if (mode == Mode::Add)
        record->processAddEntry(record, buffer.inputs, buffer.outputs, frames);
    else
        record->processReplaceEntry(record, buffer.inputs, buffer.outputs, frames);
}

// Repeatable: once record is null, later calls, including the destructor's, answer 0 without
// reaching the host.
intptr_t EffectHandle::close()
{
    if (!record)
        return 0;
    intptr_t answer = host.close(record);
    record = nullptr;
    return answer;
}

// getParam and the program name read the current program, so each program is selected in turn. The
// zeroed 1024-byte buffer makes an unwritten name read as empty.
EffectState readState(EffectHandle& effect)
{
    EffectState state;
    state.program = static_cast<int32_t>(effect.dispatch(opGetProgram));
    for (int p = 0; p < kPrograms; ++p) {
        effect.dispatch(opSetProgram, 0, p);
        for (int i = 0; i < kParams; ++i)
            state.values[p][i] = effect.getParam(i);
        char name[1024] = {};
        effect.dispatch(opGetProgramName, 0, 0, name);
        state.names[p] = name;
    }
    // Puts back the program that was current; otherwise the effect would be left on the last one
    // visited, program 8.
    effect.dispatch(opSetProgram, 0, state.program);
    return state;
}

// Per program: select it, set every parameter, then name it. The name is copied because dispatch
// takes a writable pointer. The saved program is selected last.
void writeState(EffectHandle& effect, const EffectState& state)
{
    for (int p = 0; p < kPrograms; ++p) {
        effect.dispatch(opSetProgram, 0, p);
        for (int i = 0; i < kParams; ++i)
            effect.setParam(i, state.values[p][i]);
        std::string name = state.names[p];
        effect.dispatch(opSetProgramName, 0, 0, &name[0]);
    }
    effect.dispatch(opSetProgram, 0, state.program);
}

// The current program is checked first, then per program the name before the values, answering
// only the first mismatch.
std::string compareState(const EffectState& expected, const EffectState& actual)
{
    char text[256];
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
            if (!sameBits(expected.values[p][i], actual.values[p][i]))
                return "program " + std::to_string(p) + " parameter " + std::to_string(i) +
                       " is " + floatText(actual.values[p][i]) + ", expected " +
                       floatText(expected.values[p][i]);
        }
    }
    return std::string();
}

// Switching each effect off and on at 44100 Hz with a 512-frame maximum restarts both from the
// same settings.
std::string compareOutputs(EffectHandle& a, EffectHandle& b, Random& random, int blocks)
{
    EffectHandle* both[2] = {&a, &b};
    for (EffectHandle* e : both) {
        e->dispatch(opSetSampleRate, 0, 0, nullptr, 44100.0f);
        e->dispatch(opSetBlockSize, 0, 512);
        e->dispatch(opSetActive, 0, 0);
        e->dispatch(opSetActive, 0, 1);
    }
    StereoBuffer bufA, bufB;
    TransportInfo transport{};
    transport.tempo = 120.0;
    transport.timeFlags = kTimeFieldsValid;
    // Both effects read the same transport on this thread; it is withdrawn before returning, since
    // it lives on this stack.
    PluginHost::answerTimeWith(&transport);
    std::string result;
    for (int block = 0; block < blocks && result.empty(); ++block) {
        // Between 1 and 512 frames, never above the announced block size.
        int frames = random.between(1, 512);
        bufA.fillInput(random, frames);
        for (int c = 0; c < 2; ++c)
            std::memcpy(bufB.inputs[c], bufA.inputs[c], frames * sizeof(float));
        a.process(bufA, frames, EffectHandle::Mode::Replace);
        b.process(bufB, frames, EffectHandle::Mode::Replace);
        for (int c = 0; c < 2 && result.empty(); ++c) {
            for (int k = 0; k < frames; ++k) {
                float x = bufA.outputs[c][k], y = bufB.outputs[c][k];
                // A non-finite sample from a is reported even when b produced the same bits.
                if (!std::isfinite(x) || !sameBits(x, y)) {
                    result = "block " + std::to_string(block) + " channel " + std::to_string(c) +
                             " frame " + std::to_string(k) + ": " + floatText(x) + ", fresh " +
                             floatText(y);
                    break;
                }
            }
        }
        // Advanced after both renders, so a and b see the same position in each block.
        advanceTransport(transport, frames, 44100.0);
    }
    PluginHost::answerTimeWith(nullptr);
    return result;
}

// Example: 512 frames at 44100 Hz and 120 per minute add 512 / 44100 × 2 ≈ 0.0232 quarter notes.
// Tempo and flags are reset on every call.
void advanceTransport(TransportInfo& info, int frames, double sampleRate)
{
    info.tempo = 120.0;
    info.timeFlags = kTimeFieldsValid;
    info.position += frames / sampleRate * info.tempo / 60.0;
    info.samplePos += frames;
}

namespace {

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

const char kHostWindowClass[] = "GyreValidateHost";

} // namespace

// The class is registered once per process; a failed registration leaves the flag false, so the
// next call tries again. Messages are pumped after showing so the window is drawn before an editor
// attaches.
HWND createHostWindow(int width, int height)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = hostWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kHostWindowClass;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        registered = RegisterClassA(&windowClass) != 0;
        if (!registered)
            return nullptr;
    }
    HWND window = CreateWindowExA(0, kHostWindowClass, "Gyre validator",
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, width, height,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        pumpMessages();
    }
    return window;
}

void destroyHostWindow(HWND window)
{
    if (window)
        DestroyWindow(window);
    // Pumped even for null, so messages from the destruction are handled before returning.
    pumpMessages();
}

// PeekMessage with a null window takes any message queued for this thread and returns at once when
// the queue is empty.
void pumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

namespace {

BOOL CALLBACK countChild(HWND, LPARAM counter)
{
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

} // namespace

// EnumChildWindows also visits children of children, so nested windows are counted too.
int childWindowCount(HWND parent)
{
    int count = 0;
    EnumChildWindows(parent, countChild, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Bitwise, so -0.0 and 0.0 differ, and NaNs with identical bits match.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string floatText(float v)
{
    char text[64];
    // Nine significant digits are enough to tell any two floats apart.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}
