// Scale: the one rule between the editor's logical pixels and the device
// pixels of a frame drawn larger, and the scales a frame can be drawn at.
// Everything that maps a coordinate either way goes through these functions.
#pragma once

#include "toolkit/Geometry.h"

#include <cstdint>

namespace scale {

// Percent. The artwork is drawn for each of these and for nothing between.
constexpr int32_t kOffered[] = {100, 125, 150, 175, 200, 250, 300};
constexpr int32_t kOfferedCount = sizeof kOffered / sizeof kOffered[0];

constexpr bool isOffered(int32_t percent)
{
    for (int32_t p : kOffered) {
        if (p == percent)
            return true;
    }
    return false;
}

// Position of `percent` in kOffered, or -1.
constexpr int32_t indexOf(int32_t percent)
{
    for (int32_t i = 0; i < kOfferedCount; ++i) {
        if (kOffered[i] == percent)
            return i;
    }
    return -1;
}

// Division rounding toward minus infinity, which C++'s does not for a
// negative dividend.
constexpr int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Logical to device, rounding half up: D(v) = floor((v * p + 50) / 100).
// Coordinates map, not lengths: a rectangle's width is D(right) - D(left),
// so that neighbours keep their shared edge.
constexpr int32_t toDevice(int32_t v, int32_t percent)
{
    return static_cast<int32_t>(floorDiv(static_cast<int64_t>(v) * percent + 50, 100));
}

inline Point toDevice(const Point& p, int32_t percent)
{
    return Point(toDevice(p.x, percent), toDevice(p.y, percent));
}

inline Rect toDevice(const Rect& r, int32_t percent)
{
    return Rect(toDevice(r.left, percent), toDevice(r.top, percent), toDevice(r.right, percent),
                toDevice(r.bottom, percent));
}

// Device to logical, for input: the logical pixel whose device block
// [D(v), D(v + 1)) holds device pixel d, floor((d * 100 + 49) / p). So
// L(D(v)) == v at every offered scale, and a press on any pixel drawn for a
// logical pixel lands on that pixel. The plain floor(d * 100 / p) is not
// that inverse where D rounds down (125 %: D(1) = 1, but 100 / 125 gives 0).
constexpr int32_t toLogical(int32_t d, int32_t percent)
{
    return static_cast<int32_t>(floorDiv(static_cast<int64_t>(d) * 100 + 49, percent));
}

inline Point toLogical(const Point& p, int32_t percent)
{
    return Point(toLogical(p.x, percent), toLogical(p.y, percent));
}

// The smallest logical rectangle whose device rectangle covers `r`: what a
// frame repaints for a device area the window system reports.
inline Rect coveringLogical(const Rect& r, int32_t percent)
{
    return Rect(toLogical(r.left, percent), toLogical(r.top, percent),
                toLogical(r.right - 1, percent) + 1, toLogical(r.bottom - 1, percent) + 1);
}

}  // namespace scale
