// The instrument for a person who uses a screen reader or only a keyboard: the accessible
// tree as a screen reader reads it (Qt's accessibility interfaces, which its AT-SPI bridge
// serves), and the whole panel worked with real key events.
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

#include <memory>

using namespace oszi;

namespace {

struct Knoten
{
    QAccessible::Role rolle;
    QString name;
    QAccessible::State zustand;
    QVariant wert, min, max;
};

// The tree below the window, by object name, as an assistive technology walks it.
QHash<QString, Knoten> baum(QWidget *fenster)
{
    QHash<QString, Knoten> k;
    QAccessibleInterface *wurzel = QAccessible::queryAccessibleInterface(fenster);
    for (int i = 0; i < wurzel->childCount(); ++i) {
        QAccessibleInterface *c = wurzel->child(i);
        Knoten n { c->role(), c->text(QAccessible::Name), c->state(), {}, {}, {} };
        if (QAccessibleValueInterface *v = c->valueInterface()) {
            n.wert = v->currentValue();
            n.min = v->minimumValue();
            n.max = v->maximumValue();
        }
        k.insert(c->object()->objectName(), n);
    }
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
            { "Frame1", QAccessible::Grouping, "Vertikalablenkung" },
            { "Label1", QAccessible::StaticText, "Aus" },
            { "Label5", QAccessible::StaticText, "Zeitablenkung" },
            { "lblAuslenkung", QAccessible::StaticText, "Auslenkung" },
            { "Shape1", QAccessible::Indicator, "y-Koordinate" },
            { "Shape2", QAccessible::Indicator, "x-Koordinate" },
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

        // During a sweep the button says what a press does; afterwards it reads "Start!".
        QString imLauf;
        p->lauf(5, [&](int k) {
            if (k == 5)
                imLauf = baum(f)["cmdStartStop"].name;
        });
        QCOMPARE(imLauf, QStringLiteral("Stopp!"));
        QCOMPARE(baum(f)["cmdStartStop"].name, QStringLiteral("Start!"));

        // A wave: the amplitude slider is named after the label shown, re-ranged, and the
        // frequency slider stays enabled; back in manual mode it is disabled.
        auto *sinus = f->element<QRadioButton>("optSinus");
        QTest::mouseClick(sinus, Qt::LeftButton, {}, QPoint(8, sinus->height() / 2));
        k = baum(f);
        QCOMPARE(k["sldAmplitude"].name, QStringLiteral("Amplitude"));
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
