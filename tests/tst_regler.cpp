// The slider control: which inputs raise the value-change notification, the value held
// above the maximum, and where the thumb stands.
#include "bild.h"
#include "regler.h"
#include "testmain.h"

#include <QMouseEvent>
#include <QRect>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <type_traits>
#include <utility>

using namespace oszi;

namespace {

enum class Eingabe {
    Runter,
    Hoch,
    SeiteRunter,
    SeiteHoch,
    Pos1,
    Ende,
    Rechts,
    Links,
    RadHoch,
    RadRunter,
    KlickUnter,
    KlickUeber,
    Ziehen
};

// The amplitude slider's two places on the panel, its left edge and width the same in both:
// beside the whole screen in manual mode (rows 4 ... 529, 0 ... 500), beside the screen's lower
// half in a wave's mode (rows 255 ... 528, 0 ... 250).
struct AmplitudenOrt
{
    int oben;
    int hoehe;
    int max;
};
constexpr AmplitudenOrt Manuell { 4, 526, 500 };
constexpr AmplitudenOrt Welle { 255, 274, 250 };
QRect rechteck(const AmplitudenOrt &ort)
{
    return QRect(535, ort.oben, 32, ort.hoehe);
}

// A window with one slider in the amplitude slider's place and settings.
struct ReglerFenster
{
    QWidget w;
    Regler *r;
    explicit ReglerFenster(Qt::Orientation o = Qt::Vertical)
    {
        w.resize(700, 640);
        if (o == Qt::Vertical) {
            r = new Regler({ .ausrichtung = o,
                               .min = 0,
                               .max = Manuell.max,
                               .wert = 250,
                               .seitenSchritt = 50,
                               .striche = QSlider::TicksLeft,
                               .bahn = Bahn::EinPixelProEinheit },
                &w);
            r->steuerelement()->setGeometry(rechteck(Manuell));
        } else {
            r = new Regler(
                { .ausrichtung = o, .min = 0, .max = 1000, .wert = 10, .seitenSchritt = 100 }, &w);
            r->steuerelement()->setGeometry(24, 536, 489, 41);
        }
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        r->steuerelement()->setFocus();
    }
    // Widget pixel along the track for a window row (vertical) or column.
    int entlang(int fensterPixel) const
    {
        return fensterPixel
            - (r->ausrichtung() == Qt::Vertical ? r->steuerelement()->y()
                                                : r->steuerelement()->x());
    }
    QPoint punkt(int stelle) const
    {
        return r->ausrichtung() == Qt::Vertical
            ? QPoint(r->steuerelement()->width() / 2 + 2, stelle)
            : QPoint(stelle, r->steuerelement()->height() / 2);
    }
};

// The key each of the key inputs presses.
constexpr std::pair<Eingabe, Qt::Key> Tasten[] = {
    { Eingabe::Runter, Qt::Key_Down },
    { Eingabe::Hoch, Qt::Key_Up },
    { Eingabe::SeiteRunter, Qt::Key_PageDown },
    { Eingabe::SeiteHoch, Qt::Key_PageUp },
    { Eingabe::Pos1, Qt::Key_Home },
    { Eingabe::Ende, Qt::Key_End },
    { Eingabe::Rechts, Qt::Key_Right },
    { Eingabe::Links, Qt::Key_Left },
};

void rad(Regler *r, int delta)
{
    const QPointF p(r->steuerelement()->width() / 2.0, r->steuerelement()->height() / 2.0);
    QWheelEvent e(p, r->steuerelement()->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(r->steuerelement(), &e);
}

// Gives the slider one input as a user would; returns whether the thumb went to another value.
bool eingeben(ReglerFenster &f, Eingabe e)
{
    Regler *r = f.r;
    const int mitte = r->daumenMitte();
    const int vorher = r->daumenWert();
    for (const auto &[eingabe, taste] : Tasten)
        if (eingabe == e)
            QTest::keyClick(r->steuerelement(), taste);
    switch (e) {
    case Eingabe::RadHoch:
        rad(r, 120);
        break;
    case Eingabe::RadRunter:
        rad(r, -120);
        break;
    case Eingabe::KlickUnter:
        QTest::mouseClick(r->steuerelement(), Qt::LeftButton, {}, f.punkt(mitte + 40));
        break;
    case Eingabe::KlickUeber:
        QTest::mouseClick(r->steuerelement(), Qt::LeftButton, {}, f.punkt(mitte - 40));
        break;
    case Eingabe::Ziehen:
        QTest::mousePress(r->steuerelement(), Qt::LeftButton, {}, f.punkt(mitte));
        for (int d = 1; d <= 30; ++d)
            QTest::mouseMove(r->steuerelement(), f.punkt(mitte + d));
        QTest::mouseRelease(r->steuerelement(), Qt::LeftButton, {}, f.punkt(mitte + 30));
        break;
    default: // a key, pressed above
        break;
    }
    return r->daumenWert() != vorher;
}

} // namespace

Q_DECLARE_METATYPE(Eingabe)
Q_DECLARE_METATYPE(Qt::Orientation)

// Nothing outside the slider writes its value, range or steps: it offers no Qt writer, and its
// control is a plain QWidget to the program, not a QAbstractSlider.
// (Kept out of clang-format: its versions lay out a requires expression each its own way.)
// clang-format off
template <class R>
concept QtSchreibtWert = requires(R r) { r.setValue(1); }
    || requires(R r) { r.setMaximum(1); }
    || requires(R r) { r.setRange(0, 1); }
    || requires(R r) { r.setSingleStep(1); }
    || requires(R r) { r.triggerAction(QAbstractSlider::SliderMove); };
// clang-format on
static_assert(!QtSchreibtWert<Regler &>);
static_assert(!std::is_convertible_v<Regler *, QAbstractSlider *>);
static_assert(std::is_same_v<decltype(std::declval<Regler>().steuerelement()), QWidget *>);

class TstRegler : public QObject
{
    Q_OBJECT

private slots:
    void benutzerEingabeMeldet_data()
    {
        QTest::addColumn<Qt::Orientation>("richtung");
        QTest::addColumn<Eingabe>("eingabe");
        QTest::addColumn<int>("wert");
        QTest::addColumn<int>("anzahl"); // notifications
        const auto V = Qt::Vertical, H = Qt::Horizontal;
        // Vertical, minimum at the top: Down and Page Down move the thumb down, to larger values.
        QTest::newRow("senkrecht Pfeil runter") << V << Eingabe::Runter << 251 << 1;
        QTest::newRow("senkrecht Pfeil hoch") << V << Eingabe::Hoch << 249 << 1;
        QTest::newRow("senkrecht Seite runter") << V << Eingabe::SeiteRunter << 300 << 1;
        QTest::newRow("senkrecht Seite hoch") << V << Eingabe::SeiteHoch << 200 << 1;
        QTest::newRow("senkrecht Pos1") << V << Eingabe::Pos1 << 0 << 1;
        QTest::newRow("senkrecht Ende") << V << Eingabe::Ende << 500 << 1;
        QTest::newRow("senkrecht Rad hoch: Daumen hoch") << V << Eingabe::RadHoch << 247 << 1;
        QTest::newRow("senkrecht Rad runter") << V << Eingabe::RadRunter << 253 << 1;
        QTest::newRow("senkrecht Klick unter dem Daumen") << V << Eingabe::KlickUnter << 300 << 1;
        QTest::newRow("senkrecht Klick ueber dem Daumen") << V << Eingabe::KlickUeber << 200 << 1;
        QTest::newRow("senkrecht ziehen: laufend") << V << Eingabe::Ziehen << 280 << 30;
        QTest::newRow("waagrecht Pfeil rechts") << H << Eingabe::Rechts << 11 << 1;
        QTest::newRow("waagrecht Pfeil links") << H << Eingabe::Links << 9 << 1;
        QTest::newRow("waagrecht Ende") << H << Eingabe::Ende << 1000 << 1;
        QTest::newRow("waagrecht Klick rechts") << H << Eingabe::KlickUnter << 110 << 1;
    }
    void benutzerEingabeMeldet()
    {
        QFETCH(Qt::Orientation, richtung);
        QFETCH(Eingabe, eingabe);
        QFETCH(int, wert);
        QFETCH(int, anzahl);
        ReglerFenster f(richtung);
        QSignalSpy meldungen(f.r, &Regler::geaendert);
        QVERIFY(eingeben(f, eingabe));
        QCOMPARE(f.r->wert(), wert);
        QCOMPARE(meldungen.size(), anzahl);
    }

    void programmSchreibtStill()
    {
        ReglerFenster f;
        QSignalSpy meldungen(f.r, &Regler::geaendert);
        f.r->setzeWert(100);
        f.r->setzeMax(250);
        f.r->setzeWert(300);
        f.r->setzeMax(Manuell.max);
        f.r->setzeMax(50); // a lowered maximum takes the thumb with it, silently
        QCOMPARE(meldungen.size(), 0);
        QCOMPARE(f.r->wert(), 50);
    }

    void gesperrtIgnoriertEingaben_data()
    {
        QTest::addColumn<Eingabe>("eingabe");
        for (Eingabe e : { Eingabe::Runter, Eingabe::SeiteHoch, Eingabe::Ende, Eingabe::RadHoch,
                 Eingabe::KlickUnter, Eingabe::Ziehen })
            QTest::addRow("%d", int(e)) << e;
    }
    void gesperrtIgnoriertEingaben()
    {
        QFETCH(Eingabe, eingabe);
        ReglerFenster f;
        f.r->steuerelement()->setEnabled(false);
        QSignalSpy meldungen(f.r, &Regler::geaendert);
        QVERIFY(!eingeben(f, eingabe));
        QCOMPARE(meldungen.size(), 0);
        QCOMPARE(f.r->wert(), 250);
    }

    // A drag that is cut short (the slider disabled or hidden under the mouse, when Qt drops
    // the release; or the button let go outside the program's sight) is over: later moves with
    // the button held do not move the thumb, and a click on the track stays one page step.
    void abgebrochenesZiehenKommtNichtWieder_data()
    {
        QTest::addColumn<QString>("abbruch");
        QTest::newRow("gesperrt") << "gesperrt";
        QTest::newRow("versteckt") << "versteckt";
        QTest::newRow("Bewegung, linke Taste los") << "ohneTaste";
    }
    void abgebrochenesZiehenKommtNichtWieder()
    {
        QFETCH(QString, abbruch);
        ReglerFenster f;
        Regler *r = f.r;
        auto bewegen = [&](int stelle, Qt::MouseButtons tasten) {
            const QPointF p = f.punkt(stelle);
            QMouseEvent e(QEvent::MouseMove, p, r->steuerelement()->mapToGlobal(p), Qt::NoButton,
                tasten, Qt::NoModifier);
            QApplication::sendEvent(r->steuerelement(), &e);
        };
        const int mitte = r->daumenMitte();
        QTest::mousePress(r->steuerelement(), Qt::LeftButton, {}, f.punkt(mitte));
        bewegen(mitte + 10, Qt::LeftButton);
        QCOMPARE(r->wert(), 260); // dragging
        QSignalSpy meldungen(r, &Regler::geaendert);
        if (abbruch == "gesperrt") {
            r->steuerelement()->setEnabled(false);
            QTest::mouseRelease(
                r->steuerelement(), Qt::LeftButton, {}, f.punkt(mitte + 10)); // dropped by Qt
            r->steuerelement()->setEnabled(true);
        } else if (abbruch == "versteckt") {
            r->steuerelement()->hide();
            r->steuerelement()->show();
        } else {
            bewegen(mitte + 20, Qt::RightButton); // the left button is up
        }
        QVERIFY(!qobject_cast<QSlider *>(r->steuerelement())->isSliderDown());
        bewegen(mitte + 60, Qt::LeftButton); // the button held again, without a new press
        QCOMPARE(r->wert(), 260);

        // A press on the track above the thumb: one page step, and holding it drags nothing.
        QTest::mousePress(r->steuerelement(), Qt::LeftButton, {}, f.punkt(r->daumenMitte() - 40));
        QCOMPARE(r->wert(), 210);
        bewegen(r->daumenMitte() + 80, Qt::LeftButton);
        QCOMPARE(r->wert(), 210);
        QTest::mouseRelease(r->steuerelement(), Qt::LeftButton, {}, f.punkt(r->daumenMitte() + 80));
        QCOMPARE(meldungen.size(), 1);
    }

    void wertUeberMaxWirdGehalten()
    {
        ReglerFenster f;
        f.r->setzeMax(250);
        f.r->setzeWert(400); // above the maximum: held, the thumb waits at the end
        QCOMPARE(f.r->wert(), 400);
        QCOMPARE(f.r->daumenWert(), 250);
        f.r->setzeMax(300);
        QCOMPARE(f.r->wert(), 400);
        f.r->setzeMax(Manuell.max); // the maximum follows: shown
        QCOMPARE(f.r->wert(), 400);
        QCOMPARE(f.r->daumenWert(), 400);
        QCOMPARE(f.r->daumenMitte(), 13 + 400);
        // A user move replaces it as usual.
        QTest::keyClick(f.r->steuerelement(), Qt::Key_Up);
        QCOMPARE(f.r->wert(), 399);
    }

    // The amplitude slider's thumb stands level with the screen row its value addresses:
    // window row 17 + value (top 4, height 526, 0 ... 500) or 267 + value (top 255, height 274,
    // 0 ... 250). Checked on the painted thumb: its centre line is drawn in the text colour.
    void daumenAufDerBildzeileSeinesWerts_data()
    {
        QTest::addColumn<AmplitudenOrt>("ort");
        QTest::addColumn<int>("wert");
        QTest::addColumn<int>("bildzeile");
        for (int w : { 0, 1, 100, 250, 333, 499, 500 })
            QTest::addRow("manuell %d", w) << Manuell << w << 17 + w;
        for (int w : { 0, 1, 125, 249, 250 })
            QTest::addRow("Welle %d", w) << Welle << w << 267 + w;
    }
    void daumenAufDerBildzeileSeinesWerts()
    {
        QFETCH(AmplitudenOrt, ort);
        QFETCH(int, wert);
        const int oben = ort.oben, max = ort.max;
        QFETCH(int, bildzeile);
        ReglerFenster f;
        f.r->setzeWert(wert);
        f.r->setzeOben(float(oben));
        f.r->setzeHoehe(float(ort.hoehe));
        f.r->setzeMax(max);
        QCOMPARE(f.r->steuerelement()->geometry(), rechteck(ort));
        QCOMPARE(f.r->steuerelement()->y() + f.r->daumenMitte(), bildzeile);

        const QImage bild = f.r->steuerelement()->grab().toImage();
        const QColor strich = f.r->steuerelement()->palette().color(QPalette::ButtonText);
        const int x = f.r->steuerelement()->width() / 2 + 2;
        QCOMPARE(farbe(bild, x, bildzeile - oben), farbe(strich));
        QVERIFY(farbe(bild, x, bildzeile - oben - 3) != farbe(strich));
        QVERIFY(farbe(bild, x, bildzeile - oben + 3) != farbe(strich));

        // Dragging the thumb to a window row sets the value that row stands for.
        const int ziel = bildzeile - wert + 77;
        QSignalSpy meldungen(f.r, &Regler::geaendert);
        QTest::mousePress(f.r->steuerelement(), Qt::LeftButton, {}, f.punkt(f.r->daumenMitte()));
        QTest::mouseMove(f.r->steuerelement(), f.punkt(f.entlang(ziel)));
        QTest::mouseRelease(f.r->steuerelement(), Qt::LeftButton, {}, f.punkt(f.entlang(ziel)));
        QCOMPARE(f.r->wert(), 77);
        QCOMPARE(f.r->steuerelement()->y() + f.r->daumenMitte(), ziel);
        QCOMPARE(meldungen.size(), 1); // one move of the mouse, one new value
    }

    void obenUndHoeheRundenHalbeZurGeraden()
    {
        ReglerFenster f;
        f.r->setzeOben(4.5f);
        f.r->setzeHoehe(273.5f);
        QCOMPARE(f.r->steuerelement()->y(), 4);
        QCOMPARE(f.r->steuerelement()->height(), 274);
        f.r->setzeOben(5.5f);
        QCOMPARE(f.r->steuerelement()->y(), 6);
    }
};

OSZI_TEST_MAIN(TstRegler)
#include "tst_regler.moc"
