// The window on a screen of device pixel ratio 2 (run with QT_SCALE_FACTOR=2): the layout
// keeps its logical pixels, the trace is drawn at device resolution without blur, and the
// crosshair stays on screen row and column 250.
#include "bildschirm.h"
#include "form1.h"
#include "regler.h"
#include "testmain.h"

#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>

using namespace oszi;

class TstHidpi : public QObject
{
    Q_OBJECT

private slots:
    void scharfBeiVerhaeltnisZwei()
    {
        Form1 f;
        f.starten();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.devicePixelRatio(), 2.0);
        QCOMPARE(f.size(), QSize(700, 639));
        QCOMPARE(f.element<QWidget>("Picture1")->geometry(), QRect(17, 15, 504, 504));
        QCOMPARE(f.element<QWidget>("sldAmplitude")->geometry(), QRect(535, 4, 32, 526));

        auto *schirm = f.element<Bildschirm>("Picture1");
        const QImage &bild = schirm->bild();
        QCOMPARE(bild.size(), QSize(1000, 1000));
        QCOMPARE(bild.devicePixelRatio(), 2.0);

        // A manual sweep along y = 100 (the slider's value), one pixel a step.
        auto *a = f.element<Regler>("sldAmplitude");
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Home);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(a, Qt::Key_PageDown); // 100
        QCOMPARE(f.strahl().StrahlY, 100.0f);
        f.element<Regler>("sldZeitablenkung")->setzeWert(1000);
        auto *knopf = f.element<QPushButton>("cmdStartStop");
        int schritte = 0;
        f.setzeSchrittHaken([&] {
            if (++schritte == 300)
                knopf->click();
        });
        knopf->click();
        f.setzeSchrittHaken({});
        QTest::qWait(50);

        // The 2-pixel line is 4 device pixels: logical rows 99 and 100, device rows 198 ... 201.
        auto farbe = [](const QImage &b, int x, int y) { return b.pixel(x, y) & 0xffffff; };
        for (int y = 198; y <= 201; ++y)
            QCOMPARE(farbe(bild, 300, y), QRgb(0x00ff00));
        QCOMPARE(farbe(bild, 300, 197), QRgb(0));
        QCOMPARE(farbe(bild, 300, 202), QRgb(0));

        // What the window shows: device pixels, only the three colours of the screen (no blur
        // from a scaled image), the crosshair 2 device pixels wide on row and column 250.
        const QImage fenster = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(fenster.size(), QSize(1400, 1278));
        QSet<QRgb> farben;
        for (int y = 2 * 17; y < 2 * 517; ++y)
            for (int x = 2 * 19; x < 2 * 519; ++x)
                farben.insert(farbe(fenster, x, y));
        QCOMPARE(farben, (QSet<QRgb> { 0x000000, 0x00ff00, 0x808080 }));
        for (int d : { 0, 1 }) {
            QCOMPARE(farbe(fenster, 2 * 269 + d, 2 * 100), QRgb(0x808080)); // column 250
            QCOMPARE(farbe(fenster, 2 * 450, 2 * 267 + d), QRgb(0x808080)); // row 250
        }
        QCOMPARE(farbe(fenster, 2 * 269 + 2, 2 * 100), QRgb(0));
        QCOMPARE(farbe(fenster, 2 * 450, 2 * 267 - 1), QRgb(0));
        QCOMPARE(farbe(fenster, 2 * (19 + 150), 2 * (17 + 99)), QRgb(0x00ff00));
        QCOMPARE(farbe(fenster, 2 * (19 + 150), 2 * (17 + 100) + 1), QRgb(0x00ff00));
        QCOMPARE(farbe(fenster, 2 * (19 + 150), 2 * (17 + 101)), QRgb(0));
    }
};

OSZI_TEST_MAIN(TstHidpi)
#include "tst_hidpi.moc"
