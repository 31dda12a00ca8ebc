// PortUnits: what a value of one of Gyre.lv2's control ports means to the
// effect, and which port holds a parameter. The plug-in maps every port value
// through here before the effect sees it, and its editor maps through here
// what it shows and what it writes, so the two read the ports alike. Plain
// numbers only: nothing here needs LV2, a window or an effect.
#pragma once

#include "lv2/PortTable.h"

#include <cstdint>

// Stateless; any thread.
class PortUnits {
public:
    // The effect's value for a port value: the inverse of the mapping the
    // editor's fields show (Hz, %, shape and note number), computed in double
    // and rounded to float once. An effect value taken to the port and back
    // comes out bit for bit wherever the unit's floats are as dense as the
    // value's. Toggles give 1 above 0 and 0 otherwise; enumerations are not
    // rounded (the effect truncates a shape number and rounds a note number).
    // Values outside the range, infinities and NaN are not limited: they
    // reach the effect as they would through the DLL, whose engine copes.
    // A port index with no control answers 0.
    static float toEffect(uint32_t port, float portValue);

    // The port value that shows an effect value: the editor's mapping,
    // rounded to float once; the shape's or the note's number, which the
    // effect brings into range; 1 or 0 for a toggle (on above 0.5, as the
    // effect counts it). A port index with no control answers 0.
    static float toPort(uint32_t port, float effectValue);

    // The port that sets `parameter` while the effect's Sync value is
    // `effectSync`: Speed Note while Sync is on (above 0.5), Speed while it
    // is off; the parameter's own index for every other parameter. What the
    // editor's Speed knob writes, and which of the two the plug-in reads.
    // kControlPortCount, no port, for an index that is no parameter.
    static uint32_t portFor(int32_t parameter, float effectSync);

    // Whether `port` sets its parameter while the effect's Sync value is
    // `effectSync`: every control port but the Speed port Sync does not pick.
    static bool sets(uint32_t port, float effectSync);
};
