#pragma once

#include <cmath>
#include <cstdint>

namespace oszi {

// Every rounding to a whole number in the program goes through here: the nearest whole
// number, exact halves to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> -0).
// std::nearbyint follows the current rounding mode, which the program never changes from
// the default round-to-nearest-even.
inline double ganzzahlig(double v)
{
    return std::nearbyint(v);
}

// A fractional value converted to a 32-bit integer, halves to even. The callers keep v
// well inside the 32-bit range (screen and window pixels, slider values).
inline std::int32_t runden(double v)
{
    return static_cast<std::int32_t>(std::nearbyint(v));
}

} // namespace oszi
