#pragma once

#include <cmath>
#include <cstdint>

namespace oszi {

// Every rounding of a fractional value to a whole number, and every conversion of one to a
// 32-bit integer, goes through here (but an edge on Qt's device grid, which is rounded as Qt
// rounds it: qtKante, platform/fenstersystem/qtverhalten.h): the nearest whole number, exact halves
// to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0). std::nearbyint follows the
// current rounding mode, which the program never changes from the default round-to-nearest-even.
// The callers keep v well inside the 32-bit range (screen and window pixels, slider values).
inline std::int32_t runden(double v)
{
    return static_cast<std::int32_t>(std::nearbyint(v));
}

} // namespace oszi
