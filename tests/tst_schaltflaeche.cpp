// The command button's keys: a click key held is one click, however it is repeated, and the
// focus leaving ends the press.
#include "knopffenster.h"
#include "testmain.h"

#include <QTest>

using namespace oszi;

class TstSchaltflaeche : public QObject
{
    Q_OBJECT

private slots:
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
        Knopffenster f;
        QVERIFY(QTest::qWaitForWindowActive(&f.fenster));
        Schaltflaeche *knopf = f.knopf;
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
        Knopffenster f;
        QVERIFY(QTest::qWaitForWindowActive(&f.fenster));
        Schaltflaeche *knopf = f.knopf;
        QCheckBox *anderes = f.kaestchen;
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

OSZI_TEST_MAIN(TstSchaltflaeche)
#include "tst_schaltflaeche.moc"
