/*
 * Tests TransportTracker, which turns the host's positions into the TransportInfo the effect
 * reads. Each test builds a tracker at 44100 Hz, hands it positions with take, lets frames pass
 * with advance, and reads current(), which is null until a usable position arrives and again after
 * an unusable one. Tables of cases cover which forms of position are read or refused, how the
 * position rolls on at tempo and speed between the host's updates, and when kTransportChanged is
 * raised: on a start, or on a locate beyond the tolerance, and not on the host's rounding.
 */
#include "lv2/TransportTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Frames passed to advance turn into time through this rate: at 120 quarter notes a minute, 22050
// frames is one beat.
constexpr double kRate = 44100.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A rolling host at 120 quarter notes per minute, beat 8.
HostPosition rolling(double beat = 8.0)
{
    HostPosition p;
    p.beat = beat;
    p.beatsPerMinute = 120.0;
    p.speed = 1.0;
    return p;
}

// When usable is false the tracker must give null, so quarterNotes and tempo go unread and
// refusals leave them 0.
struct FormCase {
    const char* what;
    HostPosition position;
    bool usable;
    double quarterNotes;   // position handed to the effect
    double tempo;          // quarter notes per minute
};

// Returns a copy with one optional field set or cleared through a pointer to member; calls nest to
// change two fields, as the eighth-note cases do.
HostPosition with(HostPosition p, std::optional<double> HostPosition::*field,
                  std::optional<double> v)
{
    p.*field = v;
    return p;
}

// Clears the running beat so the position must come from the bar fields: barForm(2, 4, 0.5) is 2 *
// 4 + 0.5 = 8.5 quarter notes, as the table expects.
HostPosition barForm(double bar, double beatsPerBar, double barBeat)
{
    HostPosition p = rolling();
    p.beat.reset();
    p.bar = bar;
    p.beatsPerBar = beatsPerBar;
    p.barBeat = barBeat;
    return p;
}

// Eighth-note case: beat 16 at beat unit 8 is 16 * 4 / 8 = 8 quarter notes. Last case: beat 1e308
// at beat unit 1 is 4e308 quarter notes, past the largest double of about 1.8e308, so it is
// refused though each field is finite.
const FormCase kForms[] = {
    {"running beat", rolling(), true, 8.0, 120.0},
    {"bar, beats per bar and beat in bar", barForm(2, 4, 0.5), true, 8.5, 120.0},
    // Eighth-note beats: 240 of them a minute is 120 quarter notes.
    {"eighth-note beats", with(with(rolling(16.0), &HostPosition::beatUnit, 8.0),
                               &HostPosition::beatsPerMinute, 240.0), true, 8.0, 120.0},
    {"negative beat, a count-in", rolling(-2.5), true, -2.5, 120.0},
    {"running beat wins over the bar", with(barForm(2, 4, 0.5), &HostPosition::beat, 3.0),
     true, 3.0, 120.0},
    {"no tempo", with(rolling(), &HostPosition::beatsPerMinute, std::nullopt), false, 0, 0},
    {"no speed", with(rolling(), &HostPosition::speed, std::nullopt), false, 0, 0},
    {"no position", with(rolling(), &HostPosition::beat, std::nullopt), false, 0, 0},
    {"bar without beats per bar",
     with(barForm(2, 4, 0.5), &HostPosition::beatsPerBar, std::nullopt), false, 0, 0},
    {"NaN beat", rolling(kNaN), false, 0, 0},
    {"NaN bar beat", barForm(2, 4, kNaN), false, 0, 0},
    {"NaN tempo", with(rolling(), &HostPosition::beatsPerMinute, kNaN), false, 0, 0},
    {"infinite tempo", with(rolling(), &HostPosition::beatsPerMinute, kInf), false, 0, 0},
    {"NaN speed", with(rolling(), &HostPosition::speed, kNaN), false, 0, 0},
    {"tempo 0", with(rolling(), &HostPosition::beatsPerMinute, 0.0), false, 0, 0},
    {"negative tempo", with(rolling(), &HostPosition::beatsPerMinute, -120.0), false, 0, 0},
    {"beat unit 0", with(rolling(), &HostPosition::beatUnit, 0.0), false, 0, 0},
    {"NaN beat unit", with(rolling(), &HostPosition::beatUnit, kNaN), false, 0, 0},
    {"no beats in a bar", barForm(2, 0, 0.5), false, 0, 0},
    // Whole-note beats: finite in beats, beyond double in quarter notes.
    {"position beyond range once in quarter notes",
     with(rolling(1e308), &HostPosition::beatUnit, 1.0), false, 0, 0},
};

} // namespace

// With no position taken, advance has nothing to roll on, and current stays null.
TEST(TransportTracker, KnowsNothingUntilAPositionArrives)
{
    TransportTracker t(kRate);
    EXPECT_EQ(t.current(), nullptr);
    t.advance(512);
    EXPECT_EQ(t.current(), nullptr);
}

TEST(TransportTracker, ReadsEachFormOfPositionOrRefusesIt)
{
    // A fresh tracker per case keeps an earlier case's position from deciding this one.
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.what);
        TransportTracker t(kRate);
        t.take(c.position);
        const TransportInfo* info = t.current();
        if (!c.usable) {
            EXPECT_EQ(info, nullptr);
            continue;
        }
        ASSERT_NE(info, nullptr);
        // Exact equality holds because every expected value here is exact in a double.
        EXPECT_EQ(info->position, c.quarterNotes);
        EXPECT_EQ(info->tempo, c.tempo);
        EXPECT_EQ(info->timeFlags & kTimeFieldsValid, kTimeFieldsValid);
    }
}

// Refusing a position drops the good one before it rather than rolling on from it, and the next
// usable position is flagged as a start.
TEST(TransportTracker, AnUnusablePositionForgetsTheGoodOneBeforeIt)
{
    TransportTracker t(kRate);
    t.take(rolling());
    t.advance(512);
    t.take(rolling(kNaN));
    EXPECT_EQ(t.current(), nullptr);
    t.take(rolling(9.0));
    ASSERT_NE(t.current(), nullptr);
    EXPECT_EQ(t.current()->timeFlags & kTransportChanged, kTransportChanged)
        << "knowing the time again is a start";
}

TEST(TransportTracker, MovesOnAtTempoAndSpeedWhileTheHostIsSilent)
{
    struct SpeedCase {
        double speed;
        double after;   // quarter notes after one beat's worth of frames
    };
    // After one beat's frames the position moves by speed beats: 0.5 gives 8.5, -1 gives 7, 0
    // stays at 8; the tempo stays 120 whatever the speed.
    const SpeedCase cases[] = {{1.0, 9.0}, {0.0, 8.0}, {0.5, 8.5}, {-1.0, 7.0}};
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.speed);
        TransportTracker t(kRate);
        t.take(with(rolling(), &HostPosition::speed, c.speed));
        t.advance(22050);   // half a second: one beat at 120
        ASSERT_NE(t.current(), nullptr);
        EXPECT_DOUBLE_EQ(t.current()->position, c.after);
        EXPECT_EQ(t.current()->tempo, 120.0);
    }
}

TEST(TransportTracker, FlagsAStartOnlyUntilTheNextBlock)
{
    TransportTracker t(kRate);
    t.take(rolling());
    ASSERT_NE(t.current(), nullptr);
    // The first usable position is a start; the flag is gone after the next advance.
    EXPECT_EQ(t.current()->timeFlags, kTimeFieldsValid | kTransportChanged);
    t.advance(64);
    EXPECT_EQ(t.current()->timeFlags, kTimeFieldsValid);
}

TEST(TransportTracker, FlagsAStartFromStoppedButNotAStop)
{
    TransportTracker t(kRate);
    t.take(rolling());
    t.advance(64);
    const double here = t.current()->position;
    // Speed 0 at the position reached is a stop and raises no flag; speed 1 again after it does.
    t.take(with(rolling(here), &HostPosition::speed, 0.0));
    EXPECT_EQ(t.current()->timeFlags, kTimeFieldsValid) << "stopping";
    t.advance(64);
    t.take(with(rolling(here), &HostPosition::speed, 0.0));
    EXPECT_EQ(t.current()->timeFlags, kTimeFieldsValid) << "still stopped";
    t.take(rolling(here));
    EXPECT_EQ(t.current()->timeFlags, kTimeFieldsValid | kTransportChanged) << "starting";
}

TEST(TransportTracker, TellsALocateFromTheHostsRounding)
{
    // 1000 frames played between the two positions: at 120, this far.
    const double moved = 1000 * 120.0 / 60.0 / kRate;
    // A tick of 1/960 is about 0.00104 quarter notes, well inside the tolerance of 1/128 of a host
    // beat.
    const double tick = 1.0 / 960.0;
    const double tolerance = 1.0 / 128.0;
    // moved is 1000 * 2 / 44100, about 0.0454 quarter notes, so at is where the tracker has rolled
    // to.
    const double at = 8.0 + moved;
    struct LocateCase {
        const char* what;
        HostPosition before;
        HostPosition after;
        bool located;
    };
    // Beat 16 at 240 eighth notes a minute is the same time and tempo as rolling(), but the host's
    // beat count moves twice as fast, hence 2 * moved below.
    const HostPosition eighths = with(with(rolling(16.0), &HostPosition::beatUnit, 8.0),
                                      &HostPosition::beatsPerMinute, 240.0);
    const auto eighthsAt = [&](double beat) { return with(eighths, &HostPosition::beat, beat); };
    const auto framed = [](HostPosition p, double frame) {
        return with(p, &HostPosition::frame, frame);
    };
    const auto faster = [](double beat) {
        return with(rolling(beat), &HostPosition::beatsPerMinute, 180.0);
    };
    // When both positions carry a frame, a frame that moved by exactly the 1000 frames played
    // rules out a locate even with the beat a bar off; a frame one off is a locate. A frame
    // missing from either side, or NaN, leaves the beat to decide. With the tempo raised to 180,
    // the host may be anywhere from 8 + moved to 8 + 1.5 * moved.
    const LocateCase cases[] = {
        {"exactly where it has moved to", rolling(), rolling(at), false},
        {"a float's rounding of the beat in bar", rolling(), rolling(at + 4e-7), false},
        {"a tick of 960 off, both ends rounded", rolling(), rolling(at - tick), false},
        {"just inside the tolerance", rolling(), rolling(at + 0.99 * tolerance), false},
        {"just beyond it", rolling(), rolling(at - 1.01 * tolerance), true},
        {"a beat back", rolling(), rolling(at - 1.0), true},
        {"sixteen bars on", rolling(), rolling(at + 64.0), true},
        // The tolerance counts the host's beats, here eighth notes.
        {"eighth-note beats, inside", eighths, eighthsAt(16.0 + 2 * moved + 0.99 * tolerance),
         false},
        {"eighth-note beats, beyond", eighths, eighthsAt(16.0 + 2 * moved + 1.01 * tolerance),
         true},
        {"the frame moved on by what was played, the beat a bar off",
         framed(rolling(), 5000), framed(rolling(at + 4.0), 6000), false},
        {"the frame one off, the beat exact", framed(rolling(), 5000), framed(rolling(at), 6001),
         true},
        {"a frame only in the new position: the beat decides", rolling(),
         framed(rolling(at + 4.0), 6000), true},
        {"a frame that is no number: the beat decides", framed(rolling(), 5000),
         framed(rolling(at), kNaN), false},
        // 120 became 180 somewhere in the 1000 frames: the host is anywhere
        // between where the two tempos take it.
        {"tempo raised in between", rolling(), faster(8.0 + 1.3 * moved), false},
        {"tempo raised, beyond where either takes it", rolling(),
         faster(8.0 + 1.5 * moved + 1.01 * tolerance), true},
    };
    // Each case starts from its own tracker: take, 1000 frames, take, then only the changed flag
    // is checked.
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.what);
        TransportTracker t(kRate);
        t.take(c.before);
        t.advance(1000);
        t.take(c.after);
        ASSERT_NE(t.current(), nullptr);
        EXPECT_EQ((t.current()->timeFlags & kTransportChanged) != 0, c.located);
    }
}

TEST(TransportTracker, HandsOnItsOwnPositionUntilALocate)
{
    // Here moved is 64 * 2 / 44100, about 0.0029 quarter notes.
    const double moved = 64 * 120.0 / 60.0 / kRate;
    TransportTracker t(kRate);
    t.take(rolling(8.0));
    t.advance(64);
    // The host's rounding puts it behind where the tracker has rolled on to;
    // the effect would take a lower position for a step back.
    t.take(rolling(8.0 + moved - 1.0 / 1920.0));
    ASSERT_NE(t.current(), nullptr);
    // The host's position is 1/1920 behind, inside the tolerance, so the tracker keeps its own and
    // the effect never sees a step back.
    EXPECT_DOUBLE_EQ(t.current()->position, 8.0 + moved);
    EXPECT_EQ(t.current()->timeFlags, kTimeFieldsValid);
    t.advance(64);
    t.take(rolling(2.0));
    // Past the tolerance the host's position replaces the tracker's exactly and is flagged.
    EXPECT_EQ(t.current()->position, 2.0) << "a locate gives the host's position";
    EXPECT_EQ(t.current()->timeFlags, kTimeFieldsValid | kTransportChanged);
}
