// The LV2 plug-in's ports: which index carries what, and how each control
// port is described to hosts. The control ports follow from the parameter
// table (effect/Parameters.h) by LV2's rules here. The plug-in, its editor
// and the program that writes its Turtle description all read this table, so
// they cannot disagree.
#pragma once

#include "effect/Parameters.h"

#include <array>
#include <cstdint>

// The second port interface of Gyre.lv2: its control ports hold the units
// users read (Hz, %, shape and note numbers) where the first one's held the
// effect's 0..1 values. LV2 asks for a new URI when ports change meaning, so
// that a session saved with the old ports finds no plug-in rather than one
// that reads Pitch 0.5 as 0.5 Hz. Changes that keep the ports' meaning count
// in lv2:minorVersion and lv2:microVersion instead; a new port that is not
// lv2:connectionOptional (every control port here) needs a new URI as well.
constexpr const char* kPluginUri = "urn:kestrova:gyre2";
// The editor as the bundle's X11 UI (lv2ui/), where the build has one.
constexpr const char* kUiUri = "urn:kestrova:gyre2#ui";

// How a control port holds its parameter's value.
enum class PortKind {
    Continuous,   // in the parameter's unit, through its display scale: Hz, %
    Shape,        // enumeration 0 to 4: Sine, Square, Saw pos., Saw neg., Triangle
    Note,         // enumeration 0 to 17: 1/1 to 1/32 D, the editor's note menu
    Toggle,       // 0 or 1; on above 0, as LV2 says of a toggle
};

// How many rates come before `parameter`, or before the end for kParamCount.
constexpr uint32_t ratesBefore(int32_t parameter)
{
    uint32_t n = 0;
    for (int32_t p = 0; p < parameter; ++p)
        n += kParams[p].kind == ParamKind::Rate ? 1 : 0;
    return n;
}

// Control ports 0 to 9 carry parameters 0 to 9, in the effect's order, a
// rate as its free rate in Hz; after them each rate has a second port that
// carries it as a note value (Speed Note, port 10). Each holds the unit of
// the editor's field for it; PortUnits turns it into the effect's value and
// back. The audio ports and the time port follow.
constexpr uint32_t kFirstControlPort = 0;
constexpr uint32_t kControlPortCount = kParamCount + ratesBefore(kParamCount);
constexpr uint32_t kPortSpeedRate = kFirstControlPort + kSpeed;
// The port that carries a rate as a note value.
constexpr uint32_t notePortOf(int32_t rate)
{
    return kFirstControlPort + kParamCount + ratesBefore(rate);
}
constexpr uint32_t kPortSpeedNote = notePortOf(kSpeed);
constexpr uint32_t kPortInLeft = kFirstControlPort + kControlPortCount;
constexpr uint32_t kPortInRight = kPortInLeft + 1;
constexpr uint32_t kPortOutLeft = kPortInLeft + 2;
constexpr uint32_t kPortOutRight = kPortInLeft + 3;
constexpr uint32_t kPortTime = kPortInLeft + 4;   // atom sequence of time:Position, optional
constexpr uint32_t kPortCount = kPortTime + 1;

// Room for a parameter's id and "_note".
constexpr int kSymbolCapacity = 32;

struct ControlPortInfo {
    char symbol[kSymbolCapacity];   // the parameter's id; "_note" added for a note port
    int32_t parameter;              // the effect's parameter the port stands for
    PortKind kind;
    const char* comment;            // what the value does, for hosts that show it
};

extern const std::array<ControlPortInfo, kControlPortCount> kControlPorts;

struct AudioPortInfo {
    uint32_t index;
    const char* symbol;
    const char* name;
    bool input;
};

extern const AudioPortInfo kAudioPorts[4];
