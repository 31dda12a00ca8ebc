// The LV2 plug-in's ports: which index carries what, and how each control
// port is described to hosts. The plug-in, its editor and the program that
// writes its Turtle description all read this table, so they cannot disagree.
#pragma once

#include "effect/Parameters.h"

#include <cstdint>

// The second port interface of Gyre.lv2: its control ports hold the units
// users read (Hz, %, shape and note numbers) where the first one's held the
// effect's 0..1 values. LV2 asks for a new URI when ports change meaning, so
// that a session saved with the old ports finds no plug-in rather than one
// that reads Pitch 0.5 as 0.5 Hz. Changes that keep the ports' meaning count
// in lv2:minorVersion and lv2:microVersion instead.
constexpr const char* kPluginUri = "urn:kestrova:gyre2";
// The editor as the bundle's X11 UI (lv2ui/), where the build has one.
constexpr const char* kUiUri = "urn:kestrova:gyre2#ui";

// Control ports 0 to 9 carry parameters 0 to 9, in the effect's order, port 4
// Speed as the free rate in Hz; port 10 carries Speed as a note value. Each
// holds the unit of the editor's field for it; PortUnits turns it into the
// effect's value and back.
constexpr uint32_t kFirstControlPort = 0;
constexpr uint32_t kPortSpeedRate = kFirstControlPort + kSpeed;
constexpr uint32_t kPortSpeedNote = 10;
constexpr uint32_t kControlPortCount = 11;
constexpr uint32_t kPortInLeft = 11;
constexpr uint32_t kPortInRight = 12;
constexpr uint32_t kPortOutLeft = 13;
constexpr uint32_t kPortOutRight = 14;
constexpr uint32_t kPortTime = 15;   // atom sequence of time:Position, optional
constexpr uint32_t kPortCount = 16;

// The unit a control port holds, which is also how it maps to the effect.
enum class PortUnit {
    PitchHz,       // 1 to 5000
    Percent,       // 0 to 100
    RateHz,        // the free LFO rate, 0.01 to 10
    ShapeNumber,   // enumeration 0 to 4: Sine, Square, Saw pos., Saw neg., Triangle
    NoteNumber,    // enumeration 0 to 17: 1/1 to 1/32 D, the editor's note menu
    Toggle,        // 0 or 1; on above 0, as LV2 says of a toggle
};

struct ControlPortInfo {
    const char* symbol;
    int32_t parameter;     // the effect's parameter the port stands for
    PortUnit unit;
    const char* comment;   // what the value does, for hosts that show it
};

extern const ControlPortInfo kControlPorts[kControlPortCount];

struct AudioPortInfo {
    uint32_t index;
    const char* symbol;
    const char* name;
    bool input;
};

extern const AudioPortInfo kAudioPorts[4];
