#include "toolkit/x11/DecodedArtwork.h"

#include <map>
#include <mutex>

namespace x11 {

namespace {

// The resource numbers of a larger scale's artwork are the scale times a
// hundred plus the picture's place (12501); the 100 % ones are below that.
int32_t scaleOfResource(int32_t id) { return id >= 10000 ? id / 100 : 100; }

// A resource's pixels as decoded, or keyed on a colour.
struct Key {
    int32_t id;
    int64_t keyColour;   // -1: as decoded
    bool operator<(const Key& o) const
    {
        return id != o.id ? id < o.id : keyColour < o.keyColour;
    }
};
using Entries = std::map<Key, SharedPixels>;

std::mutex cacheLock;

// Emptied when the library is unloaded; a bitmap still alive then keeps its
// own share of its pixels.
Entries& cache()
{
    static Entries entries;
    return entries;
}

// Drops the larger scales' pictures that no bitmap holds, except those of
// `keep`.
void dropIdleScales(Entries& entries, int32_t keep)
{
    for (auto it = entries.begin(); it != entries.end();) {
        const int32_t scale = scaleOfResource(it->first.id);
        if (scale != 100 && scale != keep && it->second.use_count() == 1)
            it = entries.erase(it);
        else
            ++it;
    }
}

// The entry for `key`, made by `make` the first time.
SharedPixels cached(const Key& key, const std::function<bool(PixelRows&)>& make)
{
    std::lock_guard<std::mutex> hold(cacheLock);
    Entries& entries = cache();
    const auto found = entries.find(key);
    if (found != entries.end())
        return found->second;
    dropIdleScales(entries, scaleOfResource(key.id));
    SharedPixels made;
    try {
        auto rows = std::make_shared<PixelRows>();
        if (!make(*rows))
            return nullptr;
        made = rows;
        entries.emplace(key, made);
    } catch (const std::bad_alloc&) {
        // Nothing, or drawn this time and made again the next.
    }
    return made;
}

}  // namespace

SharedPixels decodedArtwork(int32_t id, const std::function<bool(PixelRows&)>& decode)
{
    return cached(Key{id, -1}, decode);
}

SharedPixels keyedArtwork(int32_t id, uint32_t key, const SharedPixels& pixels)
{
    if (!pixels)
        return nullptr;
    return cached(Key{id, key & 0xFFFFFF}, [&pixels, key](PixelRows& out) {
        const PixelRows& from = *pixels;
        out.width = from.width;
        out.height = from.height;
        out.pixels.resize(from.pixels.size());
        for (size_t i = 0; i < from.pixels.size(); ++i) {
            const uint32_t p = from.pixels[i] & 0xFFFFFFu;
            out.pixels[i] = p == (key & 0xFFFFFFu) ? 0u : (0xFF000000u | p);
        }
        return true;
    });
}

}  // namespace x11
