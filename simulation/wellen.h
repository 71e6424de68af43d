#pragma once

#include <cstdint>

namespace oszi {

struct Strahl;

// The generated waves, one per mode option; manual deflection has no generator.
enum class Welle { Sinus, Rechteck, Saegezahn };

// The program's pi: the 15-digit decimal constant, not the full-precision one, so that
// the sine's phase is the instrument's own to the last bit.
inline constexpr double Pi = 3.14159265358979;

// The period the frequency slider's value stands for: tenths of a time unit (value * 0.1).
double PeriodeAusRegler(std::int32_t wert);

// The frequency slider's change: the beam's time rescaled so that the wave's phase survives,
// Zeit * (new / old), and the new period set.
void PeriodeWechseln(Strahl &strahl, std::int32_t wert);

// Time elapsed since the start of the current period: Zeit - Periode * floor(Zeit / Periode),
// unclamped (by rounding it can fall a hair outside 0 ... Periode).
double ZeitInPeriode(double zeit, double periode);

// The waveform generators: the beam's y (screen pixels) at time `zeit` for a wave of
// period `periode` (> 0) and amplitude `a` (0 ... 250 in the wave modes), centred on row 250.
float SinusY(double zeit, double periode, std::int32_t a);
float RechteckY(double zeit, double periode, std::int32_t a);
float SaegezahnY(double zeit, double periode, std::int32_t a);

} // namespace oszi
