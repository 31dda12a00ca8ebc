#include "lv2/TransportTracker.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinJumpTolerance = 1e-6;   // beats

// The position in beats from bar 0, or empty when the fields give none.
std::optional<double> beatsFrom(const HostPosition& p)
{
    if (p.beat)
        return *p.beat;
    if (p.bar && p.barBeat && p.beatsPerBar && *p.beatsPerBar > 0.0)
        return *p.bar * *p.beatsPerBar + *p.barBeat;
    return std::nullopt;
}

} // namespace

TransportTracker::TransportTracker(double sampleRate)
    : sampleRate(sampleRate),
      known(false),
      changed(false),
      beats(0.0),
      beatsPerMinute(0.0),
      speed(0.0),
      quarterNotesPerBeat(1.0),
      info{}
{
}

double TransportTracker::jumpTolerance(double bpm) const
{
    return std::max(bpm / 60.0 / sampleRate, kMinJumpTolerance);
}

void TransportTracker::take(const HostPosition& p)
{
    const bool wasKnown = known;
    const bool wasRolling = known && speed != 0.0;
    const double expected = beats;
    known = false;

    const std::optional<double> at = beatsFrom(p);
    if (!at || !p.beatsPerMinute || !p.speed)
        return;
    const double unit = p.beatUnit.value_or(4.0);
    const double perBeat = 4.0 / unit;
    const double bpm = *p.beatsPerMinute;
    // Everything handed on must stay a finite number in quarter notes.
    if (!(unit > 0.0) || !(bpm > 0.0) || !std::isfinite(*p.speed) ||
        !std::isfinite(*at * perBeat) || !std::isfinite(bpm * perBeat))
        return;

    const bool started = !wasKnown || (!wasRolling && *p.speed != 0.0);
    const bool jumped = wasKnown && !(std::fabs(*at - expected) <= jumpTolerance(bpm));
    changed = changed || started || jumped;
    known = true;
    beats = *at;
    beatsPerMinute = bpm;
    speed = *p.speed;
    quarterNotesPerBeat = perBeat;
}

const TransportInfo* TransportTracker::current()
{
    const double position = beats * quarterNotesPerBeat;
    if (!known || !std::isfinite(position))
        return nullptr;
    info.position = position;
    info.tempo = beatsPerMinute * quarterNotesPerBeat;
    info.timeFlags = kTimeFieldsValid | (changed ? kTransportChanged : 0);
    return &info;
}

void TransportTracker::advance(uint32_t frames)
{
    if (known)
        beats += frames / sampleRate * beatsPerMinute / 60.0 * speed;
    changed = false;
}
