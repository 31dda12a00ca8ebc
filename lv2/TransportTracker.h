// TransportTracker: what the host last said about musical time, carried from
// block to block and turned into the transport record the effect asks for.
// Lives as long as its plug-in instance.
#pragma once

#include "host/TransportInfo.h"

#include <cstdint>
#include <optional>

// The fields of one time:Position that the tracker reads. A field the host
// left out, or sent as something other than a number, is empty.
struct HostPosition {
    std::optional<double> beat;             // running beat number from bar 0
    std::optional<double> bar;              // bar number, from 0
    std::optional<double> barBeat;          // beat within the bar
    std::optional<double> beatsPerBar;
    std::optional<double> beatUnit;         // note value of a beat: 4 is a quarter
    std::optional<double> beatsPerMinute;
    std::optional<double> speed;            // 0 stopped, 1 rolling, -1 backwards
    std::optional<double> frame;            // the transport's place in audio frames
};

// Audio thread only. The host sends a position when its transport changes and
// is silent while it rolls on; in between, the tracker moves the position on
// by itself at the host's tempo and speed.
class TransportTracker {
public:
    explicit TransportTracker(double sampleRate);

    // A time:Position arrived. One that lacks its tempo, its speed or a
    // position (a running beat, or bar, beat in bar and beats per bar), or
    // has a field that is no number or makes no sense, leaves the host's time
    // unknown until a usable one arrives: the effect then runs at its free
    // rate. A start (from stopped, or from unknown) or a position away from
    // where the last one has moved to marks the transport as changed.
    void take(const HostPosition& position);

    // The record for the block about to run, with the position and tempo in
    // quarter notes; null while the host's time is unknown. Valid until the
    // next call of any operation here.
    const TransportInfo* current();

    // `frames` have been played: the position moves on and the change has
    // been told.
    void advance(uint32_t frames);

private:
    // Differences up to one frame's worth of beats are the host's rounding,
    // not a jump; the floor covers a stopped transport.
    double jumpTolerance(double beatsPerMinute) const;

    double sampleRate;
    bool known;                     // the fields below describe the host's time
    bool changed;                   // a start or jump not yet told to the effect
    double beats;                   // position of the next frame, in the host's beats
    double beatsPerMinute;
    double speed;
    double quarterNotesPerBeat;     // 4 / beat unit
    TransportInfo info;             // what current() hands out
};
