#pragma once

#include <chrono>
#include <cstdint>

namespace oszi {

// The monotonic clock of the program and its benchmark, nanoseconds: the frame pacer's beat,
// the step profile's timestamps, the benchmark's times.
inline std::int64_t monotonNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace oszi
