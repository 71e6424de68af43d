/*
 * Computes the beam's y for three waves centred on Mittellinie; square and sawtooth first reduce
 * the time to one period. Since y grows downwards, adding to Mittellinie lowers the beam.
 */
#include "wellen.h"

#include "prozessor.h"
#include "sinus.h"
#include "strahl.h"

#include <cmath>

namespace oszi {

double PeriodeAusRegler(std::int32_t wert)
{
    return static_cast<double>(wert) * 0.1;
}

void PeriodeWechseln(Strahl &s, std::int32_t wert)
{
    const double p = PeriodeAusRegler(wert);
    // Needs the old Periode, so it comes first: 2.5 of 10 becomes 1.25 of 5, still a quarter.
    s.Zeit = s.Zeit * (p / s.Periode);
    s.Periode = p;
}

double ZeitInPeriode(double zeit, double periode)
{
    const double q = zeit / periode;
    const double n = std::floor(q);
    return zeit - periode * n;
}

float SinusY(double zeit, double periode, std::int32_t a)
{
    double w = zeit * 2.0;
    w = w * Pi;
    w = w / periode;
    const double s = sinus(w);
    const double y = static_cast<double>(a) * s + static_cast<double>(Mittellinie);
    return static_cast<float>(y);
}

float RechteckY(double zeit, double periode, std::int32_t a)
{
    const double r = ZeitInPeriode(zeit, periode);
    const double h = periode / 2.0;
    const std::int32_t y = r < h ? Mittellinie + a : Mittellinie - a;
    return static_cast<float>(y);
}

float SaegezahnY(double zeit, double periode, std::int32_t a)
{
    const std::int32_t zweiA = 2 * a;
    const double k = static_cast<double>(zweiA) / periode;
    const double r = ZeitInPeriode(zeit, periode);
    double v = k * r;
    v = v - static_cast<double>(a);
    // With a = 100 and period 10, y goes from 350 at r = 0 through 250 at r = 5 towards 150.
    const double y = static_cast<double>(Mittellinie) - v;
    return static_cast<float>(y);
}

} // namespace oszi
