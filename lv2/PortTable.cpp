#include "lv2/PortTable.h"

namespace {

constexpr const char* kNoteSuffix = "_note";

// Ports whose comment is about LV2's ports rather than the parameter alone:
// Sync decides which of Speed's two ports sets the LFO, and each of those
// says when it does. Every other port says what its parameter's comment says.
struct PortComment {
    int32_t parameter;
    PortKind kind;
    const char* comment;
};

constexpr PortComment kPortComments[] = {
    {kSync, PortKind::Toggle,
     "Locks the LFO to the host's tempo and position, given on the time port. "
     "Decides which Speed port sets the LFO: Speed Note while on, Speed while off."},
    {kSpeed, PortKind::Continuous,
     "Free LFO rate. Sets the LFO while Sync is off, and the editor's Speed knob then "
     "writes it; while Sync is on, Speed Note does, and this port is kept as it is."},
    {kSpeed, PortKind::Note,
     "One LFO cycle per note value at the host's tempo. Sets the LFO while Sync is "
     "on, and the editor's Speed knob and note menu then write it; while Sync is "
     "off, Speed does, and this port is kept as it is. Without the host's tempo the "
     "LFO runs at the free rate the note value stands for."},
};

constexpr int lengthOf(const char* text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

constexpr bool symbolsFit()
{
    for (const ParamInfo& info : kParams) {
        if (lengthOf(info.id) + lengthOf(kNoteSuffix) >= kSymbolCapacity)
            return false;
    }
    return true;
}
static_assert(symbolsFit(), "a parameter's id and \"_note\" must fit a port symbol");

// A switch is a toggle; a rate's first port, in Hz, is continuous like any
// value in a unit.
constexpr PortKind portKindOf(ParamKind kind)
{
    switch (kind) {
    case ParamKind::Switch:
        return PortKind::Toggle;
    case ParamKind::Shape:
        return PortKind::Shape;
    case ParamKind::Continuous:
    case ParamKind::Rate:
        break;
    }
    return PortKind::Continuous;
}

constexpr ControlPortInfo describe(int32_t parameter, PortKind kind, const char* suffix)
{
    ControlPortInfo port{};
    int n = 0;
    for (const char* c = kParams[parameter].id; *c; ++c)
        port.symbol[n++] = *c;
    for (const char* c = suffix; *c; ++c)
        port.symbol[n++] = *c;
    port.parameter = parameter;
    port.kind = kind;
    port.comment = kParams[parameter].comment;
    for (const PortComment& own : kPortComments) {
        if (own.parameter == parameter && own.kind == kind)
            port.comment = own.comment;
    }
    return port;
}

constexpr std::array<ControlPortInfo, kControlPortCount> controlPorts()
{
    std::array<ControlPortInfo, kControlPortCount> ports{};
    for (int32_t p = 0; p < kParamCount; ++p) {
        ports[p] = describe(p, portKindOf(kParams[p].kind), "");
        if (kParams[p].kind == ParamKind::Rate)
            ports[notePortOf(p)] = describe(p, PortKind::Note, kNoteSuffix);
    }
    return ports;
}

// Made while compiling, so that no host thread ever waits for it.
constexpr std::array<ControlPortInfo, kControlPortCount> kMadeControlPorts = controlPorts();

} // namespace

const std::array<ControlPortInfo, kControlPortCount> kControlPorts = kMadeControlPorts;

const AudioPortInfo kAudioPorts[4] = {
    {kPortInLeft, "in_l", "In L", true},
    {kPortInRight, "in_r", "In R", true},
    {kPortOutLeft, "out_l", "Out L", false},
    {kPortOutRight, "out_r", "Out R", false},
};
