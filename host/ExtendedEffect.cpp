/*
 * ExtendedEffect widens EffectBase's opcode handling to opcodes 25 through opLastExtended, turning
 * each into a virtual call whose default here gives a neutral answer. It also wraps requests to
 * the host as thin calls to sendRequest. handleOpcode passes any opcode outside that range to
 * EffectBase unchanged, turns bool answers into 1 or 0, and builds a KeyRecord for the key
 * opcodes. That record goes to the editor only when one exists. setBlockSizeAndRate stores
 * blockSize and sampleRate, and request16 and request17 read those fields back only after the host
 * has answered.
 */
#include "host/ExtendedEffect.h"

#include "editor/EditorBase.h"
#include "host/KeyRecord.h"
#include "host/Opcodes.h"
#include "host/TransportInfo.h"

#include <cmath>

namespace {

// The host reads answers as integers, so true becomes 1 and false becomes 0.
intptr_t asBool(bool b) { return b ? 1 : 0; }

// The key record's modifiers are opt truncated toward zero, low byte. Opt is
// the host's float: a NaN or a huge value must not reach the conversion.
uint8_t modifierByte(float opt)
{
    // The negated comparison also catches NaN, because every comparison with NaN is false.
    // Magnitudes at or beyond 2^31 would not fit the int32 conversion, so both cases give 0.
    if (!(std::fabs(opt) < 2147483648.0f))
        return 0;
    // Truncation comes first, then the low byte is kept: 260.7f becomes 260 and then 4, while
    // -1.5f becomes -1 and then 255.
    return static_cast<uint8_t>(static_cast<int32_t>(opt) & 0xff);
}

} // namespace

// All arguments go straight to EffectBase; this class adds no state of its own here.
ExtendedEffect::ExtendedEffect(HostRequestFn hostRequestFn, int32_t programCount,
                               int32_t paramCount)
    : EffectBase(hostRequestFn, programCount, paramCount)
{
}

intptr_t ExtendedEffect::handleOpcode(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                      float opt)
{
    // Opcodes below 25 or above opLastExtended (68) are handed to EffectBase, so the switch below
    // only ever sees 25 through 68.
    if (opcode < 25 || opcode > opLastExtended)
        return EffectBase::handleOpcode(opcode, index, value, ptr, opt);

    switch (opcode) {
    case 25: return op25(ptr);
    case 26: return asBool(op26(index));
    // ptr is read as a text string, and the answer is 1 only when paramFromText accepts it.
    case opParamFromText: return asBool(paramFromText(index, static_cast<const char*>(ptr)));
    case 28: return op28();
    case opGetIndexedProgramName:
        // The opcode's value is narrowed to int32 and becomes the first argument, category. The
        // opcode's index becomes the second argument.
        return asBool(indexedProgramName(static_cast<int32_t>(value), index,
                                         static_cast<char*>(ptr)));
    case 30: return asBool(op30(index));
    // op31 and op32 return nothing, so the host always gets 1. Any non-zero value becomes true.
    case 31: op31(index, value != 0); return 1;
    case 32: op32(index, value != 0); return 1;
    case 33: return asBool(op33(index, ptr));
    case 34: return asBool(op34(index, ptr));
    case opGetKind: return effectKind();
    case 36: return op36();
    case 37: return op37();
    // A non-zero index becomes the bool flag argument.
    case 38: return asBool(op38(ptr, value, index != 0)) & 0xff;
    case 39: return asBool(op39(ptr, value)) & 0xff;
    case 40: return asBool(op40(ptr, value)) & 0xff;
    case 41: return asBool(op41(ptr));
    case 42: return asBool(op42(value, ptr));
    // value is narrowed to int32 as the frame count, and opt carries the rate.
    case opSetBlockSizeAndRate: setBlockSizeAndRate(static_cast<int32_t>(value), opt); return 1;
    case 44: return asBool(op44(value != 0));
    case 45: return asBool(op45(ptr));
    case 46: return asBool(op46(ptr));
    case opGetVendorText: return asBool(vendorText(static_cast<char*>(ptr)));
    case 48: return asBool(op48(ptr));
    case 49: return op49();
    case opVendorSpecific: return vendorSpecific(index, value, ptr, opt);
    case 51: return op51(ptr);
    case 52: return op52();
    case 53: return op53();
    case 54: return op54();
    case 55: return asBool(op55(index, value));
    case 56: return asBool(op56(index, ptr));
    // The answer is inverted, so op57's default of false gives the host 1.
    case 57: return op57() ? 0 : 1;
    case opGetInterfaceVersion: return interfaceVersion();
    case opKeyDown:
    case opKeyUp: {
        // Without an editor, both key opcodes answer 0 and build no record.
        if (!editor_)
            return 0;
        // The character comes from index, the virtual key from the low byte of value (0x1234 gives
        // 0x34), and the modifiers from opt through modifierByte.
        KeyRecord key{index, static_cast<uint8_t>(value & 0xff), modifierByte(opt)};
        // The opcode picks which editor method handles the event, and that method's answer goes
        // back to the host unchanged.
        return opcode == opKeyDown ? editor_->keyPressed(key) : editor_->keyReleased(key);
    }
    case opSetKnobMode:
        return editor_ ? editor_->selectKnobMode(static_cast<int32_t>(value)) : 0;
    case 62: return op62(index, ptr);
    case 63: return op63(index, ptr);
    case 64: return op64(index, ptr);
    case 65: return asBool(op65(index));
    case 66: return asBool(op66(index, ptr));
    case 67: return asBool(op67());
    case 68: return asBool(op68());
    default: return 0;
    }
}

// This returns editor_ as it stands, which may be null.
EditorBase* ExtendedEffect::editorObject() { return editor_; }

// Each request wrapper sends its own number as the request code, zeros in the unused slots, and a
// final 0. Wrappers typed intptr_t return the host's raw answer.
intptr_t ExtendedEffect::request6(intptr_t v) { return sendRequest(6, 0, v, nullptr, 0.0f, 0); }

TransportInfo* ExtendedEffect::askTime(int32_t mask)
{
    // The host's integer answer is reinterpreted as a pointer, so an answer of 0 gives null. The
    // mask travels in the value slot.
    return reinterpret_cast<TransportInfo*>(sendRequest(reqGetTime, 0, mask, nullptr, 0.0f, 0));
}

intptr_t ExtendedEffect::request10(intptr_t v) { return sendRequest(10, 0, v, nullptr, 0.0f, 0); }
intptr_t ExtendedEffect::op25(void*) { return 0; }
intptr_t ExtendedEffect::request11() { return sendRequest(11, 0, 0, nullptr, 0.0f, 0); }
intptr_t ExtendedEffect::request12() { return sendRequest(12, 0, 0, nullptr, 0.0f, 0); }
bool ExtendedEffect::op26(int32_t) { return true; }
bool ExtendedEffect::paramFromText(int32_t, const char*) { return false; }
float ExtendedEffect::spareFloatQuery(int32_t, int32_t) { return 0.0f; }
intptr_t ExtendedEffect::op28() { return 1; }
bool ExtendedEffect::indexedProgramName(int32_t, int32_t, char*) { return false; }
bool ExtendedEffect::op30(int32_t) { return false; }
// In the bool wrappers, any non-zero answer from the host counts as true.
bool ExtendedEffect::request13() { return sendRequest(13, 0, 0, nullptr, 0.0f, 0) != 0; }
bool ExtendedEffect::request14() { return sendRequest(14, 0, 0, nullptr, 0.0f, 0) != 0; }

bool ExtendedEffect::request15(int32_t a, intptr_t b)
{
    return sendRequest(15, a, b, nullptr, 0.0f, 0) != 0;
}

// The host may answer these by changing the rate or block size through the
// opcodes while it handles the request, so the stored value is read after it.
float ExtendedEffect::request16()
{
    sendRequest(16, 0, 0, nullptr, 0.0f, 0);
    return sampleRate;
}

int32_t ExtendedEffect::request17()
{
    sendRequest(17, 0, 0, nullptr, 0.0f, 0);
    return blockSize;
}

intptr_t ExtendedEffect::request18() { return sendRequest(18, 0, 0, nullptr, 0.0f, 0); }
intptr_t ExtendedEffect::request19() { return sendRequest(19, 0, 0, nullptr, 0.0f, 0); }
intptr_t ExtendedEffect::request20() { return sendRequest(20, 0, 0, nullptr, 0.0f, 0); }
intptr_t ExtendedEffect::request21() { return sendRequest(21, 0, 0, nullptr, 0.0f, 0); }
void ExtendedEffect::op31(int32_t, bool) {}
void ExtendedEffect::op32(int32_t, bool) {}
bool ExtendedEffect::op33(int32_t, void*) { return false; }
bool ExtendedEffect::op34(int32_t, void*) { return false; }

// The answer is 2 when bit 256 of record_.attributeBits is set, and 0 otherwise. markAttribute256
// is the wrapper that sets or clears that bit.
intptr_t ExtendedEffect::effectKind() { return (record_.attributeBits & 256) ? 2 : 0; }

intptr_t ExtendedEffect::request22() { return sendRequest(22, 0, 0, nullptr, 0.0f, 0); }
intptr_t ExtendedEffect::request23() { return sendRequest(23, 0, 0, nullptr, 0.0f, 0); }
intptr_t ExtendedEffect::request24() { return sendRequest(24, 0, 0, nullptr, 0.0f, 0); }
// Each markAttribute wrapper forwards one fixed bit to EffectBase's markAttribute.
void ExtendedEffect::markAttribute1024(bool on) { markAttribute(1024, on); }
void ExtendedEffect::markAttribute2048(bool on) { markAttribute(2048, on); }
intptr_t ExtendedEffect::op36() { return 0; }
intptr_t ExtendedEffect::op37() { return 0; }

bool ExtendedEffect::request26(void* p, intptr_t v, int32_t i)
{
    // Only the low byte of i is sent as the index, so 257 arrives as 1. request25 below sends i
    // whole.
    return sendRequest(26, i & 0xff, v, p, 0.0f, 0) != 0;
}

bool ExtendedEffect::request27(void* p, intptr_t v) { return sendRequest(27, 0, v, p, 0.0f, 0) != 0; }

bool ExtendedEffect::request25(void* p, intptr_t v, int32_t i)
{
    return sendRequest(25, i, v, p, 0.0f, 0) != 0;
}

bool ExtendedEffect::request28() { return sendRequest(28, 0, 0, nullptr, 0.0f, 0) != 0; }
bool ExtendedEffect::request29() { return sendRequest(29, 0, 0, nullptr, 0.0f, 0) != 0; }
bool ExtendedEffect::op38(void*, intptr_t, bool) { return false; }
bool ExtendedEffect::op39(void*, intptr_t) { return false; }
bool ExtendedEffect::op40(void*, intptr_t) { return false; }
intptr_t ExtendedEffect::spareQueryA() { return 0; }
intptr_t ExtendedEffect::spareQueryB() { return 0; }
// f travels in the opt slot, and every other slot is zero.
intptr_t ExtendedEffect::request30(float f) { return sendRequest(30, 0, 0, nullptr, f, 0); }
bool ExtendedEffect::request31(intptr_t v, void* p) { return sendRequest(31, 0, v, p, 0.0f, 0) != 0; }
bool ExtendedEffect::request32(void* p) { return sendRequest(32, 0, 0, p, 0.0f, 0) != 0; }
bool ExtendedEffect::request33(void* p) { return sendRequest(33, 0, 0, p, 0.0f, 0) != 0; }
intptr_t ExtendedEffect::request34() { return sendRequest(34, 0, 0, nullptr, 0.0f, 0); }

intptr_t ExtendedEffect::request35(int32_t i, intptr_t v, void* p, float f)
{
    // Unlike the other wrappers, this one passes all four caller values through to the host.
    return sendRequest(35, i, v, p, f, 0);
}

bool ExtendedEffect::request37(void* p) { return sendRequest(37, 0, 0, p, 0.0f, 0) != 0; }
void ExtendedEffect::markAttribute256(bool on) { markAttribute(256, on); }
void ExtendedEffect::markAttribute512(bool on) { markAttribute(512, on); }
intptr_t ExtendedEffect::request38() { return sendRequest(38, 0, 0, nullptr, 0.0f, 0); }
intptr_t ExtendedEffect::request39(void* p) { return sendRequest(39, 0, 0, p, 0.0f, 0); }
bool ExtendedEffect::request40(void* p) { return sendRequest(40, 0, 0, p, 0.0f, 0) != 0; }
intptr_t ExtendedEffect::request41() { return sendRequest(41, 0, 0, nullptr, 0.0f, 0); }
bool ExtendedEffect::request42() { return sendRequest(42, 0, 0, nullptr, 0.0f, 0) != 0; }
bool ExtendedEffect::op41(void*) { return false; }
bool ExtendedEffect::op42(intptr_t, void*) { return false; }

void ExtendedEffect::setBlockSizeAndRate(int32_t frames, float rate)
{
    // request16 and request17 return these two fields after their requests.
    blockSize = frames;
    sampleRate = rate;
}

bool ExtendedEffect::op44(bool) { return false; }
bool ExtendedEffect::op45(void*) { return false; }
bool ExtendedEffect::op46(void*) { return false; }
bool ExtendedEffect::vendorText(char*) { return false; }
bool ExtendedEffect::op48(void*) { return false; }
intptr_t ExtendedEffect::op49() { return 0; }
intptr_t ExtendedEffect::vendorSpecific(int32_t, intptr_t, void*, float) { return 0; }
intptr_t ExtendedEffect::op51(void*) { return 0; }
intptr_t ExtendedEffect::op54() { return 0; }
bool ExtendedEffect::op55(int32_t, intptr_t) { return false; }
intptr_t ExtendedEffect::op52() { return 0; }
intptr_t ExtendedEffect::op53() { return 0; }
bool ExtendedEffect::op56(int32_t, void*) { return false; }
bool ExtendedEffect::op57() { return false; }
// This is the fixed answer to opGetInterfaceVersion.
intptr_t ExtendedEffect::interfaceVersion() { return 2200; }
intptr_t ExtendedEffect::op62(int32_t, void*) { return 0; }
// Unlike op62 and op64, this default answers -1 rather than 0.
intptr_t ExtendedEffect::op63(int32_t, void*) { return -1; }
intptr_t ExtendedEffect::op64(int32_t, void*) { return 0; }
bool ExtendedEffect::op65(int32_t) { return false; }
bool ExtendedEffect::op66(int32_t, void*) { return false; }
bool ExtendedEffect::op67() { return false; }
bool ExtendedEffect::op68() { return false; }

bool ExtendedEffect::askBeginEdit(int32_t index)
{
    // The parameter index goes in the request's index slot.
    return sendRequest(reqBeginEdit, index, 0, nullptr, 0.0f, 0) != 0;
}

bool ExtendedEffect::askEndEdit(int32_t index)
{
    return sendRequest(reqEndEdit, index, 0, nullptr, 0.0f, 0) != 0;
}

bool ExtendedEffect::request45(void* p)
{
    // A null p returns false without calling the host at all.
    return p ? sendRequest(45, 0, 0, p, 0.0f, 0) != 0 : false;
}
