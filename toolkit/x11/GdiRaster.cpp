#include "toolkit/x11/GdiRaster.h"

#include <cstdlib>

namespace gdi {

namespace {

// ceil(n / d - 1/2) for d > 0, in integers: the quotient rounded to the
// nearest whole number, halves going down.
int32_t roundHalfDown(int64_t n, int64_t d)
{
    // ceil((2n - d) / 2d)
    const int64_t num = 2 * n - d;
    const int64_t den = 2 * d;
    int64_t q = num / den;
    if (num % den != 0 && num > 0)
        ++q;
    return static_cast<int32_t>(q);
}

}  // namespace

void linePixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::vector<Pixel>& out)
{
    const int64_t dx = static_cast<int64_t>(x1) - x0;
    const int64_t dy = static_cast<int64_t>(y1) - y0;
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const int64_t length = adx >= ady ? adx : ady;
    out.reserve(out.size() + static_cast<size_t>(length));
    for (int64_t i = 0; i < length; ++i) {
        if (adx >= ady) {
            const int64_t step = dx > 0 ? i : -i;
            // Exact y is step * dy / dx; normalised to a positive divisor.
            const int32_t across = dx > 0 ? roundHalfDown(step * dy, dx) : roundHalfDown(-step * dy, -dx);
            out.push_back({static_cast<int32_t>(x0 + step), y0 + across});
        } else {
            const int64_t step = dy > 0 ? i : -i;
            const int32_t across = dy > 0 ? roundHalfDown(step * dx, dy) : roundHalfDown(-step * dx, -dy);
            out.push_back({x0 + across, static_cast<int32_t>(y0 + step)});
        }
    }
}

}  // namespace gdi
