/*
 * Converts between a control port's unit and the effect's value. It looks the port up in
 * kControlPorts and picks a scale by the port's kind: the parameter's own display scale for
 * continuous and shape ports, the shared note scale for note ports, and none for toggles. portFor
 * and sets share one rule for the two Speed ports, keyed on the effect's Sync value, so the
 * adapter and the editor agree on which port is live.
 */
#include "lv2/PortUnits.h"

namespace {

// The scale a port shows its parameter in; none for a toggle.
const DisplayScale* scaleOf(const ControlPortInfo& port)
{
    switch (port.kind) {
    case PortKind::Continuous:
    case PortKind::Shape:
        return &kParams[port.parameter].display;
    case PortKind::Note:
        return &kNoteDisplay;
    case PortKind::Toggle:
        break;
    }
    return nullptr;
}

// This is the same threshold the toggle case in toPort uses, so a Sync of exactly 0.5 counts as
// off.
bool isSynced(float effectSync) { return effectSync > 0.5f; }

} // namespace

float PortUnits::toEffect(uint32_t port, float portValue)
{
    if (port >= kControlPortCount)
        return 0.0f;
    const DisplayScale* scale = scaleOf(kControlPorts[port]);
    if (!scale)
        return portValue > 0.0f ? 1.0f : 0.0f;
    return valueShownAs(*scale, portValue);
}

float PortUnits::toPort(uint32_t port, float effectValue)
{
    if (port >= kControlPortCount)
        return 0.0f;
    switch (kControlPorts[port].kind) {
    case PortKind::Shape:
        return static_cast<float>(shapeNumber(effectValue));
    case PortKind::Note:
        return static_cast<float>(noteNumber(effectValue));
    case PortKind::Toggle:
        return effectValue > 0.5f ? 1.0f : 0.0f;
    case PortKind::Continuous:
        break;
    }
    // Only continuous ports reach this line, and scaleOf always gives them their parameter's
    // scale, so the pointer is not null here.
    return static_cast<float>(scaleOf(kControlPorts[port])->shown(effectValue));
}

uint32_t PortUnits::portFor(int32_t parameter, float effectSync)
{
    if (parameter < 0 || parameter >= kParamCount)
        return kControlPortCount;
    // Only a rate has a note port; for any other parameter Sync is irrelevant and its own index is
    // the answer.
    if (kParams[parameter].kind == ParamKind::Rate && isSynced(effectSync))
        return notePortOf(parameter);
    return kFirstControlPort + static_cast<uint32_t>(parameter);
}

bool PortUnits::sets(uint32_t port, float effectSync)
{
    if (port >= kControlPortCount)
        return false;
    return portFor(kControlPorts[port].parameter, effectSync) == port;
}
