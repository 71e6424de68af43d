// The instrument for a person who uses a screen reader or only a keyboard: the accessible
// tree as a screen reader reads it (Qt's accessibility interfaces, which its AT-SPI bridge
// serves), and the whole panel worked with real key events.
#include "bild.h"
#include "bildschirm.h"
#include "pult.h"
#include "regler.h"
#include "runden.h"
#include "strahllauf.h"
#include "testmain.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <limits>
#include <memory>

using namespace oszi;

namespace {

struct Knoten
{
    QAccessible::Role rolle;
    QString name, beschreibung;
    QAccessible::State zustand;
    QVariant wert, min, max;
    QString eltern; // the parent's object name
    int platz; // its place among the parent's children
};

// What the last walk of the tree found wrong.
QStringList baumFehler;

// The tree below the window, by object name, as an assistive technology walks it. Every node
// is checked on the way (baumFehler): its parent is the node it was reached from, and it
// stands at the place the parent gives it.
QHash<QString, Knoten> baum(QWidget *fenster)
{
    QHash<QString, Knoten> k;
    baumFehler.clear();
    std::function<void(QAccessibleInterface *)> gehen = [&](QAccessibleInterface *eltern) {
        for (int i = 0; i < eltern->childCount(); ++i) {
            QAccessibleInterface *c = eltern->child(i);
            if (!c) {
                baumFehler << QStringLiteral("child %1 of %2 is missing")
                                  .arg(i)
                                  .arg(eltern->object()->objectName());
                continue;
            }
            if (c->parent() != eltern || eltern->indexOfChild(c) != i)
                baumFehler << c->object()->objectName() + " does not lead back to its parent";
            Knoten n { c->role(), c->text(QAccessible::Name), c->text(QAccessible::Description),
                c->state(), {}, {}, {},
                c->parent() == eltern ? eltern->object()->objectName() : QString(),
                eltern->indexOfChild(c) };
            if (QAccessibleValueInterface *v = c->valueInterface()) {
                n.wert = v->currentValue();
                n.min = v->minimumValue();
                n.max = v->maximumValue();
            }
            k.insert(c->object()->objectName(), n);
            gehen(c);
        }
    };
    gehen(QAccessible::queryAccessibleInterface(fenster));
    return k;
}

QWidget *fokus()
{
    return QApplication::focusWidget();
}

} // namespace

class TstZugang : public PultTest
{
    Q_OBJECT

private slots:
    void bildschirmleser()
    {
        QAccessibleInterface *fenster = QAccessible::queryAccessibleInterface(f);
        QCOMPARE(fenster->role(), QAccessible::Window);
        QCOMPARE(fenster->text(QAccessible::Name), QStringLiteral("Oszilloskop"));

        auto k = baum(f);
        QCOMPARE(baumFehler, QStringList());
        QCOMPARE(k.size(), 21);
        const struct
        {
            const char *name;
            QAccessible::Role rolle;
            const char *text;
        } soll[] = {
            { "Picture1", QAccessible::Graphic, "Bildschirm" },
            { "cmdStartStop", QAccessible::Button, "Start" },
            { "sldAmplitude", QAccessible::Slider, "Auslenkung" },
            { "sldFrequenz", QAccessible::Slider, "Frequenz" },
            { "sldZeitablenkung", QAccessible::Slider, "Zeitablenkung" },
            { "optManuell", QAccessible::RadioButton, "manuell" },
            { "optSinus", QAccessible::RadioButton, "Sinus" },
            { "optRechteck", QAccessible::RadioButton, "Rechteck" },
            { "optSaegezahn", QAccessible::RadioButton, "Sägezahn" },
            { "chkKoordAnzeigen", QAccessible::CheckBox, "Koordinaten anzeigen" },
            { "Frame1", QAccessible::List, "Vertikalablenkung" },
            { "Label1", QAccessible::StaticText, "Aus" },
            { "Label5", QAccessible::StaticText, "Zeitablenkung" },
            { "lblAuslenkung", QAccessible::StaticText, "Auslenkung" },
            { "Shape1", QAccessible::StaticText, "y-Koordinate 250" },
            { "Shape2", QAccessible::StaticText, "x-Koordinate 0" },
        };
        for (const auto &s : soll) {
            QVERIFY2(k.contains(s.name), s.name);
            QCOMPARE(k[s.name].rolle, s.rolle);
            QCOMPARE(k[s.name].name, QString::fromUtf8(s.text));
        }
        for (auto it = k.cbegin(); it != k.cend(); ++it)
            QVERIFY2(!it->name.isEmpty(), qPrintable(it.key() + " has no name"));
        QVERIFY(k["optManuell"].zustand.checked);
        QVERIFY(!k["optSinus"].zustand.checked);
        QVERIFY(k["chkKoordAnzeigen"].zustand.checked);
        QVERIFY(k["lblAmplitude"].zustand.invisible);
        QVERIFY(k["Picture1"].zustand.focused);
        const auto wert = [&](const char *n) {
            return QList<int> { k[n].wert.toInt(), k[n].min.toInt(), k[n].max.toInt() };
        };
        QCOMPARE(wert("sldAmplitude"), (QList<int> { 250, 0, 500 }));
        QCOMPARE(wert("sldFrequenz"), (QList<int> { 100, 1, 100 }));
        QCOMPARE(wert("sldZeitablenkung"), (QList<int> { 10, 0, 1000 }));

        // The options are read in their frame, top to bottom; everything else lies on the
        // window.
        const char *optionen[] = { "optManuell", "optSinus", "optRechteck", "optSaegezahn" };
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(k[optionen[i]].eltern, QStringLiteral("Frame1"));
            QCOMPARE(k[optionen[i]].platz, i);
        }
        QCOMPARE(k["Frame1"].eltern, f->objectName());
        QCOMPARE(k["cmdStartStop"].eltern, f->objectName());
        // What the sliders' ends mean, as the labels beside them say.
        for (const char *ende : { "Aus", "Max" })
            QVERIFY(k["sldZeitablenkung"].beschreibung.contains(QLatin1String(ende)));
        for (const char *ende : { "1 oben, Max", "100 unten, Min" })
            QVERIFY(k["sldFrequenz"].beschreibung.contains(QLatin1String(ende)));
        QVERIFY(k["sldAmplitude"].beschreibung.contains(QLatin1String("250 Mittellinie")));
        // The markers read the beam's coordinates, and offer nothing to set or do: Qt's bridge
        // gives an object with a value the actions Increase and Decrease.
        for (const char *marke : { "Shape1", "Shape2" }) {
            QAccessibleInterface *i
                = QAccessible::queryAccessibleInterface(f->element<QWidget>(marke));
            QVERIFY(!i->valueInterface());
            QVERIFY(!i->actionInterface());
            QVERIFY(k[marke].zustand.readOnly && !k[marke].zustand.focusable);
        }
        // The screen says what it shows.
        QCOMPARE(k["Picture1"].beschreibung,
            QStringLiteral("manuell, Auslenkung 250, Zeitablenkung 10, Strahl steht"));

        // During a sweep the button says what a press does; afterwards it reads "Start!".
        QString imLauf, schirmImLauf;
        p->lauf(300, [&](int k) {
            if (k == 5) {
                const auto b = baum(f);
                imLauf = b["cmdStartStop"].name;
                schirmImLauf = b["Picture1"].beschreibung;
            }
        });
        QCOMPARE(imLauf, QStringLiteral("Stopp!"));
        QCOMPARE(schirmImLauf,
            QStringLiteral("manuell, Auslenkung 250, Zeitablenkung 10, Strahl läuft"));
        k = baum(f);
        QCOMPARE(k["cmdStartStop"].name, QStringLiteral("Start!"));
        QVERIFY(k["Picture1"].beschreibung.endsWith(QLatin1String("Strahl steht")));
        // After the stop the x marker reads where the beam stands: 300 steps of 0.01 pixels.
        QCOMPARE(k["Shape2"].name, QStringLiteral("x-Koordinate 3"));
        QCOMPARE(k["Shape1"].name, QStringLiteral("y-Koordinate 250"));

        // A wave: the amplitude slider is named after the label shown, re-ranged, and the
        // frequency slider stays enabled; back in manual mode it is disabled.
        auto *sinus = f->element<QRadioButton>("optSinus");
        QTest::mouseClick(sinus, Qt::LeftButton, {}, QPoint(8, sinus->height() / 2));
        k = baum(f);
        QCOMPARE(k["sldAmplitude"].name, QStringLiteral("Amplitude"));
        QVERIFY(k["sldAmplitude"].beschreibung.contains(QLatin1String("0 an der Mittellinie")));
        QCOMPARE(k["Picture1"].beschreibung,
            QStringLiteral("Sinus, Amplitude 0, Periode 10, Zeitablenkung 10, Strahl steht"));
        // The period in tenths with a decimal comma, and the time base's left end as labelled.
        auto *fr = f->element<Regler>("sldFrequenz");
        auto *zb = f->element<Regler>("sldZeitablenkung");
        const struct
        {
            int frequenz, zeitablenkung;
            const char *soll;
        } faelle[] = {
            { 95, 1000, "Periode 9,5, Zeitablenkung 1000," },
            { 1, 0, "Periode 0,1, Zeitablenkung Aus," },
        };
        for (const auto &fall : faelle) {
            fr->setzeWert(fall.frequenz);
            zb->setzeWert(fall.zeitablenkung);
            QVERIFY2(f->schirmBeschreibung().contains(QLatin1String(fall.soll)),
                qPrintable(f->schirmBeschreibung()));
        }
        // Turning a slider by hand brings the screen's description up to date.
        zb->steuerelement()->setFocus();
        QTest::keyClick(zb->steuerelement(), Qt::Key_Right);
        QVERIFY(baum(f)["Picture1"].beschreibung.contains(QLatin1String("Zeitablenkung 1,")));
        QCOMPARE(wert("sldAmplitude"), (QList<int> { 0, 0, 250 }));
        QVERIFY(k["optSinus"].zustand.checked);
        QVERIFY(!k["sldFrequenz"].zustand.disabled);
        QVERIFY(k["lblAuslenkung"].zustand.invisible);
        auto *manuell = f->element<QRadioButton>("optManuell");
        QTest::mouseClick(manuell, Qt::LeftButton, {}, QPoint(8, manuell->height() / 2));
        k = baum(f);
        QCOMPARE(k["sldAmplitude"].name, QStringLiteral("Auslenkung"));
        QVERIFY(k["sldFrequenz"].zustand.disabled);
    }

    // A value a screen reader writes is the user's input: the handler runs, a value outside
    // the range goes to its nearest end, halves round to even, what is no number changes
    // nothing, and a disabled slider takes nothing.
    void schreibenWieEingabe_data()
    {
        QTest::addColumn<QString>("regler");
        QTest::addColumn<QVariant>("geschrieben");
        // The options selected first: manual after a wave greys the frequency slider.
        QTest::addColumn<QStringList>("optionen");
        QTest::addColumn<int>("wert");
        auto zeile = [](const char *name, const char *regler, QVariant w, int wert,
                         QStringList optionen = {}) {
            QTest::newRow(name) << QString::fromLatin1(regler) << w << optionen << wert;
        };
        const double unendlich = std::numeric_limits<double>::infinity();
        zeile("in Reichweite", "sldZeitablenkung", 500.0, 500);
        zeile("ganze Zahl", "sldZeitablenkung", QVariant(qlonglong(700)), 700);
        zeile("1e12", "sldZeitablenkung", 1e12, 1000);
        zeile("+unendlich", "sldZeitablenkung", unendlich, 1000);
        zeile("-unendlich", "sldZeitablenkung", -unendlich, 0);
        zeile("2 hoch 31", "sldZeitablenkung", 2147483648.0, 1000);
        zeile("-2 hoch 31 - 1", "sldZeitablenkung", -2147483649.0, 0);
        zeile("NaN", "sldZeitablenkung", std::numeric_limits<double>::quiet_NaN(), 10);
        zeile("keine Zahl", "sldZeitablenkung", QStringLiteral("viel"), 10);
        zeile("2,5 gerade", "sldZeitablenkung", 2.5, 2);
        zeile("3,5 gerade", "sldZeitablenkung", 3.5, 4);
        zeile("Auslenkung", "sldAmplitude", 100.0, 100);
        zeile("Frequenz gesperrt", "sldFrequenz", 7.0, 100, { "optSinus", "optManuell" });
        zeile("Frequenz freigegeben", "sldFrequenz", 7.0, 7, { "optSinus" });
    }
    void schreibenWieEingabe()
    {
        QFETCH(QString, regler);
        QFETCH(QVariant, geschrieben);
        QFETCH(QStringList, optionen);
        QFETCH(int, wert);
        for (const QString &name : optionen) {
            auto *o = f->element<QRadioButton>(name.toLatin1().constData());
            QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(8, o->height() / 2));
        }
        const bool welle = !f->element<QRadioButton>("optManuell")->isChecked();
        auto *r = f->element<Regler>(regler.toLatin1().constData());
        QAccessibleValueInterface *v
            = QAccessible::queryAccessibleInterface(r->steuerelement())->valueInterface();
        QVERIFY(v);
        int gemeldet = 0;
        connect(r, &Regler::geaendert, this, [&] { ++gemeldet; });
        const int vorher = r->wert();
        v->setCurrentValue(geschrieben);
        QCOMPARE(r->wert(), wert);
        QCOMPARE(v->currentValue().toInt(), wert);
        QCOMPARE(gemeldet, wert != vorher ? 1 : 0);
        // The handlers ran as for a user's move.
        if (regler == "sldAmplitude")
            QCOMPARE(f->strahl().StrahlY, float(wert));
        if (regler == "sldFrequenz")
            QCOMPARE(f->strahl().Periode, welle ? wert * 0.1 : 10.0);
        if (regler == "sldZeitablenkung")
            QVERIFY(f->schirmBeschreibung().contains(
                wert ? QStringLiteral("Zeitablenkung %1,").arg(wert) : "Zeitablenkung Aus,"));
    }

    void nurMitDerTastatur()
    {
        auto *knopf = f->element<QPushButton>("cmdStartStop");
        auto *a = f->element<Regler>("sldAmplitude");
        auto *fr = f->element<Regler>("sldFrequenz");
        auto *zb = f->element<Regler>("sldZeitablenkung");
        QCOMPARE(fokus(), f->element<QWidget>("Picture1"));

        QTest::keyClick(fokus(), Qt::Key_Tab);
        QCOMPARE(fokus(), knopf);
        // Space starts the sweep; the stopping Space arrives inside it, from the keyboard too.
        int schritte = 0;
        p->treiben([&](int k) {
            schritte = k;
            if (k == 30)
                tastePosten(knopf, Qt::Key_Space);
        });
        tastePosten(knopf, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(knopf->text(), QStringLiteral("Start!"), 10000);
        f->setzeSchrittHaken({});
        QVERIFY(!p->grenzeErreicht());
        QCOMPARE(schritte, 30);
        QCOMPARE(knopf->text(), QStringLiteral("Start!"));
        QVERIFY(f->strahl().Zeit > 0);

        QTest::keyClick(fokus(), Qt::Key_Tab);
        QCOMPARE(fokus(), a->steuerelement());
        QTest::keyClick(fokus(), Qt::Key_Up);
        QCOMPARE(f->strahl().StrahlY, 249.0f);

        QTest::keyClick(fokus(), Qt::Key_Tab);
        QCOMPARE(fokus(), fr->steuerelement());
        QTest::keyClick(fokus(), Qt::Key_PageUp);
        QCOMPARE(fr->wert(), 90);
        QCOMPARE(f->strahl().Periode, 90 * 0.1);

        QTest::keyClick(fokus(), Qt::Key_Tab);
        QCOMPARE(fokus(), f->element<QWidget>("optManuell"));
        QTest::keyClick(fokus(), Qt::Key_Down); // the arrow selects the next option
        QVERIFY(f->element<QRadioButton>("optSinus")->isChecked());
        QCOMPARE(fokus(), f->element<QWidget>("optSinus"));
        QCOMPARE(a->max(), 250);
        QCOMPARE(a->wert(), 1); // |250 - 249|

        QTest::keyClick(fokus(), Qt::Key_Tab);
        QCOMPARE(fokus(), zb->steuerelement());
        QTest::keyClick(fokus(), Qt::Key_End);
        QCOMPARE(zb->wert(), 1000);

        QTest::keyClick(fokus(), Qt::Key_Tab);
        auto *haken = f->element<QCheckBox>("chkKoordAnzeigen");
        QCOMPARE(fokus(), haken);
        QTest::keyClick(fokus(), Qt::Key_Space);
        QVERIFY(!haken->isChecked());
        QVERIFY(f->element<QWidget>("Shape1")->isHidden());

        QTest::keyClick(fokus(), Qt::Key_Tab);
        QCOMPARE(fokus(), f->element<QWidget>("Picture1"));
        // Back to the button and the amplitude slider with Shift+Tab.
        QTest::keyClick(fokus(), Qt::Key_Tab);
        QTest::keyClick(fokus(), Qt::Key_Tab);
        QCOMPARE(fokus(), a->steuerelement());
        QTest::keyClick(fokus(), Qt::Key_Backtab);
        QCOMPARE(fokus(), knopf);
        // Enter runs it too, and a sine is drawn.
        schritte = 0;
        p->treiben([&](int k) {
            schritte = k;
            if (k == 600)
                tastePosten(knopf, Qt::Key_Return);
        });
        a->setzeWert(200);
        tastePosten(knopf, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            schritte >= 600 && knopf->text() == QStringLiteral("Start!"), 10000);
        f->setzeSchrittHaken({});
        QVERIFY(!p->grenzeErreicht());
        QCOMPARE(schritte, 600);
        const QImage &bild = f->element<Bildschirm>("Picture1")->puffer();
        int abseits = 0; // trace away from the centre line: the sine's swing
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 500; ++x)
                abseits += (y < 240 || y > 260) && gruen(bild, x, y);
        QVERIFY(abseits > 100);
    }
};

OSZI_TEST_MAIN(TstZugang)
#include "tst_zugang.moc"
