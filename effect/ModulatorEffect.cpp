#include "effect/ModulatorEffect.h"

#include "effect/WaveTables.h"
#include "editor/EditorBase.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct ProgramPreset {
    const char* name;
    float v[kParamCount];   // by parameter index
};

// Pitch, Depth, WaveForm, Sync, Speed, Input, Output, Mix, Enable Speed, Mono/Stereo
const ProgramPreset kPresets[kProgramCount] = {
    {"Default",             {0.5f,  0.1f,  0.0f,  0.0f, 0.0f,  1.0f, 1.0f, 1.0f,  1.0f, 0.0f}},
    {"Ultra slow LFO sine", {0.5f,  0.1f,  0.0f,  0.0f, 0.0f,  1.0f, 1.0f, 1.0f,  1.0f, 0.0f}},
    {"Slow LFO sine",       {0.5f,  0.2f,  0.0f,  0.0f, 0.1f,  1.0f, 1.0f, 1.0f,  1.0f, 0.0f}},
    {"Fast LFO sine",       {0.5f,  0.35f, 0.0f,  0.0f, 0.2f,  1.0f, 1.0f, 1.0f,  1.0f, 0.0f}},
    {"Very fast LFO sine",  {0.5f,  0.55f, 0.0f,  0.0f, 0.5f,  1.0f, 1.0f, 1.0f,  1.0f, 0.0f}},
    {"Ultra fast LFO sine", {0.5f,  0.75f, 0.0f,  0.0f, 1.0f,  1.0f, 1.0f, 1.0f,  1.0f, 0.0f}},
    {"Saw Falling",         {0.0f,  0.21f, 0.75f, 1.0f, 0.0f,  1.0f, 1.0f, 0.17f, 1.0f, 1.0f}},
    {"Beat Add",            {0.25f, 0.39f, 0.25f, 1.0f, 0.8f,  1.0f, 1.0f, 0.46f, 1.0f, 1.0f}},
    {"Low Pad Vibe",        {0.0f,  0.08f, 0.5f,  1.0f, 0.45f, 1.0f, 1.0f, 0.24f, 1.0f, 1.0f}},
};

// The editor follows a program switch in this order.
constexpr int32_t kSelectOrder[kParamCount] = {
    kSync, kEnableSpeed, kMonoStereo, kPitch, kWaveForm,
    kSpeed, kDepth, kInputLevel, kOutputLevel, kMixLevel,
};
static_assert(namesEveryParameterOnce(kSelectOrder), "the editor follows every parameter");

bool validIndex(int32_t index) { return index >= 0 && index < kParamCount; }

bool isOn(float v) { return v > 0.5f; }

// Text of a whole number: "%d" of a value that may be anything a host sent.
void integerValueText(double x, char* text)
{
    std::sprintf(text, "%d", static_cast<int>(truncateToInt(x)));
}

float clampUnit(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

} // namespace

ModulatorEffect::ModulatorEffect(HostRequestFn hostRequestFn, EditorFactory makeEditor)
    : ExtendedEffect(hostRequestFn, kProgramCount, kParamCount),
      phaseLeft(0.0f),
      phaseRight(0.0f),
      lastStereo(-1.0f),
      lfoPhase(0.0f),
      lfoValue(0.0f),
      antiDenormal(0.0f),
      resyncPending(true),
      lastPosition(0.0),
      restartPending(false)
{
    for (int32_t p = 0; p < kProgramCount; ++p) {
        for (int32_t i = 0; i < kParamCount; ++i)
            values[p][i].store(kPresets[p].v[i], std::memory_order_relaxed);
        std::memset(programNames[p], 0, kNameCapacity);
        std::strncpy(programNames[p], kPresets[p].name, kNameLimit);
    }
    antiDenormal = kAntiDenormal;   // the carrier table has it built in
    // Built now, on the host's UI thread, rather than by the first audio
    // block, which would otherwise pay for thousands of cosines and roundings.
    waveTables();
    onRestart();
    assignInputCount(2);
    assignOutputCount(2);
    assignEffectId(fourCharCode("Qrm3"));
    markAttribute8(true);
    markAttribute16(true);
    if (makeEditor)
        makeEditor(this);   // attaches itself
}

ModulatorEffect::~ModulatorEffect() = default;

void ModulatorEffect::storeValue(int32_t program, int32_t index, float v)
{
    values[program][index].store(v, std::memory_order_relaxed);
}

void ModulatorEffect::tellEditor(int32_t index, float v)
{
    if (editor_)
        editor_->parameterChanged(index, v);
}

void ModulatorEffect::applyParam(int32_t index, float v)
{
    if (validIndex(index))
        storeValue(currentProgram, index, v);
    tellEditor(index, v);
}

float ModulatorEffect::readParam(int32_t index)
{
    return validIndex(index) ? value(index) : 0.0f;
}

void ModulatorEffect::copyParamName(int32_t index, char* text)
{
    std::strcpy(text, validIndex(index) ? kParams[index].name : "???");
}

void ModulatorEffect::copyParamUnit(int32_t index, char* text)
{
    if (!validIndex(index)) {
        std::strcpy(text, "???");
        return;
    }
    const ParamInfo& info = kParams[index];
    switch (info.kind) {
    case ParamKind::Continuous:
        std::strcpy(text, info.unit);
        break;
    case ParamKind::Rate:
        std::strcpy(text, isOn(value(kSync)) ? kNoteUnit : info.unit);
        break;
    case ParamKind::Switch:
    case ParamKind::Shape:
        text[0] = '\0';
        break;
    }
}

void ModulatorEffect::copyParamText(int32_t index, char* text)
{
    if (!validIndex(index)) {
        std::strcpy(text, "???");
        return;
    }
    const ParamInfo& info = kParams[index];
    float v = value(index);
    switch (info.kind) {
    // The product is taken in double: rounded to float first, a Depth of
    // 0.35f (just below 0.35) would become 35.0f and show one more than it is.
    case ParamKind::Continuous:
        integerValueText(info.display.shown(v), text);
        break;
    case ParamKind::Shape:
        std::strcpy(text, kShapeNames[shapeNumber(v)]);
        break;
    case ParamKind::Switch:
        std::strcpy(text, isOn(v) ? info.onText : info.offText);
        break;
    case ParamKind::Rate:
        if (isOn(value(kSync))) {
            std::sprintf(text, "%s", kNoteNames[noteNumber(v)]);
        } else {
            // The rate the engine plays, in its single precision. One from
            // an out-of-range value is held to a width that still fits a
            // host's text buffer.
            double rate = info.display.inSingle(v);
            if (std::isnan(rate))
                rate = 0.0;
            rate = rate > 99999.0 ? 99999.0 : (rate < -99999.0 ? -99999.0 : rate);
            std::sprintf(text, "%5.4f", rate);
        }
        break;
    }
}

bool ModulatorEffect::paramFromText(int32_t index, const char* text)
{
    if (!validIndex(index))
        return false;
    if (!text)
        return true;
    // strtof rather than "%f": a number too large for a float is undefined
    // behaviour for scanf but an infinity from strtof, which the limits below
    // then catch. A text that is no number reads as 0, and so does a NaN.
    float number = std::strtof(text, nullptr);
    if (std::isnan(number))
        number = 0.0f;
    switch (kParams[index].kind) {
    case ParamKind::Continuous:
    case ParamKind::Rate:
        storeValue(currentProgram, index, clampUnit(number * 0.01f));
        break;
    case ParamKind::Switch:
        storeValue(currentProgram, index, number > 0.5f ? 1.0f : 0.0f);
        break;
    case ParamKind::Shape:
        break;   // a typed wave shape is not taken over
    }
    return true;
}

void ModulatorEffect::selectProgram(int32_t program)
{
    if (program < 0 || program >= kProgramCount)
        return;
    currentProgram = program;
    // The editor follows the switch value by value, but nothing is stored:
    // the values already live in the program, and a copy read a moment
    // earlier would undo an automation write that landed in between.
    for (int32_t index : kSelectOrder)
        tellEditor(index, valueOf(values[program], index));
}

void ModulatorEffect::renameProgram(const char* name)
{
    if (!name)
        return;
    char* slot = programNames[currentProgram];
    std::strncpy(slot, name, kNameLimit);
    slot[kNameLimit] = '\0';
}

void ModulatorEffect::copyProgramName(char* text)
{
    std::strcpy(text, programNames[currentProgram]);
}

bool ModulatorEffect::indexedProgramName(int32_t, int32_t index, char* text)
{
    if (index < 0 || index >= programCount || !text)
        return false;
    if (std::strcmp(programNames[index], "Init") == 0)
        std::sprintf(text, "%s %d", programNames[index], static_cast<int>(index + 1));
    else
        std::strcpy(text, programNames[index]);
    return true;
}

intptr_t ModulatorEffect::effectKind() { return 1; }

bool ModulatorEffect::vendorText(char* text)
{
    if (text)
        std::strcpy(text, "Kestrova");
    return true;
}

intptr_t ModulatorEffect::vendorSpecific(int32_t index, intptr_t value, void*, float opt)
{
    if (!editor_)
        return 0;
    if (index != fourCharCode("qzMW") || value != fourCharCode("Whee"))
        return 0;
    return editor_->wheelTurned(opt) ? 1 : 0;
}
