#pragma once

#include <cstdint>

namespace oszi {

inline constexpr std::int32_t Verzoegerungsdurchlaeufe = 10000;

// The sweep's busy delay: counts a 32-bit integer from 1 up to 10000, one pass at a time.
// It is the instrument's pace, so it is real work: the counter lives in memory (volatile),
// the compiler can neither drop nor shorten the loop, and the function is built with the
// same flags in every build type. Returns the counter's final value (10001).
std::int32_t Verzoegerung();

} // namespace oszi
