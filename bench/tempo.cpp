// The sweep's pace. In alternating slices over several rounds (so that the machine's drift
// cancels) the steps per second of the running sweep (manual, markers on, time base 10; sine,
// time base 1000, a wrap every 500 steps), of the busy delay alone and of the delay plus one
// pump call; CPU time is the process's, every thread.
//
// In the benchmark's build of the program (OSZI_SCHRITTMESSUNG, build-bench/) the parts of a
// step are measured inside the running sweep, from the step profile the sweep and the pump
// fill: the line, the delay, the pump, the frame's hand-over, and the rest. The ratios of the
// delay (and of delay and pump) to the whole step are taken from those in-sweep costs; across
// code layouts they hold where the ratio of two separately timed loops does not (lage.cpp).
#include "form1.h"
#include "messung.h"
#include "scheibe.h"
#include "verzoegerung.h"

namespace bench {

namespace {

// "  name    median unit (min ..., max ...)"
void zeile(const char *name, const Reihe &r, const char *einheit)
{
    std::printf(
        "  %-44s %10.0f %-8s (min %.0f, max %.0f)\n", name, r.median(), einheit, r.min(), r.max());
}

// What one timestamp costs, nanoseconds: the clock read a million times in a row.
double stempelKosten()
{
    constexpr int N = 1'000'000;
    [[maybe_unused]] volatile std::int64_t senke = 0;
    const std::int64_t a = monotonNs();
    for (int i = 0; i < N; ++i)
        senke = monotonNs();
    return double(monotonNs() - a) / N;
}

// The in-sweep parts of the slices of one kind, ns per step, and the ratios from them.
struct Teile
{
    Reihe schritt, linie, verzoegerung, pumpe, takt, rest, takteProSchritt;
    Reihe verzoegerungsAnteil, mitPumpe; // delay / step, (delay + pump) / step

    // `c`: one timestamp's cost, taken out of the step: 7 a step and 2 a frame, one inside
    // each measured part.
    void eintragen(const oszi::Schrittprofil &x, double c)
    {
        if (x.schritte == 0)
            return;
        const double n = double(x.schritte);
        const double takte = double(x.takte) / n;
        const double s = double(x.schritt) / n, verz = double(x.verzoegerung) / n;
        // The pump alone, and what the pumps with a frame cost beyond it, per step.
        const double p = x.pumpen ? double(x.pumpe) / double(x.pumpen) : 0;
        const double t = (double(x.pumpeMitTakt) - p * double(x.pumpenMitTakt)) / n;
        const double netto = s - c * (7 + 2 * takte);
        schritt.werte.push_back(s);
        linie.werte.push_back(double(x.linie) / n);
        verzoegerung.werte.push_back(verz);
        pumpe.werte.push_back(p);
        takt.werte.push_back(t);
        rest.werte.push_back(s - double(x.linie) / n - verz - p - t);
        takteProSchritt.werte.push_back(takte);
        verzoegerungsAnteil.werte.push_back((verz - c) / netto);
        mitPumpe.werte.push_back((verz - c + p - c) / netto);
    }
};

// The in-sweep parts of a step, manual and sine, and the ratios taken from them; `c` is one
// timestamp's cost.
void teileAusgeben(Kontext &k, const Teile (&teile)[2], double c)
{
    std::printf("\nThe parts of a step, measured inside the running sweep (ns per step, "
                "median over %d rounds; one timestamp costs %.1f ns):\n",
        k.durchgaenge, c);
    k.wert("one timestamp", c, "ns");
    const char *art[2] = { "manual", "sine" };
    std::printf("  %-28s %10s %10s\n", "", "manual", "sine");
    const struct
    {
        const char *name;
        Reihe Teile::*reihe;
    } spalten[] = { { "whole step", &Teile::schritt }, { "line", &Teile::linie },
        { "busy delay", &Teile::verzoegerung }, { "pump (without frame)", &Teile::pumpe },
        { "frame (its pumps' extra cost)", &Teile::takt } };
    for (const auto &s : spalten) {
        std::printf("  %-28s %10.1f %10.1f\n", s.name, (teile[0].*s.reihe).median(),
            (teile[1].*s.reihe).median());
        for (int j = 0; j < 2; ++j) {
            const QString groesse = QStringLiteral("in the sweep: %1, %2")
                                        .arg(QString::fromUtf8(s.name), QString::fromUtf8(art[j]));
            k.wert(groesse, (teile[j].*s.reihe).median(), "ns");
        }
    }
    std::printf("  %-28s %10.1f %10.1f\n", "rest, timestamps included", teile[0].rest.median(),
        teile[1].rest.median());
    for (int j = 0; j < 2; ++j)
        k.pruefen({ QString::fromUtf8(k.messung),
            QStringLiteral("in the sweep: rest, timestamps included, ") + QString::fromUtf8(art[j]),
            teile[j].rest.median(), QStringLiteral("ns") });
    std::printf("  %-28s %10.4f %10.4f\n", "frames per step", teile[0].takteProSchritt.median(),
        teile[1].takteProSchritt.median());
    std::printf("Ratios from the in-sweep costs (timestamps taken out): median (min - max)\n");
    for (int j = 0; j < 2; ++j) {
        const QString wie = QString::fromUtf8(art[j]);
        const std::pair<QString, const Reihe &> verhaeltnisse[] = {
            { "sweep / delay, " + wie, teile[j].verzoegerungsAnteil },
            { "sweep / (delay + pump), " + wie, teile[j].mitPumpe },
        };
        for (const auto &[name, r] : verhaeltnisse) {
            std::printf(
                "  %-32s %.3f (%.3f - %.3f)\n", qPrintable(name), r.median(), r.min(), r.max());
            k.wert(name + ", in the sweep", r.median(), "", 1);
        }
    }
    if (teile[0].mitPumpe.max() > 1.0 || teile[1].mitPumpe.max() > 1.0)
        k.fehlerMelden("FAULT: sweep / (delay + pump) above 1");
}

} // namespace

void tempo(Kontext &k)
{
    oszi::Form1 &f = *k.fenster;
    const long schritte = schritteProScheibe();
    Scheibentreiber treiber(f);
    auto verzoegerung = [&] { return schleife(schritte, [] { oszi::Verzoegerung(); }); };
    auto verzoegerungUndPumpe = [&] {
        return schleife(schritte, [&] {
            oszi::Verzoegerung();
            f.pumpen();
        });
    };

    // Each round runs the four slices back to back; the ratios are taken within a round.
    Reihe manuell, sinus, delay, delayPumpe, allokManuell, allokSinus;
    Reihe verh[2][4]; // [wall, cpu][manual/delay, sine/delay, manual/(d+p), sine/(d+p)]
    Teile teile[2]; // manual, sine
    const double c = oszi::Schrittmessung ? stempelKosten() : 0;
    for (int r = 0; r < k.durchgaenge; ++r) {
        manuellEinstellen(f);
        const Scheibe m = treiber.scheibe(schritte);
        const Tempo d = verzoegerung();
        sinusEinstellen(f);
        const Scheibe si = treiber.scheibe(schritte);
        const Tempo dp = verzoegerungUndPumpe();
        allokManuell.werte.push_back(m.allokationenProSchritt);
        allokSinus.werte.push_back(si.allokationenProSchritt);
        manuell.werte.push_back(m.tempo.wand);
        sinus.werte.push_back(si.tempo.wand);
        delay.werte.push_back(d.wand);
        delayPumpe.werte.push_back(dp.wand);
        const Tempo *t[4][2]
            = { { &m.tempo, &d }, { &si.tempo, &d }, { &m.tempo, &dp }, { &si.tempo, &dp } };
        for (int j = 0; j < 4; ++j) {
            verh[0][j].werte.push_back(t[j][0]->wand / t[j][1]->wand);
            verh[1][j].werte.push_back(t[j][0]->cpu / t[j][1]->cpu);
        }
        if (oszi::Schrittmessung) {
            teile[0].eintragen(m.profil, c);
            teile[1].eintragen(si.profil, c);
        }
    }

    std::printf(
        "\nThe sweep's pace, %ld steps a slice (about 60 ms), no timer pending; code layout "
        "%d bytes shifted%s\n",
        schritte, PolsterBytes,
        oszi::Schrittmessung ? "; this build takes timestamps in every step" : "");
    std::printf("Steps per second by the wall clock (median over %d rounds):\n", k.durchgaenge);
    zeile("sweep, manual, markers on, time base 10", manuell, "steps/s");
    zeile("sweep, sine, time base 1000", sinus, "steps/s");
    zeile("busy delay alone", delay, "steps/s");
    zeile("busy delay + one pump call", delayPumpe, "steps/s");
    k.wert("sweep steps per second, manual", manuell.median(), "steps/s");
    k.wert("sweep steps per second, sine", sinus.median(), "steps/s");
    k.wert("busy delay alone", delay.median(), "steps/s");
    k.wert("busy delay + one pump call", delayPumpe.median(), "steps/s");
    std::printf("Ratios of separately timed loops, within each round: median (min - max)\n");
    std::printf("  %-32s %-24s %s\n", "", "wall clock", "process CPU time");
    const char *namen[4] = { "sweep / delay, manual", "sweep / delay, sine",
        "sweep / (delay + pump), manual", "sweep / (delay + pump), sine" };
    for (int j = 0; j < 4; ++j) {
        std::printf("  %-32s %.3f (%.3f - %.3f)    %.3f (%.3f - %.3f)\n", namen[j],
            verh[0][j].median(), verh[0][j].min(), verh[0][j].max(), verh[1][j].median(),
            verh[1][j].min(), verh[1][j].max());
        k.wert(
            QString::fromUtf8(namen[j]) + ", separately timed loops", verh[0][j].median(), "", 1);
    }
    if (allokationenGezaehlt()) {
        std::printf("Heap allocations per step (medians): manual %.4f, sine %.4f\n",
            allokManuell.median(), allokSinus.median());
        k.wert("heap allocations per step, manual", allokManuell.median(), "");
        k.wert("heap allocations per step, sine", allokSinus.median(), "");
    }

    if (oszi::Schrittmessung)
        teileAusgeben(k, teile, c);
    // For the layout check (lage.cpp): one line a run reads back from its children.
    std::printf("# lage %d getrennt %.4f %.4f im-strahllauf %.4f %.4f\n", PolsterBytes,
        verh[0][0].median(), verh[0][1].median(), teile[0].verzoegerungsAnteil.median(),
        teile[1].verzoegerungsAnteil.median());
}

} // namespace bench
