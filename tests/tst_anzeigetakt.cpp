// The frame pacer: one frame per refresh period on a steady beat, none while the window is not
// exposed, or the frames from the window's update requests where the window system paces them.
#include "anfragen.h"
#include "anzeigetakt.h"
#include "testmain.h"

#include <QTest>
#include <QWindow>

#include <cstdint>
#include <vector>

using namespace oszi;

namespace {

// A clock the test moves by hand, and a change that counts its frames.
std::int64_t uhrNs = 0;
std::int64_t testUhr()
{
    return uhrNs;
}
struct Aenderung final : Nachziehbar
{
    std::vector<std::int64_t> takte; // when each frame came
    void nachziehen() override { takte.push_back(uhrNs); }
};

} // namespace

class TstAnzeigetakt : public QObject
{
    Q_OBJECT

private slots:
    // One frame per refresh period of the screen, on a steady beat, while a sweep steps every
    // 5 microseconds with a change in each step; a nonsense rate stands for 60 Hz.
    void anzeigetaktFolgtDemBildschirm_data()
    {
        QTest::addColumn<double>("hz");
        QTest::addColumn<std::int64_t>("abstandNs");
        // Two seconds at the rate, less the frames the hold-up swallowed and the beat it moved.
        QTest::addColumn<int>("takte");
        QTest::newRow("60 Hz") << 60.0 << std::int64_t(16666667) << 117;
        QTest::newRow("144 Hz") << 144.0 << std::int64_t(6944444) << 281;
        QTest::newRow("59.94 Hz") << 59.94 << std::int64_t(16683350) << 117;
        QTest::newRow("0: unknown") << 0.0 << std::int64_t(16666667) << 117;
    }

    void anzeigetaktFolgtDemBildschirm()
    {
        QFETCH(double, hz);
        QFETCH(std::int64_t, abstandNs);
        QFETCH(int, takte);
        uhrNs = 1'000'000'000;
        Anzeigetakt takt(&testUhr);
        takt.setzeTaktrate(hz);
        QCOMPARE(takt.taktabstandNs(), abstandNs);
        Aenderung a;
        for (int schritt = 0; uhrNs < 3'000'000'000; ++schritt) {
            takt.vormerken(&a);
            if (takt.faellig())
                takt.nachziehen();
            uhrNs += schritt == 30000 ? 40'000'000 : 5000; // once held up for 40 ms
        }
        QCOMPARE(int(a.takte.size()), takte);
        int neben = 0; // intervals off the period by more than one step
        for (std::size_t i = 1; i < a.takte.size(); ++i)
            neben += std::abs(a.takte[i] - a.takte[i - 1] - abstandNs) > 5000;
        QCOMPARE(neben, 1); // the hold-up's
    }

    // No frame while the window is not exposed; the changes wait and all arrive in the next.
    void keinTaktOhneFenster()
    {
        uhrNs = 0;
        Anzeigetakt takt(&testUhr);
        QWindow fenster; // never shown: not exposed
        takt.anbinden(&fenster, false);
        Aenderung a;
        takt.vormerken(&a);
        uhrNs += 1'000'000'000;
        QVERIFY(!takt.faellig());
        takt.nachziehen(); // a stop brings everything up to date all the same
        QCOMPARE(a.takte.size(), std::size_t(1));
        takt.nachziehen();
        QCOMPARE(a.takte.size(), std::size_t(1)); // nothing was pending
    }

    // Where the window system paces the frames, one update request is asked for while a change
    // is pending, and its arrival makes the frame due.
    void anzeigetaktAufAnfrage()
    {
        Anzeigetakt takt;
        QWindow fenster;
        fenster.resize(50, 50);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        takt.anbinden(&fenster, true);
        Anfragen anfragen(&fenster);
        Aenderung a;
        QVERIFY(!takt.faellig()); // nothing pending: nothing asked for
        // A request Qt asked for itself, before the change: Qt shows a frame for it, and the
        // change waits for the request that comes after that frame.
        QVERIFY(!takt.anfrageEingetroffen());
        takt.vormerken(&a);
        QVERIFY(!takt.faellig());
        QVERIFY(!takt.faellig()); // asked once
        QTRY_COMPARE_WITH_TIMEOUT(anfragen.anzahl, 1, 5000);
        QVERIFY(!takt.faellig());
        QVERIFY(takt.anfrageEingetroffen());
        QVERIFY(takt.faellig());
        takt.nachziehen();
        QCOMPARE(a.takte.size(), std::size_t(1));
        QVERIFY(!takt.faellig());
    }
};

OSZI_TEST_MAIN(TstAnzeigetakt)
#include "tst_anzeigetakt.moc"
