#pragma once

// What the benchmark's measurements share: a series of figures and its statistics, the
// process's CPU time, the allocation count, the run's settings, the display Qt opened (for
// connections and children of their own) and the figures it reports (their results file:
// ergebnisdatei.h), and the table of measurements (main.cpp), one file each.
#include "ergebnisdatei.h"
#include "uhr.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace oszi {
class Form1;
}
struct xcb_connection_t;

namespace bench {

using oszi::monotonNs; // the clock of every measurement, comparable between processes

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

double prozessCpuSekunden(); // every thread of this process
long allokationenBisher(); // malloc, calloc and realloc calls so far (0 where not counted)
bool allokationenGezaehlt();

extern const int PolsterBytes; // how far this build's code is shifted (polster.cpp)

// A run: its settings, the window (for the measurements that use it), and what it found.
struct Kontext
{
    bool x11 = false, wayland = false; // the platform Qt opened
    QByteArray anzeige; // on X11 the display Qt opened, by name, for connections of our own
    int durchgaenge = 41; // rounds of each measurement's alternating slices
    const char *selbst = nullptr; // this program, for its child processes
    oszi::Form1 *fenster = nullptr;
    const char *messung = ""; // the measurement running
    int fehler = 0; // the faults found; the run exits non-zero then
    std::vector<Wert> werte;

    // The environment of a child that is to open what Qt opened here: its platform and, on X11,
    // its display (Qt may have been given -platform or -display). Qt's Wayland platform takes
    // the compositor its environment names (WAYLAND_DISPLAY), which the child's keeps.
    QProcessEnvironment kindUmgebung() const;

    // A figure for the results file, under the running measurement; one that cannot be true
    // (below 0, above `hoechstens`: unmoeglich()) is a fault of the run instead, and is left out.
    void wert(const QString &groesse, double w, const char *einheit,
        double hoechstens = std::numeric_limits<double>::infinity())
    {
        const Wert x { QString::fromUtf8(messung), groesse, w, QString::fromUtf8(einheit),
            hoechstens };
        if (pruefen(x))
            werte.push_back(x);
    }
    // Whether a figure can be true; where it cannot, that is said and the run fails.
    bool pruefen(const Wert &x)
    {
        const QString grund = unmoeglich(x);
        if (!grund.isEmpty())
            fehlerMelden(QStringLiteral("FAULT: ") + grund + QStringLiteral("; not a result"));
        return grund.isEmpty();
    }
    // A fault of the measurement (an input handled before it was sent, a child that did not
    // report): said, and the run fails.
    void fehlerMelden(const QString &text)
    {
        std::printf("\n%s: %s\n", messung, qPrintable(text));
        ++fehler;
    }
};

// One measurement of the table: its name for --nur, what it measures (for --liste), whether
// it needs the front panel of this process, and the function.
struct Messung
{
    const char *name;
    const char *was;
    bool mitFenster;
    void (*messen)(Kontext &k);
};

// The measurements, each in the file of its name.
void tempo(Kontext &k);
void versteckt(Kontext &k);
void zeitgeber(Kontext &k);
void eingabe(Kontext &k);
void leerlauf(Kontext &k);
void lage(Kontext &k);
void takte(Kontext &k);
void start(Kontext &k);

#ifdef OSZI_DAMAGE
// A connection of this process to the X display Qt opened, with the DAMAGE extension (takte.cpp),
// and the type of its notifications in `nachricht`; nullptr where the display has no DAMAGE.
xcb_connection_t *damageVerbindung(const Kontext &k, int &nachricht);
#endif

// Child mode of this program (takte.cpp): the sweep run on its own for the frames.
int kindStrahllauf(int argc, char **argv);

// The front panel set to the sine of amplitude 200 at time base 1000 (a wrap every 500 steps,
// and with it a full-screen frame), or to manual mode at time base 10.
void sinusEinstellen(oszi::Form1 &f);
void manuellEinstellen(oszi::Form1 &f);

} // namespace bench
