// The frame pacer: one frame per refresh period on a steady beat, none while the window is not
// exposed, or the frames from the window's update requests where the window system paces them.
#include "anfragen.h"
#include "anzeigetakt.h"
#include "qtverhalten.h"
#include "testmain.h"

#include <QTest>
#include <QWidget>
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

// A pacer whose frames come from the update requests of a shown window.
struct AmFenster
{
    Anzeigetakt takt;
    QWindow fenster;
    bool angebunden()
    {
        fenster.resize(50, 50);
        fenster.show();
        if (!QTest::qWaitForWindowExposed(&fenster))
            return false;
        takt.anbinden(&fenster, true);
        return true;
    }
};

} // namespace

class TstAnzeigetakt : public QObject
{
    Q_OBJECT

private slots:
    // One frame per refresh period of the screen, on a steady beat, while a sweep steps every
    // 5 microseconds with a change in each step; a nonsense rate stands for 60 Hz.
    void anzeigetaktFolgtDemMonitor_data()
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

    void anzeigetaktFolgtDemMonitor()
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
        AmFenster t;
        QVERIFY(t.angebunden());
        Anzeigetakt &takt = t.takt;
        QWindow &fenster = t.fenster;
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

    // A request on its way when the window stops being exposed (the form reports it) may never
    // arrive: the frame is due as soon as the window shows again. A window hidden before
    // anything was asked for waits for its request as ever.
    void anfrageWaehrendVerdeckt_data()
    {
        QTest::addColumn<bool>("angefragtVorDemVerdecken");
        QTest::newRow("angefragt, dann verdeckt") << true;
        QTest::newRow("verdeckt, dann angefragt") << false;
    }
    void anfrageWaehrendVerdeckt()
    {
        QFETCH(bool, angefragtVorDemVerdecken);
        AmFenster t;
        QVERIFY(t.angebunden());
        Anzeigetakt &takt = t.takt;
        QWindow &fenster = t.fenster;
        Aenderung a;
        takt.vormerken(&a);
        if (angefragtVorDemVerdecken)
            QVERIFY(!takt.faellig()); // asks
        fenster.hide();
        QTRY_VERIFY_WITH_TIMEOUT(!fenster.isExposed(), 5000);
        takt.verdeckt();
        QVERIFY(!takt.faellig());
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        QCOMPARE(takt.faellig(), angefragtVorDemVerdecken);
        if (!angefragtVorDemVerdecken)
            return;
        takt.nachziehen();
        QCOMPARE(a.takte.size(), std::size_t(1));
        takt.vormerken(&a);
        QVERIFY(!takt.faellig()); // the next frame waits for its request again
        QVERIFY(takt.anfrageEingetroffen());
        QVERIFY(takt.faellig());
    }

    // Qt paints a window's widgets in an update request at the top-level widget (malAnfrage):
    // its own, for a widget's change, and the native window's, which it forwards there and in
    // which it repaints every widget. The frame pacer keeps one it asked for from the widgets
    // by keeping it from the window; the benchmark sees at the top-level widget that a frame
    // is painted.
    void widgetsMalenInDerAnfrage()
    {
        QStringList folge;
        struct Oben final : QWidget
        {
            QStringList *folge = nullptr;
            bool event(QEvent *e) override
            {
                const bool anfrage = malAnfrage(*e);
                if (anfrage)
                    folge->append(QStringLiteral("Anfrage am Widget"));
                const bool r = QWidget::event(e);
                if (anfrage)
                    folge->append(QStringLiteral("Ende der Anfrage"));
                return r;
            }
        } oben;
        struct Unterknoten final : QWidget
        {
            using QWidget::QWidget;
            QStringList *folge = nullptr;
            void paintEvent(QPaintEvent *) override { folge->append(QStringLiteral("gemalt")); }
        };
        struct Fenster final : QObject
        {
            QStringList *folge = nullptr;
            bool behalten = false;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() != QEvent::UpdateRequest)
                    return false;
                folge->append(QStringLiteral("Anfrage am Fenster"));
                return behalten;
            }
        } fenster;
        oben.folge = fenster.folge = &folge;
        auto *unten = new Unterknoten(&oben);
        unten->folge = &folge;
        unten->setGeometry(10, 10, 20, 20);
        oben.resize(50, 50);
        oben.show();
        QVERIFY(QTest::qWaitForWindowExposed(&oben));
        oben.windowHandle()->installEventFilter(&fenster);
        QTRY_VERIFY_WITH_TIMEOUT(folge.contains(QStringLiteral("gemalt")), 5000);

        folge.clear();
        unten->update();
        QTRY_VERIFY_WITH_TIMEOUT(folge.contains(QStringLiteral("Ende der Anfrage")), 5000);
        QCOMPARE(folge, (QStringList { "Anfrage am Widget", "gemalt", "Ende der Anfrage" }));

        folge.clear();
        oben.windowHandle()->requestUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(folge.contains(QStringLiteral("Ende der Anfrage")), 5000);
        QCOMPARE(folge,
            (QStringList {
                "Anfrage am Fenster", "Anfrage am Widget", "gemalt", "Ende der Anfrage" }));

        folge.clear();
        fenster.behalten = true;
        oben.windowHandle()->requestUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(!folge.isEmpty(), 5000);
        QCOMPARE(folge, QStringList { "Anfrage am Fenster" });
    }
};

OSZI_TEST_MAIN(TstAnzeigetakt)
#include "tst_anzeigetakt.moc"
