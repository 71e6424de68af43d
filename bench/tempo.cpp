// The sweep's pace. In alternating slices over several rounds (so that the machine's drift
// cancels) the steps per second of the running sweep (manual, markers on, time base 10; sine,
// time base 1000, a wrap every 500 steps), of the busy delay alone and of the delay plus one
// pump call. Every slice is a fixed number of steps, ended from the step's hook, so that no
// timer is pending in the pump; CPU time is the process's, every thread.
//
// In the benchmark's build of the program (OSZI_SCHRITTMESSUNG, build-bench/) the parts of a
// step are measured inside the running sweep from timestamps at its measuring points: the
// line, the delay, the pump, the frame's hand-over, and the rest. The ratios of the delay (and
// of delay and pump) to the whole step are taken from those in-sweep costs; across code
// layouts they hold where the ratio of two separately timed loops does not.
#include "bildschirm.h"
#include "form1.h"
#include "messen.h"
#include "messpunkt.h"
#include "regler.h"
#include "verzoegerung.h"

#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <chrono>

namespace messen {

namespace {

#ifdef OSZI_SCHRITTMESSUNG
constexpr bool Schrittmessung = true;
#else
constexpr bool Schrittmessung = false;
#endif

// The parts of the steps of one slice, nanoseconds summed. A pump in which the window
// repainted (an update request came) carries a frame; the others are the pump alone. The
// frames' hand-overs to the widgets are counted, for the timestamps they take.
struct Teile
{
    std::int64_t schritt = 0, linie = 0, verzoegerung = 0, pumpe = 0, pumpeMitFrame = 0;
    long schritte = 0, pumpen = 0, pumpenMitFrame = 0, takte = 0;
};
Teile teile;
bool frameImGange = false; // an update request came during this pump
std::int64_t schrittAnfang = 0;
#ifdef OSZI_SCHRITTMESSUNG
std::int64_t vorLinie = 0, vorVerzoegerung = 0, vorPumpe = 0;
#endif

std::int64_t stempel()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

// What one timestamp costs, nanoseconds: the clock read a million times in a row.
double stempelKosten()
{
    constexpr int N = 1'000'000;
    [[maybe_unused]] volatile std::int64_t senke = 0;
    const std::int64_t a = stempel();
    for (int i = 0; i < N; ++i)
        senke = stempel();
    return double(stempel() - a) / N;
}

struct Tempo
{
    double wand = 0; // steps per second, wall clock
    double cpu = 0; // steps per CPU second of the process
};

} // namespace

} // namespace messen

#ifdef OSZI_SCHRITTMESSUNG
namespace messen {
namespace {
// The measuring points of the program's sweep (messpunkt.h), in this build.
void messpunkt(oszi::Messpunkt punkt) noexcept
{
    using oszi::Messpunkt;
    const std::int64_t t = stempel();
    switch (punkt) {
    case Messpunkt::Schritt:
        if (schrittAnfang) {
            teile.schritt += t - schrittAnfang;
            ++teile.schritte;
        }
        schrittAnfang = t;
        break;
    case Messpunkt::LinieVor:
        vorLinie = t;
        break;
    case Messpunkt::LinieNach:
        teile.linie += t - vorLinie;
        break;
    case Messpunkt::VerzoegerungVor:
        vorVerzoegerung = t;
        break;
    case Messpunkt::VerzoegerungNach:
        teile.verzoegerung += t - vorVerzoegerung;
        break;
    case Messpunkt::PumpeVor:
        vorPumpe = t;
        break;
    case Messpunkt::PumpeNach:
        if (frameImGange) {
            teile.pumpeMitFrame += t - vorPumpe;
            ++teile.pumpenMitFrame;
            frameImGange = false;
        } else {
            teile.pumpe += t - vorPumpe;
            ++teile.pumpen;
        }
        break;
    case Messpunkt::TaktVor:
        break;
    case Messpunkt::TaktNach:
        ++teile.takte;
        break;
    }
}
} // namespace
} // namespace messen
#endif

namespace messen {

void tempo(oszi::Form1 &f, Lauf &l)
{
    using namespace oszi;
    auto *knopf = f.element<QPushButton>("cmdStartStop");
    auto *zeitbasis = f.element<Regler>("sldZeitablenkung");

    // A slice is as many steps as the delay alone makes in about 60 ms.
    const std::int64_t t0 = jetztNs();
    for (int i = 0; i < 2000; ++i)
        Verzoegerung();
    const long schritteProScheibe = std::max(1000L, long(2000 * 60e6 / double(jetztNs() - t0)));

    // The step's hook counts the pumps of a slice and ends it at its last step.
    long pumpen = 0;
    bool imSweep = false;
    f.setzeSchrittHaken([&] {
        if (++pumpen == schritteProScheibe && imSweep)
            knopf->click();
    });

    double allokProSchritt = 0;
    Teile letzte;
    auto sweep = [&](bool sinus) {
        if (sinus) {
            f.element<QRadioButton>("optSinus")->click();
            f.element<Regler>("sldAmplitude")->setzeWert(200);
            zeitbasis->setzeWert(1000);
        } else {
            f.element<QRadioButton>("optManuell")->click();
            zeitbasis->setzeWert(10);
        }
        teile = {};
        schrittAnfang = 0;
        pumpen = 0;
        imSweep = true;
        const long allok0 = allokationenBisher();
        const double cpu0 = prozessCpuSekunden();
        const std::int64_t a = jetztNs();
        knopf->click();
        const double s = double(jetztNs() - a) / 1e9;
        const double cpu = prozessCpuSekunden() - cpu0;
        imSweep = false;
        letzte = teile;
        allokProSchritt = double(allokationenBisher() - allok0) / double(pumpen);
        return Tempo { double(pumpen) / s, double(pumpen) / cpu };
    };
    // A slice of a loop of the slice's steps, each step `schritt()`.
    auto schleife = [&](auto &&schritt) {
        pumpen = 0;
        const double cpu0 = prozessCpuSekunden();
        const std::int64_t a = jetztNs();
        for (long i = 0; i < schritteProScheibe; ++i)
            schritt();
        const double s = double(jetztNs() - a) / 1e9;
        return Tempo { double(schritteProScheibe) / s,
            double(schritteProScheibe) / (prozessCpuSekunden() - cpu0) };
    };
    auto verzoegerung = [&] { return schleife([] { Verzoegerung(); }); };
    auto verzoegerungUndPumpe = [&] {
        return schleife([&] {
            Verzoegerung();
            f.pumpen();
        });
    };

    // Each round runs the four slices back to back; the ratios are taken within a round.
    Reihe manuell, sinus, delay, delayPumpe, allokManuell, allokSinus;
    Reihe verh[2][4]; // [wall, cpu][manual/delay, sine/delay, manual/(d+p), sine/(d+p)]
    // In-sweep parts, nanoseconds per step: [manual, sine][step, line, delay, pump, frame]
    Reihe teil[2][5], inVerh[2][2]; // in-sweep ratios: [manual, sine][delay, delay + pump]
    Reihe takteProSchritt[2];
    const double c = Schrittmessung ? stempelKosten() : 0;
    // Marks the pumps in which the window repaints.
    struct FrameMerker : QObject
    {
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::UpdateRequest)
                frameImGange = true;
            return false;
        }
    } frameMerker;
    f.installEventFilter(&frameMerker);
#ifdef OSZI_SCHRITTMESSUNG
    oszi::messen = messpunkt;
#endif
    for (int r = 0; r < l.runden; ++r) {
        const Tempo m = sweep(false);
        const Teile tm = letzte;
        allokManuell.werte.push_back(allokProSchritt);
        const Tempo d = verzoegerung();
        const Tempo si = sweep(true);
        const Teile ts = letzte;
        allokSinus.werte.push_back(allokProSchritt);
        const Tempo dp = verzoegerungUndPumpe();
        manuell.werte.push_back(m.wand);
        sinus.werte.push_back(si.wand);
        delay.werte.push_back(d.wand);
        delayPumpe.werte.push_back(dp.wand);
        const Tempo *t[4][2] = { { &m, &d }, { &si, &d }, { &m, &dp }, { &si, &dp } };
        for (int k = 0; k < 4; ++k) {
            verh[0][k].werte.push_back(t[k][0]->wand / t[k][1]->wand);
            verh[1][k].werte.push_back(t[k][0]->cpu / t[k][1]->cpu);
        }
        const Teile *tt[2] = { &tm, &ts };
        for (int k = 0; Schrittmessung && k < 2; ++k) {
            const Teile &x = *tt[k];
            if (x.schritte == 0)
                continue;
            const double n = double(x.schritte);
            const double takte = double(x.takte) / n;
            const double schritt = double(x.schritt) / n, linie = double(x.linie) / n,
                         verz = double(x.verzoegerung) / n;
            // The pump alone, and what the pumps with a frame cost beyond it, per step.
            const double pumpe = x.pumpen ? double(x.pumpe) / double(x.pumpen) : 0;
            const double takt = (double(x.pumpeMitFrame) - pumpe * double(x.pumpenMitFrame)) / n;
            // The timestamps' own cost: 7 a step and 2 a frame, one inside each measured part.
            const double stempelJeSchritt = c * (7 + 2 * takte);
            const double netto = schritt - stempelJeSchritt;
            const double werte[5] = { schritt, linie, verz, pumpe, takt };
            for (int j = 0; j < 5; ++j)
                teil[k][j].werte.push_back(werte[j]);
            takteProSchritt[k].werte.push_back(takte);
            inVerh[k][0].werte.push_back((verz - c) / netto);
            inVerh[k][1].werte.push_back((verz - c + pumpe - c) / netto);
        }
    }
    // What a pending timer costs a pump: 100000 pumps alone, without and with one 60 s timer
    // waiting, alternating.
    auto nurPumpen = [&] {
        const std::int64_t a = jetztNs();
        for (int i = 0; i < 100000; ++i)
            f.pumpen();
        return double(jetztNs() - a) / 100000;
    };
    Reihe timerKosten;
    for (int r = 0; r < 15; ++r) {
        const double ohne = nurPumpen();
        QTimer wartend;
        wartend.start(60000);
        timerKosten.werte.push_back(nurPumpen() - ohne);
    }
    // With the window hidden no frame is drawn: what is left is the step's own.
    Reihe allokVersteckt;
    if (allokationenGezaehlt()) {
        f.hide();
        for (int r = 0; r < 5; ++r) {
            sweep(true);
            allokVersteckt.werte.push_back(allokProSchritt);
        }
        f.show();
        if (!QTest::qWaitForWindowExposed(&f, 5000))
            std::printf("the window was not shown again\n");
    }
    f.setzeSchrittHaken({});
    f.removeEventFilter(&frameMerker);
#ifdef OSZI_SCHRITTMESSUNG
    oszi::messen = nullptr;
#endif

    std::printf(
        "\nThe sweep's pace, %ld steps a slice (about 60 ms), no timer pending; code layout "
        "%d bytes shifted%s\n",
        schritteProScheibe, PolsterBytes,
        Schrittmessung ? "; this build takes timestamps in every step" : "");
    std::printf("Steps per second by the wall clock (median over %d rounds):\n", l.runden);
    zeile("sweep, manual, markers on, time base 10", manuell, "steps/s");
    zeile("sweep, sine, time base 1000", sinus, "steps/s");
    zeile("busy delay alone", delay, "steps/s");
    zeile("busy delay + one pump call", delayPumpe, "steps/s");
    std::printf("Ratios of separately timed loops, within each round: median (min - max)\n");
    std::printf("  %-32s %-24s %s\n", "", "wall clock", "process CPU time");
    const char *namen[4] = { "sweep / delay, manual", "sweep / delay, sine",
        "sweep / (delay + pump), manual", "sweep / (delay + pump), sine" };
    for (int k = 0; k < 4; ++k)
        std::printf("  %-32s %.3f (%.3f - %.3f)    %.3f (%.3f - %.3f)\n", namen[k],
            verh[0][k].median(), verh[0][k].min(), verh[0][k].max(), verh[1][k].median(),
            verh[1][k].min(), verh[1][k].max());
    if (allokationenGezaehlt())
        std::printf("Heap allocations per step (medians): manual %.4f, sine %.4f; sine with the "
                    "window hidden (no frames) %s\n",
            allokManuell.median(), allokSinus.median(),
            allokVersteckt.leer() ? "-"
                                  : qPrintable(QString::number(allokVersteckt.median(), 'f', 4)));
    std::printf("A pending timer costs each pump %.1f ns (median of 15; why none is pending in a "
                "sweep)\n",
        timerKosten.median());

    if (Schrittmessung) {
        std::printf("\nThe parts of a step, measured inside the running sweep (ns per step, "
                    "median over %d rounds; one timestamp costs %.1f ns):\n",
            l.runden, c);
        std::printf("  %-28s %10s %10s\n", "", "manual", "sine");
        const char *teilNamen[5] = { "whole step", "line", "busy delay", "pump (without frame)",
            "frame (its pumps' extra cost)" };
        for (int j = 0; j < 5; ++j)
            std::printf(
                "  %-28s %10.1f %10.1f\n", teilNamen[j], teil[0][j].median(), teil[1][j].median());
        std::printf("  %-28s %10.1f %10.1f\n", "rest, timestamps included",
            teil[0][0].median() - teil[0][1].median() - teil[0][2].median() - teil[0][3].median()
                - teil[0][4].median(),
            teil[1][0].median() - teil[1][1].median() - teil[1][2].median() - teil[1][3].median()
                - teil[1][4].median());
        std::printf("  %-28s %10.4f %10.4f\n", "frames per step", takteProSchritt[0].median(),
            takteProSchritt[1].median());
        std::printf("Ratios from the in-sweep costs (timestamps taken out): median (min - max)\n");
        const char *vNamen[2][2] = { { "sweep / delay, manual", "sweep / (delay + pump), manual" },
            { "sweep / delay, sine", "sweep / (delay + pump), sine" } };
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 2; ++j)
                std::printf("  %-32s %.3f (%.3f - %.3f)\n", vNamen[k][j], inVerh[k][j].median(),
                    inVerh[k][j].min(), inVerh[k][j].max());
        if (inVerh[0][1].max() > 1.0 || inVerh[1][1].max() > 1.0) {
            std::printf("  FAULT: sweep / (delay + pump) above 1\n");
            ++l.fehler;
        }
    }
    // For the layout check: one line a run reads back from its children.
    std::printf("# lage %d getrennt %.4f %.4f im-sweep %.4f %.4f\n", PolsterBytes,
        verh[0][0].median(), verh[0][1].median(), inVerh[0][0].median(), inVerh[1][0].median());
}

void lageVergleichen(Lauf &l)
{
    // This program and its two twins built with the code shifted (bench/polster.cpp), each run
    // on its own, twice, alternating.
    const QString selbst = QString::fromLocal8Bit(l.selbst);
    const QString ordner = selbst.section('/', 0, -2);
    const QStringList programme { selbst, ordner + "/oszi_bench_lage16",
        ordner + "/oszi_bench_lage48" };
    const QString runden = QString::number(std::max(9, l.runden / 3));
    struct Ergebnis
    {
        Reihe getrennt[2], imSweep[2];
    };
    std::vector<Ergebnis> ergebnisse(programme.size());
    std::vector<int> polster(programme.size(), -1);
    const QRegularExpression zeile("^# lage (\\d+) getrennt (\\S+) (\\S+) im-sweep (\\S+) (\\S+)$",
        QRegularExpression::MultilineOption);
    for (int durchgang = 0; durchgang < 2; ++durchgang)
        for (int i = 0; i < programme.size(); ++i) {
            QProcess p;
            p.start(programme[i], { "--nur", "tempo", runden });
            if (!p.waitForFinished(300000)) {
                p.kill();
                p.waitForFinished();
            }
            const QRegularExpressionMatch m = zeile.match(QString::fromLocal8Bit(p.readAll()));
            if (!m.hasMatch()) {
                std::printf("\nLayout check: %s gave no figures\n", qPrintable(programme[i]));
                ++l.fehler;
                return;
            }
            polster[i] = m.captured(1).toInt();
            for (int k = 0; k < 2; ++k) {
                ergebnisse[i].getrennt[k].werte.push_back(m.captured(2 + k).toDouble());
                ergebnisse[i].imSweep[k].werte.push_back(m.captured(4 + k).toDouble());
            }
        }
    std::printf("\nThe headline ratio at three code layouts (the program's code shifted by 0, 16 "
                "and 48 bytes), two runs each of %s rounds; sweep / delay, manual and sine:\n",
        qPrintable(runden));
    std::printf("  %-10s %-30s %s\n", "shift", "separately timed loops",
        Schrittmessung ? "from the in-sweep costs" : "(in-sweep costs: the benchmark's build)");
    Reihe spanne[2][2];
    for (size_t i = 0; i < ergebnisse.size(); ++i) {
        const Ergebnis &e = ergebnisse[i];
        std::printf("  %-10d %.3f %.3f   %.3f %.3f", polster[i], e.getrennt[0].werte[0],
            e.getrennt[0].werte[1], e.getrennt[1].werte[0], e.getrennt[1].werte[1]);
        if (Schrittmessung)
            std::printf("      %.3f %.3f   %.3f %.3f", e.imSweep[0].werte[0], e.imSweep[0].werte[1],
                e.imSweep[1].werte[0], e.imSweep[1].werte[1]);
        std::printf("\n");
        for (int k = 0; k < 2; ++k) {
            spanne[0][k].werte.push_back(e.getrennt[k].median());
            spanne[1][k].werte.push_back(e.imSweep[k].median());
        }
    }
    std::printf("  spread across layouts (max - min of the medians): separately timed %.3f "
                "(manual) %.3f (sine)",
        spanne[0][0].max() - spanne[0][0].min(), spanne[0][1].max() - spanne[0][1].min());
    if (Schrittmessung)
        std::printf("; in-sweep %.3f (manual) %.3f (sine)", spanne[1][0].max() - spanne[1][0].min(),
            spanne[1][1].max() - spanne[1][1].min());
    std::printf("\n");
}

void leerlauf(Lauf &)
{
    const double cpu0 = prozessCpuSekunden();
    const std::int64_t a = jetztNs();
    QTimer::singleShot(2000, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    const double anteil = (prozessCpuSekunden() - cpu0) / (double(jetztNs() - a) / 1e9);
    std::printf("\nCPU while open and stopped (every thread): %.2f %% of one core\n", anteil * 100);
}

} // namespace messen
