#include "lv2/TransportTracker.h"

#include <algorithm>
#include <cmath>

namespace {

// How far a host's position may stray from where the last one has moved to
// and still be steady playback, for hosts that give no time:frame. Hosts
// round: one widely used DAW gives the beat in bar to 1/1920 of a beat,
// others count 960 ticks to the beat, and each of two positions is rounded,
// so their distance can be a whole 1/960 beat off the frames between them.
// 1/128 of a beat is seven and a half times that, and still no locate anyone
// makes: 4 ms at 120 beats a minute, 23 ms at 20. A locate shorter than that
// is taken for rounding; the LFO then stays at most 1/128 beat off the host.
constexpr double kRoundingTolerance = 1.0 / 128.0;   // beats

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
      position(0.0),
      tempo(0.0),
      speed(0.0),
      reported(0.0),
      framesSinceReport(0.0),
      info{}
{
}

// The rule that tells steady playback from a locate. time:frame counts the
// transport in whole frames, so when both positions carry one it decides
// alone: the frame must have moved on by the frames played times the speed,
// to within less than one frame (at speed 1 or 0 that is exact equality),
// whatever the beat fields say. Without it the beats decide, to within
// kRoundingTolerance. A tempo or speed that changed somewhere in the frames
// since the last position puts the new one between where the old and the
// new rate would have taken it; a tempo change is no locate. Both measures
// start from the host's last position, not from the one handed on, so
// neither a tempo ramp nor a tempo the host rounded to a float adds up over
// a long run.
bool TransportTracker::continues(double quarterNotes, std::optional<double> frame,
                                 double newSpeed, double newTempo,
                                 double quarterNotesPerBeat) const
{
    if (frame && reportedFrame) {
        const double atOld = *reportedFrame + framesSinceReport * speed;
        const double atNew = *reportedFrame + framesSinceReport * newSpeed;
        return *frame > std::min(atOld, atNew) - 1.0 && *frame < std::max(atOld, atNew) + 1.0;
    }
    const double minutes = framesSinceReport / sampleRate / 60.0;
    const double atOld = reported + minutes * tempo * speed;
    const double atNew = reported + minutes * newTempo * newSpeed;
    const double slack = kRoundingTolerance * quarterNotesPerBeat;
    return quarterNotes >= std::min(atOld, atNew) - slack &&
           quarterNotes <= std::max(atOld, atNew) + slack;
}

void TransportTracker::take(const HostPosition& p)
{
    const bool wasKnown = known;
    const bool wasRolling = known && speed != 0.0;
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
    const double quarterNotes = *at * perBeat;
    const double quarterNotesPerMinute = bpm * perBeat;
    // A frame that is no number tells nothing; the beats decide then.
    const std::optional<double> frame =
        p.frame && std::isfinite(*p.frame) ? p.frame : std::nullopt;

    const bool started = !wasKnown || (!wasRolling && *p.speed != 0.0);
    const bool located =
        wasKnown && !continues(quarterNotes, frame, *p.speed, quarterNotesPerMinute, perBeat);
    if (started || located) {
        changed = true;
        position = quarterNotes;
    }
    known = true;
    tempo = quarterNotesPerMinute;
    speed = *p.speed;
    reported = quarterNotes;
    reportedFrame = frame;
    framesSinceReport = 0.0;
}

const TransportInfo* TransportTracker::current()
{
    if (!known || !std::isfinite(position))
        return nullptr;
    info.position = position;
    info.tempo = tempo;
    info.timeFlags = kTimeFieldsValid | (changed ? kTransportChanged : 0);
    return &info;
}

void TransportTracker::advance(uint32_t frames)
{
    if (known) {
        position += frames / sampleRate * tempo / 60.0 * speed;
        framesSinceReport += frames;
    }
    changed = false;
}
