// KeyRecord: one key event from the host for the editor, built on the stack for
// the key opcodes and passed by reference.
#pragma once

#include <cstdint>

struct KeyRecord {
    int32_t character;   // the opcode's index
    uint8_t virtualKey;  // low byte of the opcode's value
    uint8_t modifiers;   // low byte of the opcode's opt, truncated toward zero
};
