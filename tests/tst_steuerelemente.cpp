// The controls the run time draws itself: the circle marker (its place rounded half to even, a
// filled circle), the screen's drawing with its objects over it, and the trace's 2-pixel line.
#include "bild.h"
#include "bildschirm.h"
#include "marke.h"
#include "strich.h"
#include "taktgeber.h"
#include "testmain.h"

#include <QTest>

#include <algorithm>
#include <utility>
#include <vector>

using namespace oszi;

namespace {

// A screen with one line object and a circle marker in a window of their own, set up as the
// run time builds them from a layout; what they register for the next frame reaches the widgets
// when the test hands it over (nachziehen), as the frame pacer does at a frame.
struct Steuerelemente final : Taktgeber
{
    QWidget fenster;
    Bildschirm *schirm;
    Marke *kreis;
    std::vector<Nachziehbar *> vorgemerkt;

    Steuerelemente()
        : schirm(new Bildschirm(*this, &fenster))
        , kreis(new Marke(*this, &fenster))
    {
        fenster.resize(640, 530);
        schirm->setzeHintergrund(QColor(qRgb(0, 0, 0)));
        schirm->setzeVordergrund(QColor(qRgb(0, 255, 0)));
        schirm->setzeStrichbreite(2);
        schirm->objektHinzufuegen(QLine(0, 250, 500, 250), QColor(qRgb(128, 128, 128)));
        schirm->setGeometry(10, 10, 504, 504);
        kreis->bewegen(520, 262);
        kreis->setGeometry(520, 262, 13, 11);
        fenster.show();
    }
    Steuerelemente(const Steuerelemente &) = delete;
    Steuerelemente &operator=(const Steuerelemente &) = delete;

    void vormerken(Nachziehbar *n) override
    {
        if (std::find(vorgemerkt.begin(), vorgemerkt.end(), n) == vorgemerkt.end())
            vorgemerkt.push_back(n);
    }
    void nachziehen()
    {
        for (Nachziehbar *n : std::exchange(vorgemerkt, {}))
            n->nachziehen();
    }
};

} // namespace

class TstSteuerelemente : public QObject
{
    Q_OBJECT

private slots:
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
        Steuerelemente f;
        Marke *m = f.kreis;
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
        Steuerelemente f;
        Marke *m = f.kreis;
        const QImage b = m->grab().toImage();
        const QRgb umriss = farbe(m->palette().color(QPalette::WindowText));
        const QRgb hinten = farbe(f.fenster.palette().color(QPalette::Window));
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
        Steuerelemente f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.fenster));
        Bildschirm *b = f.schirm;
        b->linie(10, 100, 400, 100); // horizontal, 2 pixels wide
        b->linie(300, 0, 300, 499); // vertical, across the crosshair
        const QImage &bild = b->bild();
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
        // The sunken border: dark outside and shadow inside at the top and left, light outside
        // and midlight inside at the bottom and right.
        const QPalette &pal = b->palette();
        const struct
        {
            QPoint punkt;
            QPalette::ColorRole rolle;
        } einfassung[] = {
            { { 0, 200 }, QPalette::Dark },
            { { 1, 200 }, QPalette::Shadow },
            { { 200, 0 }, QPalette::Dark },
            { { 200, 1 }, QPalette::Shadow },
            { { 503, 200 }, QPalette::Light },
            { { 502, 200 }, QPalette::Midlight },
            { { 200, 503 }, QPalette::Light },
            { { 200, 502 }, QPalette::Midlight },
        };
        for (const auto &e : einfassung)
            QCOMPARE(farbe(schirm, e.punkt.x(), e.punkt.y()), farbe(pal.color(e.rolle)));

        b->loeschen();
        QCOMPARE(farbe(bild, 200, 100), Schwarz);
        QCOMPARE(farbe(bild, 300, 250), Schwarz);
        f.nachziehen();
        schirm = b->grab().toImage();
        QCOMPARE(farbe(schirm, 2 + 200, 2 + 100), Schwarz);
        QCOMPARE(farbe(schirm, 2 + 300, 2 + 250), Grau);

        // The drawing survives being hidden and shown again.
        b->linie(0, 0, 499, 499);
        f.fenster.hide();
        f.fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.fenster));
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
};

OSZI_TEST_MAIN(TstSteuerelemente)
#include "tst_steuerelemente.moc"
