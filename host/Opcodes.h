// The opcodes a host sends through dispatchEntry and the requests the effect
// sends back through the host's callback. Only the named ones carry behaviour.
#pragma once

#include <cstdint>

enum Opcode : int32_t {
    opOpen = 0,
    opClose = 1,
    opSetProgram = 2,
    opGetProgram = 3,
    opSetProgramName = 4,
    opGetProgramName = 5,
    opGetParamUnit = 6,
    opGetParamText = 7,
    opGetParamName = 8,
    opGetMeter = 9,
    opSetSampleRate = 10,
    opSetBlockSize = 11,
    opSetActive = 12,
    opEditorRect = 13,
    opEditorOpen = 14,
    opEditorClose = 15,
    opEditorIdle = 19,
    opIdentify = 22,
    opGetBlob = 23,
    opSetBlob = 24,
    opParamFromText = 27,
    opGetIndexedProgramName = 29,
    opGetKind = 35,
    opSetBlockSizeAndRate = 43,
    opGetVendorText = 47,
    opVendorSpecific = 50,
    opGetInterfaceVersion = 58,
    opKeyDown = 59,
    opKeyUp = 60,
    opSetKnobMode = 61,
    opLastExtended = 68,
};

enum HostRequest : int32_t {
    reqAutomate = 0,
    reqHostVersion = 1,
    reqIdle = 3,
    reqGetTime = 7,
    // The editor asks for its window to be resized: index = width, value =
    // height, in pixels; a non-zero answer means the host has resized it.
    reqSizeWindow = 15,
    reqBeginEdit = 43,
    reqEndEdit = 44,
};
