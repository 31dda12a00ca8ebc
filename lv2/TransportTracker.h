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

// Audio thread only. Hosts send a position once per block or only when their
// transport changes, and round it as they like; in between, the tracker moves
// the position on by itself at the host's tempo and speed. What it hands the
// effect during steady playback is that rolled-on position, never the host's
// rounded one: the effect realigns its LFO whenever a position is lower than
// the one before, and a host's rounding can fall below the true position.
class TransportTracker {
public:
    explicit TransportTracker(double sampleRate);

    // A time:Position arrived. One that lacks its tempo, its speed or a
    // position (a running beat, or bar, beat in bar and beats per bar), or
    // has a field that is no number or makes no sense, leaves the host's time
    // unknown until a usable one arrives: the effect then runs at its free
    // rate. A start (from stopped, or from unknown) or a locate marks the
    // transport as changed and hands on the host's own position; anything
    // that continues the last position is steady playback (see continues).
    void take(const HostPosition& position);

    // The record for the block about to run, with the position and tempo in
    // quarter notes; null while the host's time is unknown. Valid until the
    // next call of any operation here.
    const TransportInfo* current();

    // `frames` have been played: the position moves on and the change has
    // been told.
    void advance(uint32_t frames);

private:
    // Whether a position of `quarterNotes` (and `frame`, when the host gave
    // one), arriving with `newSpeed` and `newTempo`, continues the last one.
    bool continues(double quarterNotes, std::optional<double> frame, double newSpeed,
                   double newTempo, double quarterNotesPerBeat) const;

    double sampleRate;
    bool known;                     // the fields below describe the host's time
    bool changed;                   // a start or locate not yet told to the effect
    double position;                // what the effect gets, in quarter notes
    double tempo;                   // quarter notes per minute
    double speed;
    double reported;                // the host's last position, in quarter notes
    std::optional<double> reportedFrame;   // and its time:frame, when it gave one
    double framesSinceReport;       // played since that position arrived
    TransportInfo info;             // what current() hands out
};
