/*
 * Sets up the host's exchange record with five free entry functions and a pointer back to the
 * effect, and routes each host call through that pointer to a virtual method. handleOpcode checks
 * pointers and ranges before mapping opcodes to those methods, whose defaults store sample rate,
 * block size and program number and otherwise answer zero or empty text. Requests to the host go
 * through sendRequest, which answers a fallback when no callback was given. The text helpers write
 * eight-character fields for the host's parameter display.
 */
#include "host/EffectBase.h"

#include "editor/EditorBase.h"
#include "host/Opcodes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The five entries a host calls. Each finds the effect through the record.
EffectBase* effectOf(EffectRecord* record)
{
    // effectObject is set to the effect by the constructor; a null record finds nothing.
    return record ? static_cast<EffectBase*>(record->effectObject) : nullptr;
}

intptr_t dispatchEntry(EffectRecord* record, int32_t opcode, int32_t index, intptr_t value,
                       void* ptr, float opt)
{
    EffectBase* effect = effectOf(record);
    if (!effect)
        return 0;
    // handleOpcode runs first, so onClose still sees a whole effect; the close answer is 1
    // whatever onClose did.
    intptr_t answer = effect->handleOpcode(opcode, index, value, ptr, opt);
    if (opcode == opClose) {
        // The record dies with the effect: the host may not touch it after this answer.
        delete effect;
        return 1;
    }
    return answer;
}

void processAddEntry(EffectRecord* record, float** inputs, float** outputs, int32_t frames)
{
    if (EffectBase* effect = effectOf(record))
        effect->renderAdd(inputs, outputs, frames);
}

void processReplaceEntry(EffectRecord* record, float** inputs, float** outputs, int32_t frames)
{
    if (EffectBase* effect = effectOf(record))
        effect->renderReplace(inputs, outputs, frames);
}

void setParamEntry(EffectRecord* record, int32_t index, float value)
{
    if (EffectBase* effect = effectOf(record))
        effect->applyParam(index, value);
}

float getParamEntry(EffectRecord* record, int32_t index)
{
    EffectBase* effect = effectOf(record);
    return effect ? effect->readParam(index) : 0.0f;
}

// Eight characters, like every field the text helpers write.
const char kHuge[] = " Huge!  ";

} // namespace

EffectBase::EffectBase(HostRequestFn hostRequestFn, int32_t programCount, int32_t paramCount)
    : sampleRate(44100.0f),
      editor_(nullptr),
      hostRequestFn(hostRequestFn),
      programCount(programCount),
      paramCount(paramCount),
      currentProgram(0),
      blockSize(1024)
{
    // Zeroes every field not set below, among them attributeBits, the aux fields, hostData and
    // tail.
    std::memset(&record_, 0, sizeof record_);
    record_.signature = kRecordSignature;
    record_.dispatchEntry = dispatchEntry;
    record_.processAddEntry = processAddEntry;
    record_.setParamEntry = setParamEntry;
    record_.getParamEntry = getParamEntry;
    record_.processReplaceEntry = processReplaceEntry;
    record_.programCount = programCount;
    record_.paramCount = paramCount;
    // One input and two outputs until a subclass calls assignInputCount or assignOutputCount.
    record_.inputCount = 1;
    record_.outputCount = 2;
    record_.auxFloat = 1.0f;
    record_.effectObject = this;
    // Replaced through assignEffectId by an effect with its own code.
    record_.effectId = fourCharCode("NoEf");
    record_.effectRevision = 1;
}

EffectBase::~EffectBase()
{
    // Owned since attachEditor; deleting null does nothing.
    delete editor_;
}

void EffectBase::attachEditor(EditorBase* editor)
{
    editor_ = editor;
    // The editor bit tells the host it may ask for the window.
    record_.attributeBits |= kAttrEditor;
}

void EffectBase::applyParam(int32_t, float) {}

float EffectBase::readParam(int32_t) { return 0.0f; }

void EffectBase::editParam(int32_t index, float value)
{
    // Stored first, so the value is already in place when the host hears of it.
    applyParam(index, value);
    sendRequest(reqAutomate, index, 0, nullptr, value, 0);
}

void EffectBase::renderReplace(float**, float**, int32_t) {}

intptr_t EffectBase::handleOpcode(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt)
{
    switch (opcode) {
    case opOpen:
        onOpen();
        return 0;
    case opClose:
        onClose();
        return 0;
    case opSetProgram:
        // A negative number passes "below the count" but names no program.
        if (value >= 0 && value < programCount)
            selectProgram(static_cast<int32_t>(value));
        return 0;
    case opGetProgram:
        return programIndex();
    case opSetProgramName:
        if (ptr)
            renameProgram(static_cast<const char*>(ptr));
        return 0;
    case opGetProgramName:
        if (ptr)
            copyProgramName(static_cast<char*>(ptr));
        return 0;
    case opGetParamUnit:
        if (ptr)
            copyParamUnit(index, static_cast<char*>(ptr));
        return 0;
    case opGetParamText:
        if (ptr)
            copyParamText(index, static_cast<char*>(ptr));
        return 0;
    case opGetParamName:
        if (ptr)
            copyParamName(index, static_cast<char*>(ptr));
        return 0;
    case opGetMeter: {
        float level = meterLevel();
        // The negated test also catches NaN. Examples: 1.5 gives 32767, -3 gives -32767, NaN gives
        // 0.
        if (!(std::fabs(level) <= 1.0f))
            level = std::isnan(level) ? 0.0f : (level < 0.0f ? -1.0f : 1.0f);
        return static_cast<int32_t>(level * 32767.0);
    }
    case opSetSampleRate:
        changeSampleRate(opt);
        return 0;
    case opSetBlockSize:
        // The pointer-sized value is cut to int32.
        changeBlockSize(static_cast<int32_t>(value));
        return 0;
    case opSetActive:
        // Zero pauses; any other value restarts.
        if (value == 0)
            onPause();
        else
            onRestart();
        return 0;
    case opEditorRect:
        // Without an editor or a pointer the host gets 0.
        return editor_ && ptr ? editor_->queryRect(static_cast<EditorRect**>(ptr)) : 0;
    case opEditorOpen:
        return editor_ && ptr ? editor_->openWindow(ptr) : 0;
    case opEditorClose:
        if (editor_)
            editor_->closeWindow();
        return 0;
    case opEditorIdle:
        if (editor_)
            editor_->onIdle();
        return 0;
    case opIdentify:
        return fourCharCode("NvEf");
    case opGetBlob:
        // A nonzero index passes preset as true.
        return saveBlob(static_cast<void**>(ptr), index != 0);
    case opSetBlob:
        return loadBlob(ptr, static_cast<int32_t>(value), index != 0);
    default:
        return 0;
    }
}

void EffectBase::onOpen() {}
void EffectBase::onClose() {}

int32_t EffectBase::programIndex() { return currentProgram; }

void EffectBase::selectProgram(int32_t program) { currentProgram = program; }

void EffectBase::renameProgram(const char*) {}

// The defaults write empty text, so the host never reads whatever its buffer held.
void EffectBase::copyProgramName(char* text)
{
    if (text)
        text[0] = '\0';
}

void EffectBase::copyParamUnit(int32_t, char* text)
{
    if (text)
        text[0] = '\0';
}

void EffectBase::copyParamText(int32_t, char* text)
{
    if (text)
        text[0] = '\0';
}

void EffectBase::copyParamName(int32_t, char* text)
{
    if (text)
        text[0] = '\0';
}

float EffectBase::meterLevel() { return 0.0f; }

int32_t EffectBase::saveBlob(void**, bool) { return 0; }

int32_t EffectBase::loadBlob(void*, int32_t, bool) { return 0; }

// Atomic, because the audio thread reads it while the UI thread writes it.
void EffectBase::changeSampleRate(float rate) { sampleRate = rate; }

void EffectBase::changeBlockSize(int32_t frames) { blockSize = frames; }

void EffectBase::onPause() {}
void EffectBase::onRestart() {}

void EffectBase::assignEffectId(int32_t id) { record_.effectId = id; }
void EffectBase::assignInputCount(int32_t count) { record_.inputCount = count; }
void EffectBase::assignOutputCount(int32_t count) { record_.outputCount = count; }

void EffectBase::markAttribute(int32_t bit, bool on)
{
    // Only the given bit changes; the others are kept.
    if (on)
        record_.attributeBits |= bit;
    else
        record_.attributeBits &= ~bit;
}

void EffectBase::markAttribute4(bool on) { markAttribute(4, on); }
void EffectBase::markAttribute2(bool on) { markAttribute(2, on); }
void EffectBase::markAttribute8(bool on) { markAttribute(8, on); }
void EffectBase::markAttribute16(bool on) { markAttribute(16, on); }
void EffectBase::markAttribute32(bool on) { markAttribute(32, on); }

void EffectBase::assignAuxB(int32_t v) { record_.auxB = v; }
void EffectBase::assignAuxC(int32_t v) { record_.auxC = v; }
void EffectBase::assignAuxA(int32_t v) { record_.auxA = v; }

float EffectBase::currentSampleRate() { return sampleRate; }
int32_t EffectBase::currentBlockSize() { return blockSize; }

intptr_t EffectBase::sendRequest(int32_t code, int32_t index, intptr_t value, void* ptr, float opt,
                                 intptr_t fallback)
{
    // Without a host callback every request answers its fallback.
    if (!hostRequestFn)
        return fallback;
    return hostRequestFn(&record_, code, index, value, ptr, opt);
}

intptr_t EffectBase::askHostVersion()
{
    intptr_t version = sendRequest(reqHostVersion, 0, 0, nullptr, 0.0f, 1);
    // A host that answers 0 is taken as 1, as is a missing host.
    return version == 0 ? 1 : version;
}

intptr_t EffectBase::request2() { return sendRequest(2, 0, 0, nullptr, 0.0f, 0); }

intptr_t EffectBase::askIdle() { return sendRequest(reqIdle, 0, 0, nullptr, 0.0f, 0); }

bool EffectBase::request4Off(int32_t index)
{
    // True when the host answers 0 or there is no host.
    return hostRequestFn ? sendRequest(4, index, 0, nullptr, 0.0f, 0) == 0 : true;
}

bool EffectBase::request4On(int32_t index)
{
    return hostRequestFn ? sendRequest(4, index, 1, nullptr, 0.0f, 0) == 0 : true;
}

void EffectBase::decibelText(float level, char* text)
{
    // Zero and negative levels have no logarithm, so they show as minus infinity.
    if (level <= 0.0f) {
        std::strcpy(text, "  -oo   ");
        return;
    }
    floatText(20.0f * std::log10(level), text);
}

void EffectBase::hertzText(float samples, char* text)
{
    // samples is a period: 100 samples at 44100 Hz show as 441; a zero period shows 0 rather than
    // dividing by zero.
    floatText(samples == 0.0f ? 0.0f : sampleRate / samples, text);
}

void EffectBase::millisecondText(float samples, char* text)
{
    // Example: 441 samples at 44100 Hz show as 10 ms.
    floatText(samples * 1000.0f / sampleRate, text);
}

// An 8-character field: sign, integer digits, point, then as many fraction
// digits as fit. Digits are produced least significant first. An integer part
// that fills the field on its own (eight digits, or a sign and seven) goes
// without the point: losing its leading digit would show another number.
void EffectBase::floatText(float value, char* text)
{
    double magnitude = value;
    // The sign is written on its own; every digit comes from the magnitude.
    bool negative = magnitude < 0.0;
    if (negative)
        magnitude = -magnitude;
    // NaN fails every comparison below, so it is caught here rather than
    // reaching the integer conversions.
    if (std::isnan(magnitude) || (negative && magnitude > 9999999.0) ||
        (!negative && magnitude > 99999999.0)) {
        // The negative limit is a tenth of the positive one because the sign takes one of the
        // eight places.
        std::strcpy(text, kHuge);
        return;
    }

    char digits[16];
    int used = negative ? 1 : 0;   // sign and digits so far
    int count = 0;
    double whole = std::floor(magnitude);
    // Example: 123.456 gives the digits 3, 2, 1 and used 3; the checks above keep the whole part
    // within the eight places.
    do {
        digits[count++] = static_cast<char>('0' + static_cast<int>(std::fmod(whole, 10.0)));
        whole /= 10.0;
        ++used;
    } while (whole >= 1.0 && used < 8);

    char* out = text;
    if (negative)
        *out++ = '-';
    while (count > 0)
        *out++ = digits[--count];
    // The integer part filled the field, so no point or fraction follows.
    if (used == 8) {
        *out = '\0';
        return;
    }
    *out++ = '.';
    ++used;

    // Example: 123.456 has used 4 after the point, so four places and a fraction of about 4560,
    // written right to left as "123.4560".
    int places = 8 - used;
    double fraction = std::fmod(magnitude, 1.0) * std::pow(10.0, places);
    for (int i = places - 1; i >= 0; --i) {
        // Reached only when the fraction was zero from the start: 12 shows as "12.00000".
        if (fraction <= 0.0) {
            out[i] = '0';
        } else {
            out[i] = static_cast<char>('0' + static_cast<int>(std::fmod(fraction, 10.0)));
            fraction /= 10.0;
        }
    }
    // The field ends after exactly eight characters, the ninth byte holding the terminator.
    out[places] = '\0';
}

// A number below -9999999 needs nine characters; cutting it to eight would
// show a tenth of it, so it is as huge as one above 99999999.
void EffectBase::integerText(int32_t value, char* text)
{
    // Up to 99999999 fits in eight digits without a sign.
    if (value >= 100000000 || value < -9999999) {
        std::strcpy(text, kHuge);
        return;
    }
    char wide[16];
    // Right-aligned in seven places; an eight-digit number or a negative seven-digit one takes
    // eight.
    std::snprintf(wide, sizeof wide, "%7d", static_cast<int>(value));
    // Caps the field at eight characters; within the range checked above the number is never
    // longer.
    wide[8] = '\0';
    std::strcpy(text, wide);
}
