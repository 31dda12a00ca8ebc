// PositionReader: reads the fields of a time:Position atom object that the
// transport tracker needs. Made at instantiation with the host's URID map;
// reading maps nothing, so it is safe on the audio thread.
#pragma once

#include "lv2/TransportTracker.h"

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

class PositionReader {
public:
    explicit PositionReader(const LV2_URID_Map& map);

    // False when `atom` is not a time:Position object; `out` is then left as
    // it was. A field in any numeric atom type is read; others stay empty.
    bool read(const LV2_Atom& atom, HostPosition& out) const;

private:
    std::optional<double> number(const LV2_Atom& atom) const;

    LV2_URID atomObject;
    LV2_URID atomBlank;   // what hosts before atom 1.8 send objects as
    LV2_URID atomInt;
    LV2_URID atomLong;
    LV2_URID atomFloat;
    LV2_URID atomDouble;
    LV2_URID timePosition;
    LV2_URID timeBeat;
    LV2_URID timeBar;
    LV2_URID timeBarBeat;
    LV2_URID timeBeatsPerBar;
    LV2_URID timeBeatUnit;
    LV2_URID timeBeatsPerMinute;
    LV2_URID timeSpeed;
    LV2_URID timeFrame;
};
