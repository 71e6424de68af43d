// The form run time: building a window from a layout, Load, the markers, the screen's
// drawing with its objects, the re-entrant event pump, and a key held on the command button.
#include "anfragen.h"
#include "bild.h"
#include "bildschirm.h"
#include "formular.h"
#include "marke.h"
#include "strich.h"
#include "testmain.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <array>
#include <cstdint>
#include <vector>

using namespace oszi;

namespace {

const std::array<Element, 8> testLayout { {
    { .name = "Schirm",
        .art = Art::Bildschirm,
        .links = 10,
        .oben = 10,
        .breite = 504,
        .hoehe = 504,
        .tab = 0,
        .bildschirm = { qRgb(0, 0, 0), qRgb(0, 255, 0), 2 } },
    { .name = "Waagrecht",
        .art = Art::Linie,
        .in = "Schirm",
        .linie = QLine(0, 250, 500, 250),
        .farbe = qRgb(128, 128, 128) },
    { .name = "Knopf",
        .art = Art::Schaltflaeche,
        .links = 530,
        .oben = 10,
        .breite = 100,
        .hoehe = 30,
        .text = "Drück",
        .tab = 1 },
    { .name = "optA",
        .art = Art::Option,
        .links = 530,
        .oben = 50,
        .breite = 80,
        .hoehe = 20,
        .text = "A",
        .tab = 2,
        .gewaehlt = true },
    { .name = "optB",
        .art = Art::Option,
        .links = 530,
        .oben = 75,
        .breite = 80,
        .hoehe = 20,
        .text = "B",
        .tab = 3 },
    { .name = "Haken",
        .art = Art::Kontrollkaestchen,
        .links = 530,
        .oben = 100,
        .breite = 80,
        .hoehe = 20,
        .text = "Häkchen",
        .tab = 4,
        .gewaehlt = true },
    { .name = "Kreis", .art = Art::Figur, .links = 520, .oben = 262, .breite = 13, .hoehe = 11 },
    { .name = "Versteckt",
        .art = Art::Beschriftung,
        .links = 530,
        .oben = 130,
        .breite = 80,
        .hoehe = 17,
        .text = "Ätsch",
        .sichtbar = false },
} };

class TestFormular : public Formular
{
public:
    TestFormular()
        : Formular(Fenster { "Test", 640, 530 }, testLayout)
    {
        connect(element<QPushButton>("Knopf"), &QPushButton::clicked, this, [this] { ++klicks; });
    }
    int ladungen = 0;
    int klicks = 0;
    bool sichtbarBeimLaden = true;

protected:
    void laden() override
    {
        ++ladungen;
        sichtbarBeimLaden = isVisible();
    }
};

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

class TstLaufzeit : public QObject
{
    Q_OBJECT

private slots:
    // One frame per refresh period of the screen, on a steady beat, while a sweep steps every
    // 5 microseconds with a change in each step; a nonsense rate stands for 60 Hz.
    void anzeigetaktFolgtDemBildschirm_data()
    {
        QTest::addColumn<double>("hz");
        QTest::addColumn<std::int64_t>("abstandNs");
        QTest::newRow("60 Hz") << 60.0 << std::int64_t(16666667);
        QTest::newRow("144 Hz") << 144.0 << std::int64_t(6944444);
        QTest::newRow("59.94 Hz") << 59.94 << std::int64_t(16683350);
        QTest::newRow("0: unknown") << 0.0 << std::int64_t(16666667);
    }
    void anzeigetaktFolgtDemBildschirm()
    {
        QFETCH(double, hz);
        QFETCH(std::int64_t, abstandNs);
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
        // Two seconds at the rate, less the frames the hold-up swallowed.
        const double n = double(a.takte.size());
        QVERIFY2(n <= 2e9 / double(abstandNs) && n >= (2e9 - 40e6) / double(abstandNs) - 2,
            qPrintable(QString::number(n)));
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
        takt.vormerken(&a);
        QVERIFY(!takt.faellig());
        QVERIFY(!takt.faellig()); // asked once
        QTRY_COMPARE_WITH_TIMEOUT(anfragen.anzahl, 1, 5000);
        QVERIFY(!takt.faellig());
        takt.anfrageEingetroffen();
        QVERIFY(takt.faellig());
        takt.nachziehen();
        QCOMPARE(a.takte.size(), std::size_t(1));
        QVERIFY(!takt.faellig());
    }

    void ladenEinmalVorDemZeigen()
    {
        TestFormular f;
        QCOMPARE(f.ladungen, 0);
        f.starten();
        QCOMPARE(f.ladungen, 1);
        QVERIFY(!f.sichtbarBeimLaden);
        QVERIFY(f.isVisible());
        f.starten();
        QCOMPARE(f.ladungen, 1);
        QCOMPARE(f.size(), QSize(640, 530));
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QCOMPARE(f.element<QWidget>("Versteckt")->isHidden(), true);
        QCOMPARE(f.element<QWidget>("Knopf")->geometry(), QRect(530, 10, 100, 30));
        QCOMPARE(f.focusWidget(), f.element<QWidget>("Schirm")); // the first of the tab order
    }

    void figurRundetHalbeZurGeraden_data()
    {
        QTest::addColumn<float>("links");
        QTest::addColumn<float>("oben");
        QTest::addColumn<QPoint>("ort");
        QTest::newRow("ganz") << 520.0f << 262.0f << QPoint(520, 262);
        QTest::newRow("12.5 -> 12") << 12.5f << 520.0f << QPoint(12, 520);
        QTest::newRow("13.5 -> 14") << 13.5f << 520.0f << QPoint(14, 520);
        QTest::newRow("262.5 -> 262") << 520.0f << 262.5f << QPoint(520, 262);
        QTest::newRow("263.5 -> 264") << 520.0f << 263.5f << QPoint(520, 264);
        QTest::newRow("knapp") << 12.49f << 12.51f << QPoint(12, 13);
    }
    void figurRundetHalbeZurGeraden()
    {
        QFETCH(float, links);
        QFETCH(float, oben);
        QFETCH(QPoint, ort);
        TestFormular f;
        f.starten();
        Marke *m = f.element<Marke>("Kreis");
        m->bewegen(links, oben);
        QCOMPARE(m->pos(), ort);
        QCOMPARE(m->size(), QSize(13, 11));

        // Set within a sweep: the place is known at once, the widget follows at the frame.
        m->bewegen(0, 0);
        m->spaeterBewegen(links, oben);
        QCOMPARE(m->ort(), ort);
        QCOMPARE(m->pos(), QPoint(0, 0));
        f.nachziehen();
        QCOMPARE(m->pos(), ort);
    }

    void figurIstGefuellterKreis()
    {
        TestFormular f;
        f.starten();
        Marke *m = f.element<Marke>("Kreis");
        const QImage b = m->grab().toImage();
        const QRgb umriss = farbe(m->palette().color(QPalette::WindowText));
        const QRgb hinten = farbe(f.palette().color(QPalette::Window));
        QCOMPARE(farbe(b, 6, 5), Schwarz); // filled
        QCOMPARE(farbe(b, 1, 5), umriss); // outline, 11 pixels across ...
        QCOMPARE(farbe(b, 11, 5), umriss);
        QCOMPARE(farbe(b, 6, 0), umriss);
        QCOMPARE(farbe(b, 6, 10), umriss);
        QCOMPARE(farbe(b, 0, 5), hinten); // ... centred in the 13-pixel box
        QCOMPARE(farbe(b, 12, 5), hinten);
        QCOMPARE(farbe(b, 1, 0), hinten); // round, not square
    }

    void zeichnenLoeschenObjekteBleiben()
    {
        TestFormular f;
        f.starten();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Bildschirm *b = f.element<Bildschirm>("Schirm");
        b->linie(10, 100, 400, 100); // horizontal, 2 pixels wide
        b->linie(300, 0, 300, 499); // vertical, across the crosshair
        const QImage &bild = b->puffer();
        QCOMPARE(bild.size(), QSize(500, 500));
        QCOMPARE(farbe(bild, 200, 99), Gruen);
        QCOMPARE(farbe(bild, 200, 100), Gruen);
        QCOMPARE(farbe(bild, 200, 98), Schwarz);
        QCOMPARE(farbe(bild, 200, 101), Schwarz);
        QCOMPARE(farbe(bild, 300, 250), Gruen); // the drawing itself holds no crosshair

        // On the screen the crosshair lies over the trace, inside the 2-pixel border.
        f.nachziehen();
        QImage schirm = b->grab().toImage();
        QCOMPARE(farbe(schirm, 2 + 200, 2 + 100), Gruen);
        QCOMPARE(farbe(schirm, 2 + 300, 2 + 250), Grau);
        QCOMPARE(farbe(schirm, 2 + 100, 2 + 250), Grau);
        QCOMPARE(farbe(schirm, 2 + 100, 2 + 251), Schwarz);
        QVERIFY(farbe(schirm, 0, 200) != Schwarz); // the border

        b->loeschen();
        QCOMPARE(farbe(bild, 200, 100), Schwarz);
        QCOMPARE(farbe(bild, 300, 250), Schwarz);
        f.nachziehen();
        schirm = b->grab().toImage();
        QCOMPARE(farbe(schirm, 2 + 200, 2 + 100), Schwarz);
        QCOMPARE(farbe(schirm, 2 + 300, 2 + 250), Grau);

        // The drawing survives being hidden and shown again.
        b->linie(0, 0, 499, 499);
        f.hide();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        schirm = b->grab().toImage();
        QCOMPARE(farbe(schirm, 2 + 50, 2 + 50), Gruen);
    }

    // The trace's 2-pixel line: the pixels whose centres lie in the line's rectangle.
    void strichPixel_data()
    {
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<QString>("muster"); // rows of the 12 x 12 image, '#' set
        auto bild = [](std::initializer_list<const char *> zeilen) {
            QStringList z;
            for (const char *s : zeilen)
                z << s;
            while (z.size() < 12)
                z << "............";
            return z.join('\n');
        };
        QTest::newRow("waagrecht") << QPointF(2, 5) << QPointF(8, 5)
                                   << bild({ "............", "............", "............",
                                          "............", ".########...", ".########..." });
        QTest::newRow("senkrecht") << QPointF(5, 2) << QPointF(5, 4)
                                   << bild({ "............", "....##......", "....##......",
                                          "....##......", "....##......" });
        QTest::newRow("Laenge 0: ein Quadrat")
            << QPointF(5, 5) << QPointF(5, 5)
            << bild({ "............", "............", "............", "............",
                   "....##......", "....##......" });
        // [4.5, 6.5) holds the centres 4.5 and 5.5: columns and rows 4 and 5.
        QTest::newRow("Laenge 0, Bruchteile")
            << QPointF(5.5, 5.5) << QPointF(5.5, 5.5)
            << bild({ "............", "............", "............", "............",
                   "....##......", "....##......" });
        QTest::newRow("halb ausserhalb")
            << QPointF(-5, 1) << QPointF(20, 1) << bild({ "############", "############" });
        QTest::newRow("ganz ausserhalb") << QPointF(-9, -9) << QPointF(-5, -3) << bild({});
        QTest::newRow("schraeg 45 Grad")
            << QPointF(2, 2) << QPointF(6, 6)
            << bild({ "............", ".##.........", ".###........", "..###.......",
                   "...###......", "....###.....", ".....##.....", "............" });
    }
    void strichPixel()
    {
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(QString, muster);
        QImage bild(12, 12, QImage::Format_RGB32);
        bild.fill(Qt::black);
        const QRect bereich = strichZeichnen(bild, a, b, 2, qRgb(0, 255, 0));
        QStringList zeilen;
        QRect gesetzt;
        for (int y = 0; y < 12; ++y) {
            QString z;
            for (int x = 0; x < 12; ++x) {
                const bool an = farbe(bild, x, y) == Gruen;
                z += an ? '#' : '.';
                if (an)
                    gesetzt |= QRect(x, y, 1, 1);
            }
            zeilen << z;
        }
        QCOMPARE(zeilen.join(QLatin1Char(10)), muster);
        QCOMPARE(bereich, gesetzt);
    }

    void pumpeLaeuftUeberQtsEigenenVerteiler()
    {
        // The tests run on the dispatcher the program chooses for itself: Qt's own, not GLib's.
        const QByteArray verteiler
            = QAbstractEventDispatcher::instance()->metaObject()->className();
        QVERIFY2(!verteiler.contains("Glib"), verteiler.constData());
    }

    void dispatcherNurAlsVorgabe()
    {
        // Qt's own dispatcher is the default; a user's QT_NO_GLIB, empty to ask for GLib's,
        // is kept.
        const QByteArray vorher = qgetenv("QT_NO_GLIB");
        const struct
        {
            const char *gesetzt; // nullptr: unset
            const char *danach;
        } faelle[] = { { nullptr, "1" }, { "", "" }, { "0", "0" } };
        for (const auto &fall : faelle) {
            if (fall.gesetzt)
                qputenv("QT_NO_GLIB", fall.gesetzt);
            else
                qunsetenv("QT_NO_GLIB");
            anwendungVorbereiten();
            QVERIFY(qEnvironmentVariableIsSet("QT_NO_GLIB"));
            QCOMPARE(qgetenv("QT_NO_GLIB"), QByteArray(fall.danach));
        }
        qputenv("QT_NO_GLIB", vorher);
    }

    void pumpeLiefertAllesUndIstWiedereintrittsfest()
    {
        TestFormular f;
        f.starten();
        QStringList ablauf;
        auto *knopf = f.element<QPushButton>("Knopf");
        // A handler that pumps again from inside the pump (as the sweep does), and a posted
        // event that only the inner pump can deliver.
        connect(knopf, &QPushButton::clicked, &f, [&] {
            ablauf << "aussen an";
            const auto innen = [&] { ablauf << "innen"; };
            QMetaObject::invokeMethod(&f, innen, Qt::QueuedConnection);
            f.pumpen();
            ablauf << "aussen ab";
        });
        const auto klicken = [&] { knopf->click(); };
        const auto danach = [&] { ablauf << "danach"; };
        QMetaObject::invokeMethod(&f, klicken, Qt::QueuedConnection);
        QMetaObject::invokeMethod(&f, danach, Qt::QueuedConnection);
        f.pumpen();
        QCOMPARE(ablauf, (QStringList { "aussen an", "danach", "innen", "aussen ab" }));
    }

    void optionenSindEineGruppe()
    {
        TestFormular f;
        f.starten();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto *a = f.element<QRadioButton>("optA");
        auto *b = f.element<QRadioButton>("optB");
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        QVERIFY(b->isChecked());
        QVERIFY(!a->isChecked());
        // The tab order stops once in the group, at the selected option.
        f.element<QWidget>("Knopf")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), b);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.element<QWidget>("Haken"));
    }

    void kontrollkaestchenUndKnopfKlicken()
    {
        TestFormular f;
        f.starten();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto *k = f.element<QCheckBox>("Haken");
        QSignalSpy klicks(k, &QCheckBox::clicked);
        QTest::mouseClick(k, Qt::LeftButton);
        QCOMPARE(klicks.size(), 1);
        QVERIFY(!k->isChecked());
        k->setFocus();
        QTest::keyClick(k, Qt::Key_Space);
        QCOMPARE(klicks.size(), 2);
        QVERIFY(k->isChecked());

        auto *knopf = f.element<QPushButton>("Knopf");
        knopf->setFocus();
        QTest::keyClick(knopf, Qt::Key_Space);
        QTest::keyClick(knopf, Qt::Key_Return);
        QTest::keyClick(knopf, Qt::Key_Enter);
        QTest::mouseClick(knopf, Qt::LeftButton);
        QCOMPARE(f.klicks, 4);
        // A new caption reaches the window with the next pump, as inside a running sweep.
        auto imFenster
            = [&] { return f.screen()->grabWindow(f.winId()).toImage().copy(knopf->geometry()); };
        QTRY_VERIFY_WITH_TIMEOUT(!imFenster().isNull(), 5000);
        const QImage vorher = imFenster();
        knopf->setText("Stopp!");
        QCOMPARE(imFenster(), vorher);
        f.pumpen();
        QVERIFY(imFenster() != vorher);
    }

    // A click key held on the command button, repeated as XKB's detectable auto-repeat delivers
    // it (presses only, none flagged as a repeat) or as Qt flags it: one click a hold. Space
    // clicks on its release, Return and Enter on their press.
    void gehalteneTasteIstEinKlick_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<bool>("alsWiederholung");
        for (const auto &[name, taste] : { std::pair { "Leertaste", Qt::Key_Space },
                 std::pair { "Eingabe", Qt::Key_Return }, std::pair { "Enter", Qt::Key_Enter } }) {
            QTest::addRow("%s, Wiederholungen ungekennzeichnet", name) << int(taste) << false;
            QTest::addRow("%s, Wiederholungen gekennzeichnet", name) << int(taste) << true;
        }
    }
    void gehalteneTasteIstEinKlick()
    {
        QFETCH(int, taste);
        QFETCH(bool, alsWiederholung);
        TestFormular f;
        f.starten();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        auto *knopf = f.element<QPushButton>("Knopf");
        knopf->setFocus();
        const auto k = Qt::Key(taste);
        QTest::keyPress(knopf, k);
        for (int i = 0; i < 5; ++i)
            QTest::sendKeyEvent(QTest::KeyAction::Press, knopf, k, QString(), {}, -1);
        if (alsWiederholung) {
            QKeyEvent los(QEvent::KeyRelease, k, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(knopf, &los);
        }
        QCOMPARE(f.klicks, taste == Qt::Key_Space ? 0 : 1);
        QTest::keyRelease(knopf, k);
        QCOMPARE(f.klicks, 1);
    }

    // A key held while the focus goes elsewhere: the focus leaving ends the press, and its
    // release reaches another control; the next press, once the focus is back, is a new press.
    // A Space hold that loses the focus clicks nothing.
    void fokusWechselBeendetDasHalten_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<int>("klicks");
        QTest::newRow("Leertaste") << int(Qt::Key_Space) << 1;
        QTest::newRow("Eingabe") << int(Qt::Key_Return) << 2;
    }
    void fokusWechselBeendetDasHalten()
    {
        QFETCH(int, taste);
        QFETCH(int, klicks);
        TestFormular f;
        f.starten();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        auto *knopf = f.element<QPushButton>("Knopf");
        auto *anderes = f.element<QCheckBox>("Haken");
        const auto k = Qt::Key(taste);
        knopf->setFocus();
        QTest::keyPress(knopf, k);
        anderes->setFocus();
        QVERIFY(!knopf->hasFocus());
        QTest::keyRelease(anderes, k);
        knopf->setFocus();
        QTest::keyPress(knopf, k);
        QTest::keyRelease(knopf, k);
        QCOMPARE(f.klicks, klicks);
    }
};

OSZI_TEST_MAIN(TstLaufzeit)
#include "tst_laufzeit.moc"
