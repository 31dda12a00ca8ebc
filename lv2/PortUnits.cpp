#include "lv2/PortUnits.h"

#include "editor/EditorTexts.h"

namespace {

const DisplayScale* scaleOf(PortUnit unit)
{
    switch (unit) {
    case PortUnit::PitchHz:
        return &kPitchDisplay;
    case PortUnit::Percent:
        return &kPercentDisplay;
    case PortUnit::RateHz:
        return &kFreeRateDisplay;
    case PortUnit::ShapeNumber:
        return &kShapeDisplay;
    case PortUnit::NoteNumber:
        return &kNoteDisplay;
    case PortUnit::Toggle:
        break;
    }
    return nullptr;
}

bool isSynced(float effectSync) { return effectSync > 0.5f; }

} // namespace

float PortUnits::toEffect(uint32_t port, float portValue)
{
    if (port >= kControlPortCount)
        return 0.0f;
    const DisplayScale* scale = scaleOf(kControlPorts[port].unit);
    if (!scale)
        return portValue > 0.0f ? 1.0f : 0.0f;
    return valueShownAs(*scale, portValue);
}

float PortUnits::toPort(uint32_t port, float effectValue)
{
    if (port >= kControlPortCount)
        return 0.0f;
    switch (kControlPorts[port].unit) {
    case PortUnit::ShapeNumber:
        return static_cast<float>(shapeNumber(effectValue));
    case PortUnit::NoteNumber:
        return static_cast<float>(noteNumber(effectValue));
    case PortUnit::Toggle:
        return effectValue > 0.5f ? 1.0f : 0.0f;
    default:
        return static_cast<float>(scaleOf(kControlPorts[port].unit)->shown(effectValue));
    }
}

uint32_t PortUnits::portFor(int32_t parameter, float effectSync)
{
    if (parameter < 0 || parameter >= kParamCount)
        return kControlPortCount;
    if (parameter == kSpeed)
        return isSynced(effectSync) ? kPortSpeedNote : kPortSpeedRate;
    return kFirstControlPort + static_cast<uint32_t>(parameter);
}

bool PortUnits::sets(uint32_t port, float effectSync)
{
    if (port >= kControlPortCount)
        return false;
    return portFor(kControlPorts[port].parameter, effectSync) == port;
}
