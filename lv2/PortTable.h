// The LV2 plug-in's ports: which index carries what, and how each control
// port is described to hosts. The plug-in and the program that writes its
// Turtle description both read this table, so the two cannot disagree.
#pragma once

#include "effect/Parameters.h"

#include <cstdint>

constexpr const char* kPluginUri = "urn:kestrova:gyre";

// Control ports 0 to 9 carry parameters 0 to 9, in the effect's order. Each
// carries the effect's own 0..1 value unchanged, so a port set to v gives the
// effect exactly the float a host of the DLL sets with v: no scaling to Hz or
// percent can do that (a float port in Hz over 1..5000 has about a tenth as
// many values as 0..1 has floats, and a percent port loses one value in six).
constexpr uint32_t kFirstControlPort = 0;
constexpr uint32_t kPortInLeft = 10;
constexpr uint32_t kPortInRight = 11;
constexpr uint32_t kPortOutLeft = 12;
constexpr uint32_t kPortOutRight = 13;
constexpr uint32_t kPortTime = 14;   // atom sequence of time:Position, optional
constexpr uint32_t kPortCount = 15;

enum class ControlKind {
    Continuous,    // any value in 0..1
    Toggle,        // 0 or 1; the effect counts it on above 0.5
    Enumeration,   // the wave shapes, at 0, 0.25, 0.5, 0.75 and 1
};

struct ControlPortInfo {
    const char* symbol;
    ControlKind kind;
    bool coefficient;      // units:coef: 1 is unity, which the DLL shows as 100 %
    const char* comment;   // how the value maps to what it does
};

extern const ControlPortInfo kControlPorts[kParamCount];

struct AudioPortInfo {
    uint32_t index;
    const char* symbol;
    const char* name;
    bool input;
};

extern const AudioPortInfo kAudioPorts[4];
