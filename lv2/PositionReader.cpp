/*
 * Parses time:Position objects with URIDs mapped once in the constructor, so reading compares
 * integers only. read checks the atom's type and body size and the object's otype, then walks
 * every property. It turns each numeric value into a double through number and writes the gathered
 * fields to `out` only once the walk is done.
 */
#include "lv2/PositionReader.h"

#include <cstring>

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

namespace {

// The body of a scalar atom as a number, or nothing when the atom is too
// short to hold one.
template <typename T>
std::optional<double> scalarBody(const LV2_Atom& atom)
{
    // A body too short for T gives empty rather than reading past the atom.
    if (atom.size < sizeof(T))
        return std::nullopt;
    T value;
    // The body starts right after the atom header, so &atom + 1 is its first byte; memcpy copies
    // it without relying on its alignment.
    std::memcpy(&value, &atom + 1, sizeof(T));
    return static_cast<double>(value);
}

} // namespace

PositionReader::PositionReader(const LV2_URID_Map& map)
    : atomObject(map.map(map.handle, LV2_ATOM__Object)),
      atomBlank(map.map(map.handle, LV2_ATOM__Blank)),
      atomInt(map.map(map.handle, LV2_ATOM__Int)),
      atomLong(map.map(map.handle, LV2_ATOM__Long)),
      atomFloat(map.map(map.handle, LV2_ATOM__Float)),
      atomDouble(map.map(map.handle, LV2_ATOM__Double)),
      timePosition(map.map(map.handle, LV2_TIME__Position)),
      timeBeat(map.map(map.handle, LV2_TIME__beat)),
      timeBar(map.map(map.handle, LV2_TIME__bar)),
      timeBarBeat(map.map(map.handle, LV2_TIME__barBeat)),
      timeBeatsPerBar(map.map(map.handle, LV2_TIME__beatsPerBar)),
      timeBeatUnit(map.map(map.handle, LV2_TIME__beatUnit)),
      timeBeatsPerMinute(map.map(map.handle, LV2_TIME__beatsPerMinute)),
      timeSpeed(map.map(map.handle, LV2_TIME__speed)),
      timeFrame(map.map(map.handle, LV2_TIME__frame))
{
}

std::optional<double> PositionReader::number(const LV2_Atom& atom) const
{
    if (atom.type == atomInt)
        return scalarBody<int32_t>(atom);
    if (atom.type == atomLong)
        return scalarBody<int64_t>(atom);
    if (atom.type == atomFloat)
        return scalarBody<float>(atom);
    if (atom.type == atomDouble)
        return scalarBody<double>(atom);
    return std::nullopt;
}

bool PositionReader::read(const LV2_Atom& atom, HostPosition& out) const
{
    // A body shorter than the object header cannot hold otype, so such an atom is rejected before
    // the cast.
    if ((atom.type != atomObject && atom.type != atomBlank) ||
        atom.size < sizeof(LV2_Atom_Object_Body))
        return false;
    const LV2_Atom_Object* object = reinterpret_cast<const LV2_Atom_Object*>(&atom);
    if (object->body.otype != timePosition)
        return false;
    // A fresh HostPosition leaves fields this event lacks empty, rather than carrying them over
    // from an earlier event.
    HostPosition p;
    LV2_ATOM_OBJECT_FOREACH (object, property) {
        // A value that is not numeric gives empty, and it still replaces a value set earlier for
        // the same key; keys not listed below are skipped.
        const std::optional<double> v = number(property->value);
        if (property->key == timeBeat)
            p.beat = v;
        else if (property->key == timeBar)
            p.bar = v;
        else if (property->key == timeBarBeat)
            p.barBeat = v;
        else if (property->key == timeBeatsPerBar)
            p.beatsPerBar = v;
        else if (property->key == timeBeatUnit)
            p.beatUnit = v;
        else if (property->key == timeBeatsPerMinute)
            p.beatsPerMinute = v;
        else if (property->key == timeSpeed)
            p.speed = v;
        else if (property->key == timeFrame)
            p.frame = v;
    }
    out = p;
    return true;
}
