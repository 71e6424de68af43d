#pragma once

#include <cstdint>

namespace oszi {

// The screen's drawing area: SchirmSeite x SchirmSeite screen pixels, x from 0 at the left to
// the right, y from 0 at the top downwards; the centre lines at Mittellinie.
inline constexpr std::int32_t SchirmSeite = 500;
inline constexpr std::int32_t Mittellinie = SchirmSeite / 2;

// The beam's state. It belongs to the window and lives as long as it.
struct Strahl
{
    double Periode = 10.0; // period of the generated wave, time units; always > 0
    double Zeit = 0.0; // simulated time, time units; never negative, never falls
    double StrahlX = 0.0; // beam x, screen pixels; 0 ... 500 between two steps
    float StrahlY = static_cast<float>(Mittellinie); // beam y, screen pixels, single precision
    bool Angehalten = true; // true while the sweep is stopped
};

} // namespace oszi
