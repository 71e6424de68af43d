#pragma once

#include <cstdint>

namespace oszi {

// The screen's drawing area: SchirmSeite x SchirmSeite screen pixels, x from 0 at the left,
// y from 0 at the top; the centre lines at Mittellinie.
inline constexpr std::int32_t SchirmSeite = 500;
inline constexpr std::int32_t Mittellinie = SchirmSeite / 2;

// The beam's state. It belongs to the window and lives as long as it.
// Screen coordinates: pixels of the 500 x 500 drawing area, x to the right, y downwards
// (a larger y is lower on the screen); the centre lines are at 250.
struct Strahl
{
    double Periode = 10.0; // period of the generated wave, time units; always > 0
    double Zeit = 0.0; // simulated time, time units; never negative, never falls
    double StrahlX = 0.0; // beam x, screen pixels; 0 ... 500 between two steps
    float StrahlY = static_cast<float>(Mittellinie); // beam y, screen pixels, single precision
    bool Angehalten = true; // true while the sweep is stopped
};

} // namespace oszi
