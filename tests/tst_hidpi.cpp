// The window on screens of other pixel ratios (run with QT_SCALE_FACTOR at 1, 1.25, 1.5, 1.75,
// 2 and 3, offscreen, on Xvfb and on weston): the crosshair is a whole number of device pixels
// wide, never blended, on screen row and column 250; at ratio 2 the layout keeps its logical pixels
// and the trace is drawn at device resolution without blur.
#include "bild.h"
#include "bildschirm.h"
#include "form1.h"
#include "form1_layout.h"
#include "pult.h"
#include "regler.h"
#include "testmain.h"

#include <QScreen>
#include <QSet>
#include <QTest>

#include <cmath>

using namespace oszi;

namespace {

// Where Qt puts a widget's edge at window pixel `fensterpixel` on the device grid: rounded half up.
int geraetekante(int fensterpixel, qreal dpr)
{
    return int(std::floor(fensterpixel * dpr + 0.5));
}

// What each pixel ratio the test runs at gives, in device pixels: the crosshair's line seen
// across, from 4 before the middle of its window row (column) to 4 after it ('#' grey, '.'
// black); and the screen's frame before the drawing area, the drawing area and the frame after
// it, across (the box from window column 17) and down (from row 15): the box's edges and the
// drawing area's, at 2 and 502 pixels in, each rounded half up.
struct Verhaeltnis
{
    qreal dpr;
    const char *fadenkreuz;
    QList<int> quer, hoch;
};
const Verhaeltnis Verhaeltnisse[] = {
    { 1, "....#....", { 2, 500, 2 }, { 2, 500, 2 } },
    { 1.25, "....#....", { 3, 625, 2 }, { 2, 625, 3 } },
    { 1.5, "....#....", { 3, 750, 3 }, { 3, 750, 3 } },
    { 1.75, "....#....", { 3, 875, 4 }, { 4, 875, 3 } },
    { 2, "...##....", { 4, 1000, 4 }, { 4, 1000, 4 } },
    { 3, "...###...", { 6, 1500, 6 }, { 6, 1500, 6 } },
};

// The table's row for the ratio `dpr`, or none.
const Verhaeltnis *verhaeltnis(qreal dpr)
{
    for (const Verhaeltnis &v : Verhaeltnisse)
        if (v.dpr == dpr)
            return &v;
    return nullptr;
}

// The crosshair's width in device pixels at the ratio `v`.
int dicke(const Verhaeltnis &v)
{
    return int(QByteArray(v.fadenkreuz).count('#'));
}

} // namespace

class TstHidpi : public PultTest
{
    Q_OBJECT

private slots:
    void fadenkreuzInGanzenGeraetepixeln()
    {
        const qreal dpr = f->devicePixelRatioF();
        QCOMPARE(dpr, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
        const Verhaeltnis *v = verhaeltnis(dpr);
        QVERIFY2(v, qPrintable(QString::number(dpr)));
        const QImage fensterbild = f->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Across the line, device pixels of the window: grey exactly where the line is, black
        // (the empty screen) beside it, nothing in between.
        auto quer = [&](bool waagrecht, int entlang) {
            QString muster;
            const int mitte = int(((waagrecht ? 267 : 269) + 0.5) * dpr);
            for (int q = mitte - 4; q <= mitte + 4; ++q) {
                const QRgb c
                    = waagrecht ? farbe(fensterbild, entlang, q) : farbe(fensterbild, q, entlang);
                muster += c == Grau ? '#' : c == Schwarz ? '.' : '?';
            }
            return muster;
        };
        QList<int> breiten;
        for (const bool waagrecht : { true, false })
            for (const int logisch : { 30, 150, 400, 510 }) {
                const int entlang = int((logisch + 0.5) * dpr); // a column (row) off the other line
                const QString m = quer(waagrecht, entlang);
                breiten << int(m.count('#'));
                QCOMPARE(m, QString::fromLatin1(v->fadenkreuz));
            }
        qInfo("pixel ratio %.2f: the crosshair is %d device pixels wide", dpr, breiten.first());
    }

    // The screen's border is two pixels of the window wide at every ratio, each of its edges on
    // the device grid as Qt puts the widget's own (rounded half up), the drawing area between
    // 500 pixels across, and no device pixel of the box unpainted: the widget is rendered
    // without the window's background onto transparency, which shows any pixel it leaves.
    void einfassungAufGanzenGeraetepixeln()
    {
        const qreal dpr = f->devicePixelRatioF();
        // The frame's inner shadow is black like the screen: another colour tells them apart.
        auto *schirm = f->element<Bildschirm>("Picture1");
        QPalette pal = schirm->palette();
        pal.setColor(QPalette::Shadow, QColor(200, 0, 0));
        schirm->setPalette(pal);
        QImage bild(f->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        bild.setDevicePixelRatio(dpr);
        bild.fill(Qt::transparent);
        f->render(&bild, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRect kasten(Form1Rechteck("Picture1"));
        const auto kante = [dpr](int fensterpixel) { return geraetekante(fensterpixel, dpr); };
        const QRect d(QPoint(kante(kasten.left()), kante(kasten.top())),
            QPoint(kante(kasten.right() + 1) - 1, kante(kasten.bottom() + 1) - 1));
        QRect unbemalt;
        for (int y = d.top(); y <= d.bottom(); ++y)
            for (int x = d.left(); x <= d.right(); ++x)
                if (qAlpha(bild.pixel(x, y)) != 255)
                    unbemalt |= QRect(x, y, 1, 1);
        const QString meldung = QStringLiteral("unpainted device pixels within (%1, %2, %3 x %4)")
                                    .arg(unbemalt.x())
                                    .arg(unbemalt.y())
                                    .arg(unbemalt.width())
                                    .arg(unbemalt.height());
        QVERIFY2(unbemalt.isEmpty(), qPrintable(meldung));
        // Across a row and down a column of the screen: the frame before the first black
        // pixel, from the first to the last (the crosshair in between), the frame after the
        // last, each as wide as its rounded edges say.
        auto querschnitt = [&](bool waagrecht) {
            // The middle of the row (column) 100 pixels into the drawing area.
            const int quer
                = int(((waagrecht ? SchirmImFenster.y() : SchirmImFenster.x()) + 100.5) * dpr);
            const int von = waagrecht ? d.left() : d.top();
            const int bis = waagrecht ? d.right() : d.bottom();
            int erstes = -1, letztes = -1;
            for (int i = von; i <= bis; ++i)
                if (farbe(bild, waagrecht ? i : quer, waagrecht ? quer : i) == Schwarz) {
                    if (erstes < 0)
                        erstes = i;
                    letztes = i;
                }
            return QList<int> { erstes - von, letztes - erstes + 1, bis - letztes };
        };
        const Verhaeltnis *v = verhaeltnis(dpr);
        QVERIFY2(v, qPrintable(QString::number(dpr)));
        QCOMPARE(kasten.topLeft(), QPoint(17, 15));
        QCOMPARE(querschnitt(true), v->quer);
        QCOMPARE(querschnitt(false), v->hoch);
        qInfo("pixel ratio %.2f: border %d + %d device pixels, drawing area %d", dpr,
            querschnitt(true)[0], querschnitt(true)[2], querschnitt(true)[1]);
    }

    // After a sweep and its final frame the window, as the window system has it (a grab; none
    // on Wayland), shows exactly the backing image: every device pixel of the drawing area but
    // the crosshair's, which is drawn over it.
    void fensterZeigtDasBild()
    {
        const qreal dpr = f->devicePixelRatioF();
        // Wayland offers no grab; Qt's offscreen platform grabs its windows at one pixel ratio.
        if (f->screen()->grabWindow(f->winId()).size() != f->size() * dpr)
            QSKIP("no grab of the window's device pixels on this platform");
        // What lies beyond the screen's edge has no pixels on the screen.
        if (!f->screen()->geometry().contains(f->geometry()))
            QSKIP("the window is larger than the screen at this ratio");
        p->waehlen("optSaegezahn");
        f->element<Regler>("sldZeitablenkung")->setzeWert(700);
        p->lauf(1400); // one wrap, and a trace of 480 pixels after it
        const QImage &bild = f->element<Bildschirm>("Picture1")->bild();
        const QRect kasten(Form1Rechteck("Picture1"));
        const auto kante = [dpr](int fensterpixel) { return geraetekante(fensterpixel, dpr); };
        const QPoint ecke(kante(kasten.left() + 2), kante(kasten.top() + 2));
        long gruen = 0, fadenkreuz = 0;
        auto anders = [&] {
            const QImage fensterbild = f->screen()
                                           ->grabWindow(f->winId())
                                           .toImage()
                                           .convertToFormat(QImage::Format_RGB32);
            long n = 0;
            gruen = fadenkreuz = 0;
            for (int y = 0; y < bild.height(); ++y)
                for (int x = 0; x < bild.width(); ++x) {
                    const QRgb ist = farbe(fensterbild, ecke.x() + x, ecke.y() + y);
                    if (ist == Grau) {
                        ++fadenkreuz;
                        continue;
                    }
                    const QRgb soll = farbe(bild, x, y);
                    n += ist != soll;
                    gruen += soll == Gruen;
                }
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(anders(), 0L, 10000);
        QVERIFY2(gruen > 400, qPrintable(QString::number(gruen))); // the last trace's pixels
        // Nothing else is grey: at most two lines of a whole number of device pixels, as wide as
        // the drawing area.
        const Verhaeltnis *v = verhaeltnis(dpr);
        QVERIFY2(v, qPrintable(QString::number(dpr)));
        QVERIFY(fadenkreuz <= 2L * dicke(*v) * bild.width());
    }

    void scharfBeiVerhaeltnisZwei()
    {
        if (f->devicePixelRatio() != 2.0)
            QSKIP("at pixel ratio 2 only");
        QCOMPARE(f->size(), QSize(700, 639));
        QCOMPARE(f->element<QWidget>("Picture1")->geometry(), QRect(17, 15, 504, 504));
        QCOMPARE(
            f->element<QWidget>("sldAmplitude")->geometry(), amplitudenRechteck(AmplitudeManuell));

        auto *schirm = f->element<Bildschirm>("Picture1");
        const QImage &bild = schirm->bild();
        QCOMPARE(bild.size(), QSize(1000, 1000));
        QCOMPARE(bild.devicePixelRatio(), 2.0);

        // A manual sweep along y = 100 (the slider's value), one pixel a step.
        auto *a = f->element<Regler>("sldAmplitude");
        a->steuerelement()->setFocus();
        QTest::keyClick(a->steuerelement(), Qt::Key_Home);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(a->steuerelement(), Qt::Key_PageDown); // 100
        QCOMPARE(f->strahl().StrahlY, 100.0f);
        f->element<Regler>("sldZeitablenkung")->setzeWert(1000);
        p->lauf(300);

        // The 2-pixel line is 4 device pixels: logical rows 99 and 100, device rows 198 ... 201.
        for (int y = 198; y <= 201; ++y)
            QCOMPARE(farbe(bild, 300, y), Gruen);
        QCOMPARE(farbe(bild, 300, 197), Schwarz);
        QCOMPARE(farbe(bild, 300, 202), Schwarz);

        // What the window shows: device pixels, only the three colours of the screen (no blur
        // from a scaled image), the crosshair 2 device pixels wide on row and column 250.
        const QImage fensterbild = f->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(fensterbild.size(), QSize(1400, 1278));
        QSet<QRgb> farben;
        for (int y = 2 * 17; y < 2 * 517; ++y)
            for (int x = 2 * 19; x < 2 * 519; ++x)
                farben.insert(farbe(fensterbild, x, y));
        QCOMPARE(farben, (QSet<QRgb> { Schwarz, Gruen, Grau }));
        for (int d : { 0, 1 }) {
            QCOMPARE(farbe(fensterbild, 2 * 269 + d, 2 * 100), Grau); // column 250
            QCOMPARE(farbe(fensterbild, 2 * 450, 2 * 267 + d), Grau); // row 250
        }
        QCOMPARE(farbe(fensterbild, 2 * 269 + 2, 2 * 100), Schwarz);
        QCOMPARE(farbe(fensterbild, 2 * 450, 2 * 267 - 1), Schwarz);
        QCOMPARE(farbe(fensterbild, 2 * (19 + 150), 2 * (17 + 99)), Gruen);
        QCOMPARE(farbe(fensterbild, 2 * (19 + 150), 2 * (17 + 100) + 1), Gruen);
        QCOMPARE(farbe(fensterbild, 2 * (19 + 150), 2 * (17 + 101)), Schwarz);
    }
};

OSZI_TEST_MAIN(TstHidpi)
#include "tst_hidpi.moc"
