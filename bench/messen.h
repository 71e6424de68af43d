#pragma once

// What the benchmark's measurements share: a series of figures and its statistics, the clocks,
// the process's CPU time, the allocation count, how the runs are set, and the measurements
// themselves, one file each.
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace oszi {
class Form1;
}

namespace messen {

struct Reihe
{
    std::vector<double> werte;

    bool leer() const { return werte.empty(); }
    double median() const
    {
        std::vector<double> w = werte;
        std::sort(w.begin(), w.end());
        const size_t n = w.size();
        return n == 0 ? 0 : n % 2 ? w[n / 2] : (w[n / 2 - 1] + w[n / 2]) / 2;
    }
    // The q-quantile (0 ... 1), nearest rank.
    double quantil(double q) const
    {
        if (werte.empty())
            return 0;
        std::vector<double> w = werte;
        std::sort(w.begin(), w.end());
        const size_t i = size_t(std::ceil(q * double(w.size()))) - 1;
        return w[std::min(i, w.size() - 1)];
    }
    double min() const { return werte.empty() ? 0 : *std::min_element(werte.begin(), werte.end()); }
    double max() const { return werte.empty() ? 0 : *std::max_element(werte.begin(), werte.end()); }
};

// "  name    median unit (min ..., max ...)"
inline void zeile(const char *name, const Reihe &r, const char *einheit, int stellen = 0)
{
    std::printf("  %-44s %10.*f %-8s (min %.*f, max %.*f)\n", name, stellen, r.median(), einheit,
        stellen, r.min(), stellen, r.max());
}

std::int64_t jetztNs(); // the monotonic clock, comparable between threads and processes
double prozessCpuSekunden(); // every thread of this process
long allokationenBisher(); // malloc, calloc and realloc calls so far (0 where not counted)
bool allokationenGezaehlt();
long spitzenSpeicherKb(long pid); // VmHWM of a process, -1 if it cannot be read

extern const int PolsterBytes; // how far this build's code is shifted (polster.cpp)

// How this run is set.
struct Lauf
{
    bool x11 = false;
    bool wayland = false;
    int runden = 41;
    const char *selbst = nullptr; // this program, for its child processes
    int fehler = 0; // measurements that found a fault; the run exits non-zero then
};

// The measurements.
void tempo(oszi::Form1 &f, Lauf &l); // tempo.cpp: the sweep's pace and the parts of a step
void lageVergleichen(Lauf &l); // tempo.cpp: the pace at other code layouts (child processes)
void leerlauf(Lauf &l); // tempo.cpp: CPU while the window is open and the sweep stopped
void eingabe(oszi::Form1 &f, Lauf &l); // eingabe.cpp: the input's wait, real input through X11
void takte(Lauf &l); // takte.cpp: the frames as the display sees them
void pixel(oszi::Form1 &f, Lauf &l); // pixel.cpp: the window against the backing image
void start(Lauf &l); // start.cpp: start-up and memory against a standalone label window

// Child modes of this program (takte.cpp): the sweep run on its own for the frames.
int kindSweep(int argc, char **argv);

} // namespace messen
