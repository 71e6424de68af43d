// The layout check: the headline ratio at three code layouts. This program and its two twins
// built with the code shifted by 16 and 48 bytes (polster.cpp), each run on its own with the
// pace alone, twice, alternating; each child prints the line tempo.cpp ends with.
#include "messung.h"
#include "prozess.h"
#include "schrittprofil.h"

#include <QRegularExpression>
#include <QStringList>

namespace bench {

// Gets its figures by running each program as a child and picking one line out of its output.
// Nothing is printed or recorded until all the runs have succeeded.
void lage(Kontext &k)
{
    const QString selbst = QString::fromLocal8Bit(k.selbst);
    // Drops the program's own name from its path; the twins are expected in the same folder.
    const QString ordner = selbst.section('/', 0, -2);
    const QStringList programme { selbst, ordner + "/oszi_bench_lage16",
        ordner + "/oszi_bench_lage48" };
    // A third of the rounds, but at least 9: 60 gives 20, while 12 gives 9 rather than 4.
    const QString durchgaenge = QString::number(std::max(9, k.durchgaenge / 3));
    struct Ergebnis
    {
        Reihe getrennt[2], imStrahllauf[2];
    };
    std::vector<Ergebnis> ergebnisse(programme.size());
    std::vector<int> polster(programme.size(), -1);
    // The multiline option lets the anchors match at any line of the child's output. Captures 2
    // and 3 are the separately timed ratios, manual and sine; 4 and 5 are the in-sweep ones in the
    // same order.
    const QRegularExpression zeile(
        "^# lage (\\d+) getrennt (\\S+) (\\S+) im-strahllauf (\\S+) (\\S+)$",
        QRegularExpression::MultilineOption);
    // Repetitions are the outer loop, so a slow drift of the machine falls on all the layouts and
    // not on one of them.
    for (int wiederholung = 0; wiederholung < 2; ++wiederholung)
        for (int i = 0; i < programme.size(); ++i) {
            const pruefstand::Ergebnis e = pruefstand::ausfuehren(programme[i],
                { "--nur", "tempo", "--ohne-ergebnisse", durchgaenge }, 300000, k.kindUmgebung());
            const QRegularExpressionMatch m = zeile.match(e.aus);
            // One run without figures ends the check, because the table below reads two values for
            // each program without testing for them.
            if (!m.hasMatch()) {
                k.fehlerMelden(programme[i] + " gave no figures");
                return;
            }
            polster[i] = m.captured(1).toInt();
            // This `k` hides the context of the same name; 0 is manual, 1 is sine.
            for (int k = 0; k < 2; ++k) {
                ergebnisse[i].getrennt[k].werte.push_back(m.captured(2 + k).toDouble());
                ergebnisse[i].imStrahllauf[k].werte.push_back(m.captured(4 + k).toDouble());
            }
        }
    std::printf("\nThe headline ratio at three code layouts (the program's code shifted by 0, 16 "
                "and 48 bytes), two runs each of %s rounds; sweep / delay, manual and sine:\n",
        qPrintable(durchgaenge));
    std::printf("  %-10s %-30s %s\n", "shift", "separately timed loops",
        oszi::Schrittmessung ? "from the in-sweep costs"
                             : "(in-sweep costs: the benchmark's build)");
    // First index: separately timed or in the sweep; second: manual or sine. Each series receives
    // one median a layout.
    Reihe spanne[2][2];
    for (size_t i = 0; i < ergebnisse.size(); ++i) {
        const Ergebnis &e = ergebnisse[i];
        std::printf("  %-10d %.3f %.3f   %.3f %.3f", polster[i], e.getrennt[0].werte[0],
            e.getrennt[0].werte[1], e.getrennt[1].werte[0], e.getrennt[1].werte[1]);
        if (oszi::Schrittmessung)
            std::printf("      %.3f %.3f   %.3f %.3f", e.imStrahllauf[0].werte[0],
                e.imStrahllauf[0].werte[1], e.imStrahllauf[1].werte[0], e.imStrahllauf[1].werte[1]);
        std::printf("\n");
        for (int k = 0; k < 2; ++k) {
            spanne[0][k].werte.push_back(e.getrennt[k].median());
            spanne[1][k].werte.push_back(e.imStrahllauf[k].median());
        }
    }
    std::printf("  spread across layouts (max - min of the medians): separately timed %.3f "
                "(manual) %.3f (sine)",
        spanne[0][0].max() - spanne[0][0].min(), spanne[0][1].max() - spanne[0][1].min());
    if (oszi::Schrittmessung)
        std::printf("; in-sweep %.3f (manual) %.3f (sine)", spanne[1][0].max() - spanne[1][0].min(),
            spanne[1][1].max() - spanne[1][1].min());
    std::printf("\n");
    const char *art[2] = { "manual", "sine" };
    for (int j = 0; j < 2; ++j) {
        const QString wie = QString::fromUtf8(art[j]);
        // Medians of 1.010, 1.025 and 1.004 give a spread of 0.021. As maximum less minimum it
        // cannot fall below 0.
        k.wert(QStringLiteral("spread of sweep / delay across layouts, separately timed, ") + wie,
            spanne[0][j].max() - spanne[0][j].min(), "");
        if (oszi::Schrittmessung)
            k.wert(QStringLiteral("spread of sweep / delay across layouts, in the sweep, ") + wie,
                spanne[1][j].max() - spanne[1][j].min(), "");
    }
}

} // namespace bench
