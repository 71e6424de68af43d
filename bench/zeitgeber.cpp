// What a pending timer costs a pump, the reason none is pending in a sweep. Qt's own event
// dispatcher reads the clock once more a pump while its list of timers is not empty, and no
// more for a second timer (6.4.2, 6.11.2), so the pumps without one must have none: the pixmap
// cache's flush timer (started by the first image loaded, the group box frame's, and up for
// 30 s) is stopped first, and this thread's timers are looked for before and after. Slices of
// 256 pumps alone, without and with one 60 s timer waiting, in quartets without, with, with,
// without, so that the machine's drift cancels; 100 quartets a round. The cost is the median
// of the quartets' differences where its 95 % interval lies above 0; where it does not, the
// cost is not told from nothing, and the interval's upper end is given as the most it can be.
#include "form1.h"
#include "messung.h"

#include <QAbstractEventDispatcher>
#include <QPixmapCache>
#include <QTimer>

namespace bench {

namespace {

// The timers pending in this thread. Qt hands out timer ids from 1 on, a freed one first
// (6.4.2, 6.11.2), so the ids in use stay below the most timers there ever were at once.
int wartendeZeitgeber()
{
    QAbstractEventDispatcher &d = *QAbstractEventDispatcher::instance();
    int n = 0;
    for (int id = 1; id < 4096; ++id)
        n += d.remainingTime(id) >= 0;
    return n;
}

} // namespace

void zeitgeber(Kontext &k)
{
    oszi::Form1 &f = *k.fenster;
    QPixmapCache::clear();
    // Wayland's wait for a frame callback is a timer too (100 ms): pumped until it is over.
    const std::int64_t bis = monotonNs() + 5'000'000'000;
    while (wartendeZeitgeber() && monotonNs() < bis)
        f.pumpen();
    if (const int n = wartendeZeitgeber()) {
        k.fehlerMelden(QString::number(n)
            + " timer(s) pending before the measurement; it would measure what one more costs");
        return;
    }

    constexpr int Pumpen = 256;
    auto proPumpe = [&](bool mitZeitgeber) {
        QTimer wartend;
        if (mitZeitgeber)
            wartend.start(60000);
        const std::int64_t a = monotonNs();
        for (int i = 0; i < Pumpen; ++i)
            f.pumpen();
        return double(monotonNs() - a) / Pumpen;
    };
    Reihe kosten, ohne;
    for (int q = 0; q < 100 * k.durchgaenge; ++q) {
        const double a1 = proPumpe(false), b1 = proPumpe(true), b2 = proPumpe(true);
        const double a2 = proPumpe(false);
        kosten.werte.push_back((b1 + b2 - a1 - a2) / 2);
        ohne.werte.push_back((a1 + a2) / 2);
    }
    if (wartendeZeitgeber()) {
        k.fehlerMelden(QStringLiteral("a timer came up during the measurement"));
        return;
    }

    // The median's 95 % interval: the ranks n/2 ± 1.96 √n / 2 of the differences.
    const double n = double(kosten.werte.size()), breite = 0.98 / std::sqrt(n);
    const double unten = kosten.quantil(0.5 - breite), oben = kosten.quantil(0.5 + breite);
    std::printf("\nA pump alone costs %.1f ns without a timer pending (median of %zu quartets of "
                "%d pumps a slice)\n",
        ohne.median(), kosten.werte.size(), Pumpen);
    k.wert("one pump without a timer pending", ohne.median(), "ns");
    if (unten > 0) {
        std::printf("A pending timer costs each pump %.1f ns (95 %% interval %.1f to %.1f)\n",
            kosten.median(), unten, oben);
        k.wert("a pending timer's cost to one pump", kosten.median(), "ns");
        k.wert("a pending timer's cost, 95 % interval's lower end", unten, "ns");
        k.wert("a pending timer's cost, 95 % interval's upper end", oben, "ns");
    } else {
        std::printf("A pending timer's cost to each pump is not told from nothing: its 95 %% "
                    "interval is %.1f to %.1f ns\n",
            unten, oben);
        k.wert("a pending timer's cost to one pump, at most", oben, "ns");
    }
}

} // namespace bench
