// EffectRecord: the plain exchange record a host receives from main and drives
// the effect through. Embedded in the effect object, so it lives exactly as
// long as the effect.
#pragma once

#include <cstddef>
#include <cstdint>

struct EffectRecord;

// Four-character codes are int32 values whose most significant byte holds the
// first character: 'ZavP' is stored as the bytes P, v, a, Z.
constexpr int32_t fourCharCode(const char (&code)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}

// The answer and the value argument are pointer-sized: 4 bytes in the 32-bit
// build, where that is the host's int32, and 8 bytes in the 64-bit build,
// where reqGetTime answers a pointer through the same return value.
typedef intptr_t (*HostRequestFn)(EffectRecord* record, int32_t code, int32_t index,
                                  intptr_t value, void* ptr, float opt);
typedef intptr_t (*DispatchFn)(EffectRecord* record, int32_t opcode, int32_t index,
                               intptr_t value, void* ptr, float opt);
typedef void (*ProcessFn)(EffectRecord* record, float** inputs, float** outputs, int32_t frames);
typedef void (*SetParamFn)(EffectRecord* record, int32_t index, float value);
typedef float (*GetParamFn)(EffectRecord* record, int32_t index);

constexpr int32_t kRecordSignature = fourCharCode("ZavP");

// Attribute bits of the record.
constexpr int32_t kAttrEditor = 1;   // the effect has an editor
constexpr int32_t kAttr8 = 8;        // meaning lies with the host
constexpr int32_t kAttr16 = 16;      // meaning lies with the host

struct EffectRecord {
    int32_t signature;               // always 'ZavP'
    DispatchFn dispatchEntry;        // [UI thread] every opcode
    ProcessFn processAddEntry;       // [audio thread] adds the output to the buffers
    SetParamFn setParamEntry;        // [either thread] stores one parameter value
    GetParamFn getParamEntry;        // [either thread] reads one parameter value
    int32_t programCount;            // 9
    int32_t paramCount;              // 10
    int32_t inputCount;              // 1 from the base, 2 for this effect
    int32_t outputCount;             // 2
    int32_t attributeBits;           // 25 once the effect and its editor are built
    int32_t reservedA;               // 0, never changed
    int32_t reservedB;               // 0, never changed
    int32_t auxA;                    // 0 unless assignAuxA changes it
    int32_t auxB;                    // 0 unless assignAuxB changes it
    int32_t auxC;                    // 0 unless assignAuxC changes it
    float auxFloat;                  // 1.0, never changed
    void* effectObject;              // the EffectBase that embeds this record
    void* hostData;                  // the host's; null from us, never touched again
    int32_t effectId;                // 'NoEf' from the base, 'Qrm3' for this effect
    int32_t effectRevision;          // 1
    ProcessFn processReplaceEntry;   // [audio thread] overwrites the buffers
    char tail[60];                   // reserved, all zero
};

// The 32-bit layout is what 32-bit hosts were built against, byte for byte.
#define GYRE_RECORD_OFFSET(field, at32, at64)                                             \
    static_assert(offsetof(EffectRecord, field) == (sizeof(void*) == 4 ? (at32) : (at64)), \
                  "host record layout: " #field)
GYRE_RECORD_OFFSET(signature, 0, 0);
GYRE_RECORD_OFFSET(dispatchEntry, 4, 8);
GYRE_RECORD_OFFSET(processAddEntry, 8, 16);
GYRE_RECORD_OFFSET(setParamEntry, 12, 24);
GYRE_RECORD_OFFSET(getParamEntry, 16, 32);
GYRE_RECORD_OFFSET(programCount, 20, 40);
GYRE_RECORD_OFFSET(paramCount, 24, 44);
GYRE_RECORD_OFFSET(inputCount, 28, 48);
GYRE_RECORD_OFFSET(outputCount, 32, 52);
GYRE_RECORD_OFFSET(attributeBits, 36, 56);
GYRE_RECORD_OFFSET(reservedA, 40, 60);
GYRE_RECORD_OFFSET(reservedB, 44, 64);
GYRE_RECORD_OFFSET(auxA, 48, 68);
GYRE_RECORD_OFFSET(auxB, 52, 72);
GYRE_RECORD_OFFSET(auxC, 56, 76);
GYRE_RECORD_OFFSET(auxFloat, 60, 80);
GYRE_RECORD_OFFSET(effectObject, 64, 88);
GYRE_RECORD_OFFSET(hostData, 68, 96);
GYRE_RECORD_OFFSET(effectId, 72, 104);
GYRE_RECORD_OFFSET(effectRevision, 76, 108);
GYRE_RECORD_OFFSET(processReplaceEntry, 80, 112);
GYRE_RECORD_OFFSET(tail, 84, 120);
#undef GYRE_RECORD_OFFSET
static_assert(sizeof(EffectRecord) == (sizeof(void*) == 4 ? 144 : 184), "host record size");
