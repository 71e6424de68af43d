// The beam's waveforms and the program's rounding, checked to the bit where the result is
// exact in single precision.
#include "runden.h"
#include "strahl.h"
#include "verzoegerung.h"
#include "wellen.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

using namespace oszi;

Q_DECLARE_METATYPE(Welle)

namespace {
float erzeugen(Welle w, double zeit, double periode, std::int32_t a)
{
    switch (w) {
    case Welle::Sinus:
        return SinusY(zeit, periode, a);
    case Welle::Rechteck:
        return RechteckY(zeit, periode, a);
    case Welle::Saegezahn:
        return SaegezahnY(zeit, periode, a);
    }
    return NAN;
}
} // namespace

class TstWellen : public QObject
{
    Q_OBJECT

private slots:
    void anfangszustand()
    {
        const Strahl s;
        QCOMPARE(s.StrahlX, 0.0);
        QCOMPARE(s.StrahlY, 250.0f);
        QCOMPARE(s.Zeit, 0.0);
        QCOMPARE(s.Periode, 10.0);
        QVERIFY(s.Angehalten);
    }

    void piIstDieFuenfzehnstelligeKonstante()
    {
        QCOMPARE(std::bit_cast<std::uint64_t>(Pi), std::uint64_t(0x400921FB54442D11));
        QVERIFY(Pi != std::numbers::pi);
    }

    void exakteWerte_data()
    {
        QTest::addColumn<Welle>("welle");
        QTest::addColumn<double>("zeit");
        QTest::addColumn<double>("periode");
        QTest::addColumn<int>("a");
        QTest::addColumn<float>("y");

        for (Welle w : { Welle::Sinus, Welle::Rechteck, Welle::Saegezahn }) {
            const char *n = w == Welle::Sinus ? "sinus"
                : w == Welle::Rechteck        ? "rechteck"
                                              : "saegezahn";
            for (double zeit : { 0.0, 1.234, 7.5, 123.456 })
                QTest::addRow("%s A=0 Zeit=%g", n, zeit) << w << zeit << 10.0 << 0 << 250.0f;
        }
        QTest::newRow("sinus Zeit=0") << Welle::Sinus << 0.0 << 10.0 << 250 << 250.0f;
        QTest::newRow("sinus Viertelperiode") << Welle::Sinus << 2.5 << 10.0 << 250 << 500.0f;
        QTest::newRow("sinus Dreiviertel") << Welle::Sinus << 7.5 << 10.0 << 250 << 0.0f;
        QTest::newRow("sinus kurze Periode") << Welle::Sinus << 0.025 << 0.1 << 100 << 350.0f;
        QTest::newRow("rechteck Zeit=0") << Welle::Rechteck << 0.0 << 10.0 << 250 << 500.0f;
        QTest::newRow("rechteck erste Haelfte")
            << Welle::Rechteck << 4.999 << 10.0 << 100 << 350.0f;
        QTest::newRow("rechteck r genau P/2 (streng)")
            << Welle::Rechteck << 5.0 << 10.0 << 250 << 0.0f;
        QTest::newRow("rechteck zweite Periode") << Welle::Rechteck << 12.0 << 10.0 << 40 << 290.0f;
        QTest::newRow("rechteck r genau P/2, 2. Periode")
            << Welle::Rechteck << 15.0 << 10.0 << 40 << 210.0f;
        QTest::newRow("saegezahn Zeit=0") << Welle::Saegezahn << 0.0 << 10.0 << 250 << 500.0f;
        QTest::newRow("saegezahn Zeit=P (neue Periode)")
            << Welle::Saegezahn << 10.0 << 10.0 << 250 << 500.0f;
        for (int a : { 1, 3, 7, 77, 250 })
            QTest::addRow("saegezahn Zeit=5 A=%d", a)
                << Welle::Saegezahn << 5.0 << 10.0 << a << 250.0f;
        QTest::newRow("saegezahn Viertel") << Welle::Saegezahn << 2.5 << 10.0 << 200 << 350.0f;
    }
    void exakteWerte()
    {
        QFETCH(Welle, welle);
        QFETCH(double, zeit);
        QFETCH(double, periode);
        QFETCH(int, a);
        QFETCH(float, y);
        QCOMPARE(std::bit_cast<std::uint32_t>(erzeugen(welle, zeit, periode, a)),
            std::bit_cast<std::uint32_t>(y));
    }

    void saegezahnKurzVorDemSprung()
    {
        // Almost at the top of the screen, but not there: the jump back comes with the period.
        const float y = SaegezahnY(9.999, 10.0, 250);
        QVERIFY(y > 0.0f);
        QCOMPARE(std::bit_cast<std::uint32_t>(y), std::bit_cast<std::uint32_t>(0.05f));
        QCOMPARE(SaegezahnY(10.0, 10.0, 250), 500.0f);
    }

    void ergebnisIstEinfachGenau()
    {
        // The result is the double rounded once to the nearest float, not truncated:
        // 137 sin(2 pi t / 3) + 250 is 368.64548031846823 at t = 1 and 131.35451968153217 at
        // t = 2, which truncated would be 131.354507f.
        QCOMPARE(std::bit_cast<std::uint32_t>(SinusY(1.0, 3.0, 137)),
            std::bit_cast<std::uint32_t>(368.645477f));
        QCOMPARE(std::bit_cast<std::uint32_t>(SinusY(2.0, 3.0, 137)),
            std::bit_cast<std::uint32_t>(131.354523f));
        QVERIFY(static_cast<double>(SinusY(1.0, 3.0, 137)) != 368.64548031846823);
    }

    // The frequency slider rescales the time so that the phase survives a new period.
    void periodenwechselBehaeltPhase_data()
    {
        QTest::addColumn<Welle>("welle");
        QTest::addColumn<double>("zeit");
        QTest::addColumn<double>("alt");
        QTest::addColumn<double>("neu");
        const double perioden[][2]
            = { { 10.0, 5.0 }, { 10.0, 0.1 }, { 0.1, 10.0 }, { 3 * 0.1, 7 * 0.1 } };
        for (Welle w : { Welle::Sinus, Welle::Rechteck, Welle::Saegezahn })
            for (const auto &p : perioden)
                for (double phase : { 0.13, 0.37, 0.81, 12.6 })
                    QTest::addRow("%d %g->%g Phase %g", int(w), p[0], p[1], phase)
                        << w << phase * p[0] << p[0] << p[1];
    }
    void periodenwechselBehaeltPhase()
    {
        QFETCH(Welle, welle);
        QFETCH(double, zeit);
        QFETCH(double, alt);
        QFETCH(double, neu);
        const float vorher = erzeugen(welle, zeit, alt, 200);
        const double neueZeit = zeit * (neu / alt);
        const float nachher = erzeugen(welle, neueZeit, neu, 200);
        QVERIFY2(std::fabs(vorher - nachher) < 1e-3f,
            qPrintable(QString("%1 vs %2").arg(vorher).arg(nachher)));
    }

    void rundenGeradeHalbe_data()
    {
        QTest::addColumn<double>("wert");
        QTest::addColumn<int>("ganz");
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("250.5") << 250.5 << 250;
        QTest::newRow("251.5") << 251.5 << 252;
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("-1.5") << -1.5 << -2;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("knapp unter 0.5") << 0.49999999999999994 << 0;
        QTest::newRow("knapp ueber 2.5") << 2.5000000000000004 << 3;
        QTest::newRow("262.4") << 262.4 << 262;
    }
    void rundenGeradeHalbe()
    {
        QFETCH(double, wert);
        QFETCH(int, ganz);
        QCOMPARE(runden(wert), ganz);
    }

    void verzoegerungZaehltAlleDurchlaeufe()
    {
        QCOMPARE(Verzoegerung(), 10001); // from 1, one pass at a time, past 10,000
    }
};

QTEST_APPLESS_MAIN(TstWellen)
#include "tst_wellen.moc"
