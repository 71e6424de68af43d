#pragma once

// A slice of the running sweep: Start clicked, the sweep stopped by the pump's driver at its
// n-th step (so that no timer is pending in the pump), timed by the wall clock and by the
// process's CPU time; and loops of the same number of steps for comparison.
#include "messung.h"
#include "schrittprofil.h"

namespace bench {

struct Tempo
{
    double wand = 0; // steps per second, wall clock
    double cpu = 0; // steps per CPU second of the process
};

struct Scheibe
{
    Tempo tempo;
    double allokationenProSchritt = 0;
    oszi::Schrittprofil profil; // the benchmark's build: the slice's steps, part by part
};

// As many steps as the busy delay alone makes in about 60 ms.
long schritteProScheibe();

// One slice of `schritte` steps of the sweep as the front panel is set now. While it lives
// it marks the pumps in which the window repaints in the step profile.
class Scheibentreiber
{
public:
    explicit Scheibentreiber(oszi::Form1 &f);
    ~Scheibentreiber();
    Scheibentreiber(const Scheibentreiber &) = delete;
    Scheibentreiber &operator=(const Scheibentreiber &) = delete;

    Scheibe scheibe(long schritte);

private:
    oszi::Form1 &m_f;
    class Merker;
    Merker *m_merker;
    long m_schritte = 0, m_pumpen = 0;
    bool m_scheibeLaeuft = false;
};

// A loop of `schritte` steps, each `schritt()`.
template <class Schritt> Tempo schleife(long schritte, Schritt &&schritt)
{
    const double cpu0 = prozessCpuSekunden();
    const std::int64_t a = monotonNs();
    for (long i = 0; i < schritte; ++i)
        schritt();
    const double s = double(monotonNs() - a) / 1e9;
    return { double(schritte) / s, double(schritte) / (prozessCpuSekunden() - cpu0) };
}

} // namespace bench
