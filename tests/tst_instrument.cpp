// The instrument at work: the real window, driven by real input events. A click posted to
// the event queue arrives in the next pump of the running sweep, so every case here runs
// step by step inside the sweep, as a user's clicks do.
#include "bild.h"
#include "bildschirm.h"
#include "form1_layout.h"
#include "marke.h"
#include "pult.h"
#include "regler.h"
#include "testmain.h"
#include "zeit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <bit>

using namespace oszi;

class TstInstrument : public PultTest
{
    Q_OBJECT

private slots:
    void laufStoppUndNeustart()
    {
        QCOMPARE(p->knopf()->text(), QStringLiteral("Start"));
        QString waehrend;
        p->lauf(7, [&](int k) {
            if (k == 3)
                waehrend = p->knopf()->text();
        });
        QCOMPARE(waehrend, QStringLiteral("Stopp!"));
        QCOMPARE(p->knopf()->text(), QStringLiteral("Start!"));
        QVERIFY(p->s().Angehalten);
        QCOMPARE(p->f.tiefe(), 0);
        // The step whose pump handled the stop still advanced the time.
        QCOMPARE(p->s().Zeit, zeitNach(7));
        QCOMPARE(p->s().StrahlX, 0.07); // 0.01 a step

        // The trace stays, on the backing image and in the window.
        const QImage &bild = p->e<Bildschirm>("Picture1")->bild();
        QVERIFY(gruen(bild, 0, 249));
        QVERIFY(gruen(p->f.grab().toImage(), 19, 266));

        // A restart continues without clearing.
        p->lauf(3);
        QCOMPARE(p->knopf()->text(), QStringLiteral("Start!"));
        QCOMPARE(p->s().Zeit, zeitNach(10));
        QVERIFY(gruen(bild, 0, 249));
    }

    void umlaufUndLoeschen()
    {
        p->e<Regler>("sldZeitablenkung")->setzeWert(1000); // one pixel a step
        p->lauf(500);
        QCOMPARE(p->s().StrahlX, 500.0); // exactly at the edge: no wrap yet
        const QImage &bild = p->e<Bildschirm>("Picture1")->bild();
        QVERIFY(gruen(bild, 498, 249));
        p->lauf(1); // draws 499 -> 500, advances to 501, clears in the same step
        QCOMPARE(p->s().StrahlX, 0.0);
        QCOMPARE(gruenePixel(bild), 0);
        // The crosshair is no drawing: it is still on the screen.
        const QImage fensterbild = p->f.grab().toImage();
        QCOMPARE(farbe(fensterbild, 269, 100), Grau);
        p->lauf(2);
        QVERIFY(gruen(bild, 0, 249));
        QCOMPARE(p->s().StrahlX, 2.0);
    }

    void markenFolgenDemStrahl()
    {
        p->e<Regler>("sldZeitablenkung")->setzeWert(500); // half a pixel a step
        p->lauf(12);
        // The last move came in step 12, to 12 + 5.5, rounded to even: 18. At the stop the
        // widget stands there.
        QCOMPARE(p->e<Marke>("Shape2")->pos(), QPoint(18, 520));
        QCOMPARE(p->e<Marke>("Shape1")->pos(), QPoint(520, 262)); // manual, y unchanged

        p->waehlen("optSinus");
        p->e<Regler>("sldAmplitude")->setzeWert(200);
        // Stopped after each run: the beam's y (single precision) and the y marker's top edge
        // there, y + 12 to the nearest pixel (443.55 up, 445.501 up, 457.16 down, 461.9994 up).
        const struct
        {
            int schritte;
            float y;
            int oben;
        } halte[] = {
            { 1800, 431.549652f, 444 },
            { 38, 433.500977f, 446 },
            { 300, 445.155914f, 457 },
            { 355, 449.999359f, 462 },
        };
        for (const auto &h : halte) {
            p->lauf(h.schritte);
            QCOMPARE(p->s().StrahlY, h.y);
            QCOMPARE(p->e<Marke>("Shape1")->pos(), QPoint(520, h.oben));
        }

        // Unticked while the sweep runs: both hide at once, nothing moves, the sweep goes on.
        auto *kaestchen = p->e<QCheckBox>("chkKoordAnzeigen");
        QPoint x1, y1;
        bool versteckt = false;
        p->lauf(600, [&](int k) {
            if (k == 5)
                klickPosten(kaestchen);
            if (k == 6) {
                versteckt = p->e<Marke>("Shape1")->isHidden() && p->e<Marke>("Shape2")->isHidden();
                x1 = p->e<Marke>("Shape2")->ort();
                y1 = p->e<Marke>("Shape1")->ort();
            }
        });
        QVERIFY(versteckt);
        QVERIFY(!kaestchen->isChecked());
        QCOMPARE(p->e<Marke>("Shape2")->ort(), x1);
        QCOMPARE(p->e<Marke>("Shape1")->ort(), y1);
        QTest::mouseClick(kaestchen, Qt::LeftButton, {}, klickPunkt(kaestchen));
        QVERIFY(p->e<Marke>("Shape1")->isVisible() && p->e<Marke>("Shape2")->isVisible());
    }

    void amplitudenRegler()
    {
        auto *a = p->e<Regler>("sldAmplitude");
        auto *shape1 = p->e<Marke>("Shape1");
        QWidget *kaestchen = p->e("chkKoordAnzeigen");
        a->steuerelement()->setFocus();
        // Manual mode, stopped: the beam and the y marker follow at once, hidden or not.
        QTest::keyClick(a->steuerelement(), Qt::Key_Down);
        QCOMPARE(p->s().StrahlY, 251.0f);
        QCOMPARE(shape1->pos(), QPoint(520, 263));
        QTest::mouseClick(kaestchen, Qt::LeftButton, {}, klickPunkt(kaestchen));
        QVERIFY(shape1->isHidden());
        QTest::keyClick(a->steuerelement(), Qt::Key_End);
        QCOMPARE(p->s().StrahlY, 500.0f);
        QCOMPARE(shape1->pos(), QPoint(520, 512));
        QTest::mouseClick(kaestchen, Qt::LeftButton, {}, klickPunkt(kaestchen));

        // While running: only StrahlY at once; the next step draws to it, the marker follows.
        QTest::keyClick(a->steuerelement(), Qt::Key_Home);
        QCOMPARE(p->s().StrahlY, 0.0f);
        float yNachTaste = -1;
        p->lauf(6, [&](int k) {
            if (k == 3)
                tastePosten(a->steuerelement(), Qt::Key_PageDown);
            if (k == 4) {
                yNachTaste = p->s().StrahlY;
                QCOMPARE(shape1->ort(), QPoint(520, 62)); // moved by step 4, from the new y
            }
        });
        QCOMPARE(yNachTaste, 50.0f);
        QCOMPARE(shape1->pos(), QPoint(520, 62));

        // A wave, stopped: the value is the amplitude; StrahlY holds it, the marker stays.
        p->waehlen("optSinus");
        a->steuerelement()->setFocus();
        const QPoint vorher = shape1->pos();
        QTest::keyClick(a->steuerelement(), Qt::Key_Down);
        QCOMPARE(a->wert(), 201); // 250 - 50, and one more by the key
        QCOMPARE(p->s().StrahlY, 201.0f);
        QCOMPARE(shape1->pos(), vorher);
    }

    void frequenzRegler_data()
    {
        QTest::addColumn<double>("zeit");
        QTest::addColumn<int>("von"); // value the slider is set to beforehand (silently)
        QTest::addColumn<Qt::Key>("taste");
        QTest::addColumn<int>("neu");
        QTest::addColumn<double>("periode"); // the new period, to the bit
        QTest::addColumn<double>("zeitDanach"); // the time rescaled to it, to the bit
        QTest::newRow("100 -> 50 halbiert Zeit") << 3.7 << 51 << Qt::Key_Up << 50 << 5.0 << 1.85;
        QTest::newRow("Zeit 0 bleibt 0") << 0.0 << 51 << Qt::Key_Up << 50 << 5.0 << 0.0;
        QTest::newRow("v=3: p = 3 x 0.1")
            << 1.5 << 4 << Qt::Key_Up << 3 << 0.30000000000000004 << 0.04500000000000001;
        QTest::newRow("kuerzeste Periode") << 2.0 << 2 << Qt::Key_Home << 1 << 0.1 << 0.02;
    }
    void frequenzRegler()
    {
        QFETCH(double, zeit);
        QFETCH(int, von);
        QFETCH(Qt::Key, taste);
        QFETCH(int, neu);
        QFETCH(double, periode);
        QFETCH(double, zeitDanach);
        auto *fr = p->e<Regler>("sldFrequenz");
        p->s().Zeit = zeit;
        fr->setzeWert(von); // a program write: Periode stays 10
        QCOMPARE(p->s().Periode, 10.0);
        fr->steuerelement()->setFocus();
        QTest::keyClick(fr->steuerelement(), taste);
        QCOMPARE(fr->wert(), neu);
        QCOMPARE(std::bit_cast<quint64>(p->s().Periode), std::bit_cast<quint64>(periode));
        QCOMPARE(std::bit_cast<quint64>(p->s().Zeit), std::bit_cast<quint64>(zeitDanach));
    }

    void betriebsartWechseln_data()
    {
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<float>("strahlY");
        QTest::addColumn<QString>("nachher");
        QTest::addColumn<int>("wert");
        QTest::newRow("manuell -> Sinus, y 100") << "optManuell" << 100.0f << "optSinus" << 150;
        QTest::newRow("manuell -> Rechteck, y 250") << "optManuell" << 250.0f << "optRechteck" << 0;
        QTest::newRow("manuell -> Saegezahn, y 480")
            << "optManuell" << 480.0f << "optSaegezahn" << 230;
        QTest::newRow("manuell -> Welle, 250.5 -> 0") << "optManuell" << 250.5f << "optSinus" << 0;
        QTest::newRow("manuell -> Welle, 251.5 -> 2") << "optManuell" << 251.5f << "optSinus" << 2;
        QTest::newRow("Welle -> manuell, y 400") << "optSinus" << 400.0f << "optManuell" << 400;
        QTest::newRow("Welle -> manuell, 212.5 -> 212")
            << "optRechteck" << 212.5f << "optManuell" << 212;
        QTest::newRow("Welle -> manuell, 213.5 -> 214")
            << "optSaegezahn" << 213.5f << "optManuell" << 214;
    }
    void betriebsartWechseln()
    {
        QFETCH(QString, vorher);
        QFETCH(float, strahlY);
        QFETCH(QString, nachher);
        QFETCH(int, wert);
        if (vorher != "optManuell")
            p->waehlen(vorher.toLatin1().constData());
        p->s().StrahlY = strahlY;
        p->waehlen(nachher.toLatin1().constData());

        const bool manuell = nachher == "optManuell";
        auto *a = p->e<Regler>("sldAmplitude");
        QCOMPARE(a->wert(), wert);
        QCOMPARE(a->daumenWert(), wert); // shown, under the new maximum
        QCOMPARE(a->max(), manuell ? AmplitudeManuell.max : AmplitudeWelle.max);
        QCOMPARE(a->min(), 0);
        QCOMPARE(a->steuerelement()->geometry(),
            amplitudenRechteck(manuell ? AmplitudeManuell : AmplitudeWelle));
        QCOMPARE(a->steuerelement()->y() + a->daumenMitte(),
            SchirmImFenster.y() + (manuell ? wert : 250 + wert));
        QCOMPARE(p->e("sldFrequenz")->isEnabled(), !manuell);
        QCOMPARE(p->e<QLabel>("lblAuslenkung")->isVisible(), manuell);
        QCOMPARE(p->e<QLabel>("lblAmplitude")->isVisible(), !manuell);
        QCOMPARE(p->s().StrahlY, strahlY); // the beam stays where it is
    }

    void wellenBehaltenAmplitudeUndFrequenz()
    {
        p->waehlen("optSinus");
        auto *a = p->e<Regler>("sldAmplitude");
        auto *fr = p->e<Regler>("sldFrequenz");
        a->steuerelement()->setFocus();
        QTest::keyClick(a->steuerelement(), Qt::Key_PageDown); // 0 -> 50
        QTest::keyClick(a->steuerelement(), Qt::Key_Down); // 51
        fr->steuerelement()->setFocus();
        QTest::keyClick(fr->steuerelement(), Qt::Key_PageUp); // 100 -> 90: period 9
        for (const char *o : { "optRechteck", "optSaegezahn", "optSinus" }) {
            p->waehlen(o);
            QCOMPARE(a->wert(), 51);
            QCOMPARE(a->max(), 250);
            QCOMPARE(a->steuerelement()->geometry(), amplitudenRechteck(AmplitudeWelle));
            QCOMPARE(fr->wert(), 90);
            QCOMPARE(p->s().Periode, 9.0);
        }
    }

    // The frequency slider disabled under a held mouse by a switch to manual mode (Qt then drops
    // the release): back in sine mode a click on its track is one page step, and moving the
    // mouse with the button held does not drag the thumb or change the period.
    void ziehenEndetMitDemSperren()
    {
        p->waehlen("optSinus");
        auto *fr = p->e<Regler>("sldFrequenz");
        const int x = fr->steuerelement()->width() / 2;
        QTest::mousePress(fr->steuerelement(), Qt::LeftButton, {}, QPoint(x, fr->daumenMitte()));
        auto *sinus = p->e<QRadioButton>("optSinus");
        sinus->setFocus();
        QTest::keyClick(sinus, Qt::Key_Up); // manual: the slider is disabled under the mouse
        QVERIFY(p->e<QRadioButton>("optManuell")->isChecked());
        QVERIFY(!fr->steuerelement()->isEnabled());
        QTest::mouseRelease(fr->steuerelement(), Qt::LeftButton, {}, QPoint(x, fr->daumenMitte()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // sine again
        QVERIFY(sinus->isChecked() && fr->steuerelement()->isEnabled());

        QTest::mousePress(
            fr->steuerelement(), Qt::LeftButton, {}, QPoint(x, fr->daumenMitte() - 40));
        QCOMPARE(fr->wert(), 90);
        QCOMPARE(p->s().Periode, 9.0);
        const QPointF weiter(x, fr->daumenMitte() - 120);
        QMouseEvent zug(QEvent::MouseMove, weiter, fr->steuerelement()->mapToGlobal(weiter),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fr->steuerelement(), &zug);
        QTest::mouseRelease(fr->steuerelement(), Qt::LeftButton, {}, weiter.toPoint());
        QCOMPARE(fr->wert(), 90);
        QCOMPARE(p->s().Periode, 9.0);
    }

    void moduswechselImLaufWirktImNaechstenSchritt()
    {
        p->e<Regler>("sldAmplitude")->setzeWert(100); // manual: the beam's y will be 100
        p->s().StrahlY = 100;
        float y5 = 0, y6 = 0;
        p->lauf(8, [&](int k) {
            if (k == 4)
                klickPosten(p->e("optRechteck"));
            if (k == 5)
                y5 = p->s().StrahlY;
            if (k == 6)
                y6 = p->s().StrahlY;
        });
        // Step 5 already in square mode, the first half of its period: 250 + 150.
        QCOMPARE(y5, 400.0f);
        QCOMPARE(y6, 400.0f);
        // Back to manual inside the sweep: the beam stays at the y last written.
        float yManuell = 0;
        p->lauf(6, [&](int k) {
            if (k == 2)
                klickPosten(p->e("optManuell"));
            if (k == 3)
                yManuell = p->s().StrahlY;
        });
        QCOMPARE(p->s().StrahlY, yManuell);
        QCOMPARE(p->e<Regler>("sldAmplitude")->wert(), int(yManuell));
    }

    // The screen repaints at the display's pace, not per line; after a stop the window shows
    // every line of the backing image, as the window system received it.
    void fensterZeigtNachDemLaufDasGanzeBild()
    {
        p->waehlen("optSaegezahn");
        p->e<Regler>("sldAmplitude")->setzeWert(180);
        p->e<Regler>("sldZeitablenkung")->setzeWert(700);
        p->lauf(1200); // wraps once: a trace across the screen and a new one beginning
        auto *schirm = p->e<Bildschirm>("Picture1");
        const QImage &bild = schirm->bild();
        int anders = -1, spur = 0;
        // The last frame reaches the window system with the next repaint.
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                const QImage fensterbild = p->f.screen()
                                               ->grabWindow(p->f.winId())
                                               .toImage()
                                               .convertToFormat(QImage::Format_RGB32);
                anders = spur = 0;
                for (int y = 0; y < 500; ++y)
                    for (int x = 0; x < 500; ++x) {
                        const QRgb soll = (x == 250 || y == 250) ? Grau : farbe(bild, x, y);
                        const QPoint q = SchirmImFenster + QPoint(x, y);
                        anders += farbe(fensterbild, q.x(), q.y()) != soll;
                        spur += soll == Gruen;
                    }
                return anders;
            }(),
            0, 10000);
        QVERIFY(spur > 500);
    }

    // Frames reach the window while it is shown; while it is hidden none do and the sweep
    // runs on; the stop's final frame brings the markers up to date. The pacer sees the window
    // hidden once the platform's expose event has said so, delivered in the hide's own pump: a
    // frame that came due before it in that pump (the clock's beat passed on a loaded machine)
    // may still move the marker, once; from the next step on it stays where it is.
    void verstecktKeineTakteUndDerLaufGehtWeiter()
    {
        p->e<Regler>("sldZeitablenkung")->setzeWert(1000); // the x marker moves every step
        auto *x = p->e<Marke>("Shape2");
        const QWindow *fenster = p->f.windowHandle();
        const QPoint anfang = x->pos();
        int gezeigtBewegt = 0, versteckt = 0, unbelichtet = 0, verstecktBewegt = 0;
        QPoint beimVerstecken;
        p->lauf(200000, [&](int k) {
            if (!versteckt && !gezeigtBewegt && x->pos() != anfang)
                gezeigtBewegt = k;
            if (versteckt && !unbelichtet && !fenster->isExposed()) {
                unbelichtet = k;
                beimVerstecken = x->pos();
            }
            if (gezeigtBewegt && !versteckt) {
                p->f.hide();
                versteckt = k;
            }
            if (unbelichtet && k > unbelichtet && x->pos() != beimVerstecken)
                ++verstecktBewegt;
            if (unbelichtet && k == unbelichtet + 40000) // about 200 ms, a dozen frames' time
                klickPosten(p->knopf());
        });
        QVERIFY2(gezeigtBewegt > 0, "no frame while shown");
        QCOMPARE(unbelichtet, versteckt + 1);
        QCOMPARE(verstecktBewegt, 0);
        QCOMPARE(p->s().Zeit, zeitNach(unbelichtet + 40000));
        QCOMPARE(x->pos(), x->ort());
        p->f.show();
    }

    void minimiertLaeuftDerStrahlWeiter()
    {
        bool minimiert = false;
        p->lauf(400, [&](int k) {
            if (k == 5)
                p->f.showMinimized();
            if (k == 399)
                minimiert = p->f.isMinimized();
        });
        QVERIFY(minimiert);
        QCOMPARE(p->s().Zeit, zeitNach(400));
        p->f.showNormal();
    }

    void zweiKlickeInEinerPumpeVerschachteln()
    {
        int tiefeDanach = 0;
        QString beschriftung;
        p->lauf(10, [&](int k) {
            if (k == 5) { // stop and start, handled in the same pump
                klickPosten(p->knopf());
                klickPosten(p->knopf());
            }
            if (k == 6) {
                tiefeDanach = p->f.tiefe();
                beschriftung = p->knopf()->text();
            }
        });
        QCOMPARE(tiefeDanach, 2);
        QCOMPARE(beschriftung, QStringLiteral("Stopp!"));
        QCOMPARE(p->f.tiefe(), 0);
        QCOMPARE(p->knopf()->text(), QStringLiteral("Start!"));
        // The outer sweep did not step on beneath the inner one: ten steps, ten advances.
        QCOMPARE(p->s().Zeit, zeitNach(10));
        QCOMPARE(p->s().StrahlX, 0.1);
    }

    void verschachtelungIstBegrenzt()
    {
        int tiefste = 0;
        p->lauf(400, [&](int k) {
            tiefste = std::max(tiefste, p->f.tiefe());
            if (k < 400) { // a burst: a stop and a start in every pump
                klickPosten(p->knopf());
                klickPosten(p->knopf());
            }
        });
        QCOMPARE(tiefste, Form1::MaxTiefe);
        QCOMPARE(p->f.tiefe(), 0);
        QVERIFY(p->s().Angehalten);
        QCOMPARE(p->knopf()->text(), QStringLiteral("Start!"));
        QCOMPARE(p->s().Zeit, zeitNach(400)); // one advance per pump, the resumed ones included
    }

    void schliessenImLaufBeendetDasProgramm_data()
    {
        QTest::addColumn<bool>("verschachtelt");
        QTest::newRow("ein Lauf") << false;
        QTest::newRow("verschachtelt") << true;
    }
    void schliessenImLaufBeendetDasProgramm()
    {
        QFETCH(bool, verschachtelt);
        auto *knopf = p->knopf();
        int schritte = 0, tiefste = 0;
        p->treiben(
            [&](int k) {
                schritte = k;
                tiefste = std::max(tiefste, f->tiefe());
                if (verschachtelt && k == 50) {
                    klickPosten(knopf);
                    klickPosten(knopf);
                }
                if (k == 100) {
                    QMetaObject::invokeMethod(f, &QWidget::close, Qt::QueuedConnection);
                    klickPosten(knopf); // queued behind the close: must not start a sweep again
                }
            },
            10000); // should the close not end the sweep
        QTimer::singleShot(0, f, [&] { klickPosten(knopf); });
        const int rc = QCoreApplication::exec();
        QCOMPARE(rc, 0);
        QCOMPARE(tiefste, verschachtelt ? 2 : 1);
        QCOMPARE(f->tiefe(), 0);
        QVERIFY(f->strahl().Angehalten);
        QVERIFY(schritte <= 101);
        QVERIFY(!f->isVisible());
    }
};

OSZI_TEST_MAIN(TstInstrument)
#include "tst_instrument.moc"
