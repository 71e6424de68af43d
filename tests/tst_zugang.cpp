// The instrument for a person who uses a screen reader or only a keyboard: the accessible
// tree as a screen reader reads it (Qt's accessibility interfaces, which its AT-SPI bridge
// serves), and the whole panel worked with real key events.
#include "beschreibungen.h"
#include "bild.h"
#include "bildschirm.h"
#include "pult.h"
#include "regler.h"
#include "testmain.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <limits>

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
    // The tree at rest: every control with its role and name, its state and its value, the
    // options read in their frame, top to bottom, everything else on the window.
    void baumInRuhe()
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

        const char *optionen[] = { "optManuell", "optSinus", "optRechteck", "optSaegezahn" };
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(k[optionen[i]].eltern, QStringLiteral("Frame1"));
            QCOMPARE(k[optionen[i]].platz, i);
        }
        QCOMPARE(k["Frame1"].eltern, f->objectName());
        QCOMPARE(k["cmdStartStop"].eltern, f->objectName());
    }

    // What the sliders' ends mean, as the labels beside them say, in manual mode and in a
    // wave's; the amplitude slider is named after the label shown under it.
    void reglerBeschreibungen_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("regler");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("beschreibung");
        auto fall = [](const char *titel, QString option, QString regler, QString name,
                        QString beschreibung) {
            QTest::newRow(titel) << option << regler << name << beschreibung;
        };
        fall("manuell, Auslenkung", "optManuell", "sldAmplitude", "Auslenkung",
            AuslenkungBeschreibung);
        fall("manuell, Zeitablenkung", "optManuell", "sldZeitablenkung", "Zeitablenkung",
            ZeitablenkungBeschreibung);
        fall("manuell, Frequenz", "optManuell", "sldFrequenz", "Frequenz", FrequenzBeschreibung);
        fall("Sinus, Amplitude", "optSinus", "sldAmplitude", "Amplitude", AmplitudeBeschreibung);
        fall("Sägezahn, Zeitablenkung", "optSaegezahn", "sldZeitablenkung", "Zeitablenkung",
            ZeitablenkungBeschreibung);
    }
    void reglerBeschreibungen()
    {
        QFETCH(QString, option);
        QFETCH(QString, regler);
        QFETCH(QString, name);
        QFETCH(QString, beschreibung);
        p->waehlen(qPrintable(option));
        const auto k = baum(f);
        QCOMPARE(k[regler].name, name);
        QCOMPARE(k[regler].beschreibung, beschreibung);
    }

    // The markers read the beam's coordinates and offer nothing to set or do: Qt's bridge gives
    // an object with a value the actions Increase and Decrease.
    void markenNurZumLesen()
    {
        const auto k = baum(f);
        for (const char *marke : { "Shape1", "Shape2" }) {
            QAccessibleInterface *i
                = QAccessible::queryAccessibleInterface(f->element<QWidget>(marke));
            QVERIFY(!i->valueInterface());
            QVERIFY(!i->actionInterface());
            QVERIFY(k[marke].zustand.readOnly && !k[marke].zustand.focusable);
        }
    }

    // During a sweep the button says what a press does and the screen that the beam runs;
    // afterwards the button reads "Start!", and the x marker where the beam stands: 300 steps
    // of 0.01 pixels.
    void imLaufUndDanach()
    {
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
        const auto k = baum(f);
        QCOMPARE(k["cmdStartStop"].name, QStringLiteral("Start!"));
        QCOMPARE(k["Picture1"].beschreibung,
            QStringLiteral("manuell, Auslenkung 250, Zeitablenkung 10, Strahl steht"));
        QCOMPARE(k["Shape2"].name, QStringLiteral("x-Koordinate 3"));
        QCOMPARE(k["Shape1"].name, QStringLiteral("y-Koordinate 250"));
    }

    // A wave's mode: the amplitude slider re-ranged and the frequency slider enabled; back in
    // manual mode it is disabled again.
    void wellenbetrieb()
    {
        p->waehlen("optSinus");
        auto k = baum(f);
        QCOMPARE(k["sldAmplitude"].wert.toInt(), 0);
        QCOMPARE(k["sldAmplitude"].max.toInt(), 250);
        QVERIFY(k["optSinus"].zustand.checked);
        QVERIFY(!k["sldFrequenz"].zustand.disabled);
        QVERIFY(k["lblAuslenkung"].zustand.invisible);
        QVERIFY(!k["lblAmplitude"].zustand.invisible);
        p->waehlen("optManuell");
        k = baum(f);
        QCOMPARE(k["sldAmplitude"].name, QStringLiteral("Auslenkung"));
        QVERIFY(k["sldFrequenz"].zustand.disabled);
    }

    // What the screen's description says: the mode, the amplitude under its label's name, a
    // wave's period in tenths with a decimal comma, the time base (its left end as labelled)
    // and whether the beam runs. Turning a slider by hand brings it up to date.
    void schirmBeschreibung_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("frequenz");
        QTest::addColumn<int>("zeitablenkung");
        QTest::addColumn<QString>("soll");
        QTest::addColumn<QString>("nachRechts"); // after one step of the time base by hand
        QTest::newRow("manuell") << "optManuell" << 100 << 10
                                 << "manuell, Auslenkung 250, Zeitablenkung 10, Strahl steht"
                                 << "manuell, Auslenkung 250, Zeitablenkung 11, Strahl steht";
        QTest::newRow("Sinus, Periode 10")
            << "optSinus" << 100 << 10
            << "Sinus, Amplitude 0, Periode 10, Zeitablenkung 10, Strahl steht"
            << "Sinus, Amplitude 0, Periode 10, Zeitablenkung 11, Strahl steht";
        QTest::newRow("Sinus, Periode 9,5")
            << "optSinus" << 95 << 999
            << "Sinus, Amplitude 0, Periode 9,5, Zeitablenkung 999, Strahl steht"
            << "Sinus, Amplitude 0, Periode 9,5, Zeitablenkung 1000, Strahl steht";
        QTest::newRow("Rechteck, Periode 0,1, Aus")
            << "optRechteck" << 1 << 0
            << "Rechteck, Amplitude 0, Periode 0,1, Zeitablenkung Aus, Strahl steht"
            << "Rechteck, Amplitude 0, Periode 0,1, Zeitablenkung 1, Strahl steht";
    }
    void schirmBeschreibung()
    {
        QFETCH(QString, option);
        QFETCH(int, frequenz);
        QFETCH(int, zeitablenkung);
        QFETCH(QString, soll);
        QFETCH(QString, nachRechts);
        p->waehlen(qPrintable(option));
        f->element<Regler>("sldFrequenz")->setzeWert(frequenz);
        auto *zb = f->element<Regler>("sldZeitablenkung");
        zb->setzeWert(zeitablenkung);
        QCOMPARE(f->schirmBeschreibung(), soll);
        zb->steuerelement()->setFocus();
        QTest::keyClick(zb->steuerelement(), Qt::Key_Right);
        QCOMPARE(baum(f)["Picture1"].beschreibung, nachRechts);
    }

    // A value a screen reader writes is the user's input: the handler runs, a value outside
    // the range goes to its nearest end, halves round to even, what is no number changes
    // nothing, and a disabled slider takes nothing. The screen's description says the result.
    void schreibenWieEingabe_data()
    {
        QTest::addColumn<QString>("regler");
        QTest::addColumn<QVariant>("geschrieben");
        // The options selected first: manual after a wave greys the frequency slider.
        QTest::addColumn<QStringList>("optionen");
        QTest::addColumn<int>("wert");
        QTest::addColumn<QString>("schirm");
        auto fall = [](const char *name, const char *regler, QVariant w, int wert,
                        const char *schirm, QStringList optionen = {}) {
            QTest::newRow(name) << QString::fromLatin1(regler) << w << optionen << wert
                                << QString::fromUtf8(schirm);
        };
        const double unendlich = std::numeric_limits<double>::infinity();
        fall("in Reichweite", "sldZeitablenkung", 500.0, 500,
            "manuell, Auslenkung 250, Zeitablenkung 500, Strahl steht");
        fall("ganze Zahl", "sldZeitablenkung", QVariant(qlonglong(700)), 700,
            "manuell, Auslenkung 250, Zeitablenkung 700, Strahl steht");
        fall("1e12", "sldZeitablenkung", 1e12, 1000,
            "manuell, Auslenkung 250, Zeitablenkung 1000, Strahl steht");
        fall("+unendlich", "sldZeitablenkung", unendlich, 1000,
            "manuell, Auslenkung 250, Zeitablenkung 1000, Strahl steht");
        fall("-unendlich", "sldZeitablenkung", -unendlich, 0,
            "manuell, Auslenkung 250, Zeitablenkung Aus, Strahl steht");
        fall("2 hoch 31", "sldZeitablenkung", 2147483648.0, 1000,
            "manuell, Auslenkung 250, Zeitablenkung 1000, Strahl steht");
        fall("-2 hoch 31 - 1", "sldZeitablenkung", -2147483649.0, 0,
            "manuell, Auslenkung 250, Zeitablenkung Aus, Strahl steht");
        fall("NaN", "sldZeitablenkung", std::numeric_limits<double>::quiet_NaN(), 10,
            "manuell, Auslenkung 250, Zeitablenkung 10, Strahl steht");
        fall("keine Zahl", "sldZeitablenkung", QStringLiteral("viel"), 10,
            "manuell, Auslenkung 250, Zeitablenkung 10, Strahl steht");
        fall("2,5 gerade", "sldZeitablenkung", 2.5, 2,
            "manuell, Auslenkung 250, Zeitablenkung 2, Strahl steht");
        fall("3,5 gerade", "sldZeitablenkung", 3.5, 4,
            "manuell, Auslenkung 250, Zeitablenkung 4, Strahl steht");
        fall("Auslenkung", "sldAmplitude", 100.0, 100,
            "manuell, Auslenkung 100, Zeitablenkung 10, Strahl steht");
        fall("Frequenz gesperrt", "sldFrequenz", 7.0, 100,
            "manuell, Auslenkung 250, Zeitablenkung 10, Strahl steht",
            { "optSinus", "optManuell" });
        fall("Frequenz freigegeben", "sldFrequenz", 7.0, 7,
            "Sinus, Amplitude 0, Periode 0,7, Zeitablenkung 10, Strahl steht", { "optSinus" });
    }
    void schreibenWieEingabe()
    {
        QFETCH(QString, regler);
        QFETCH(QVariant, geschrieben);
        QFETCH(QStringList, optionen);
        QFETCH(int, wert);
        QFETCH(QString, schirm);
        for (const QString &name : optionen)
            p->waehlen(qPrintable(name));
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
            QCOMPARE(f->strahl().Periode, welle ? 0.7 : 10.0); // 7 tenths, or the fixed 10
        QCOMPARE(f->schirmBeschreibung(), schirm);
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
        f->setzeTreiber({});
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
        QCOMPARE(f->strahl().Periode, 9.0);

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
        auto *kaestchen = f->element<QCheckBox>("chkKoordAnzeigen");
        QCOMPARE(fokus(), kaestchen);
        QTest::keyClick(fokus(), Qt::Key_Space);
        QVERIFY(!kaestchen->isChecked());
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
        f->setzeTreiber({});
        QVERIFY(!p->grenzeErreicht());
        QCOMPARE(schritte, 600);
        const QImage &bild = f->element<Bildschirm>("Picture1")->bild();
        int abseits = 0; // trace away from the centre line: the sine's swing
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 500; ++x)
                abseits += (y < 240 || y > 260) && gruen(bild, x, y);
        QVERIFY(abseits > 100);
    }
};

OSZI_TEST_MAIN(TstZugang)
#include "tst_zugang.moc"
