// The beam's arithmetic, pinned bit for bit by one checksum that every architecture and every
// processor must give: the waveforms over a grid of every amplitude, every period of the
// frequency slider and the sweep's own sequence of times, the time within the period, the
// rounding, the frequency slider's change, and scripted sweeps with every call they make.
// Run a second time with glibc's sin chosen without fused multiply-add (GLIBC_TUNABLES), where
// the processor offers glibc both variants: the checksum must not change.
#include "prozessor.h"
#include "runden.h"
#include "sinus.h"
#include "strahllauf.h"
#include "wellen.h"

#include <QCryptographicHash>
#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace oszi;

namespace {

// Values into the checksum as bytes of a fixed order (the least significant first), so that a
// big-endian processor hashes the same bytes.
class Pruefsumme
{
public:
    void zahl(std::uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            m_puffer.push_back(static_cast<char>(v >> (8 * i) & 0xff));
        if (m_puffer.size() >= 1 << 16)
            leeren();
    }
    void wert(float v) { zahl(std::bit_cast<std::uint32_t>(v), 4); }
    void wert(double v) { zahl(std::bit_cast<std::uint64_t>(v), 8); }

    QByteArray ergebnis()
    {
        leeren();
        return m_hash.result().toHex();
    }

private:
    void leeren()
    {
        m_hash.addData(QByteArrayView(m_puffer.data(), qsizetype(m_puffer.size())));
        m_puffer.clear();
    }

    QCryptographicHash m_hash { QCryptographicHash::Sha256 };
    std::vector<char> m_puffer;
};

// A window as the sweep sees it, scripted, every call the sweep makes noted in the checksum
// with its arguments. `inPumpe` runs the handlers of a step; the sweep stops after `schritte`.
struct Skript final : Umfeld
{
    Skript(Strahl &s, Pruefsumme &p)
        : strahl(s)
        , pruefsumme(p)
    {
    }

    Strahl &strahl;
    Pruefsumme &pruefsumme;
    Welle welle = Welle::Sinus;
    bool manuell = false;
    std::int32_t amp = 250;
    std::int32_t zeitbasis = 10;
    bool koordinaten = true;
    int schritt = 0;
    int schritte = 0;
    void (*inPumpe)(Skript &) = nullptr;

    bool gewaehlt(Welle w) const override
    {
        const bool ja = !manuell && w == welle;
        pruefsumme.zahl(1, 1);
        pruefsumme.zahl(static_cast<std::uint64_t>(w), 1);
        pruefsumme.zahl(ja, 1);
        return ja;
    }
    std::int32_t amplitude() const override
    {
        pruefsumme.zahl(2, 1);
        return amp;
    }
    std::int32_t zeitablenkung() const override
    {
        pruefsumme.zahl(3, 1);
        return zeitbasis;
    }
    bool koordinatenAnzeigen() const override
    {
        pruefsumme.zahl(4, 1);
        return koordinaten;
    }
    void yMarkeBewegen(float links, float oben) override
    {
        pruefsumme.zahl(5, 1);
        pruefsumme.wert(links);
        pruefsumme.wert(oben);
    }
    void xMarkeBewegen(float links, float oben) override
    {
        pruefsumme.zahl(6, 1);
        pruefsumme.wert(links);
        pruefsumme.wert(oben);
    }
    void linieZeichnen(float x1, float y1, float x2, float y2) override
    {
        pruefsumme.zahl(7, 1);
        pruefsumme.wert(x1);
        pruefsumme.wert(y1);
        pruefsumme.wert(x2);
        pruefsumme.wert(y2);
    }
    void schirmLoeschen() override { pruefsumme.zahl(8, 1); }
    void ereignissePumpen() override
    {
        pruefsumme.zahl(9, 1);
        ++schritt;
        if (inPumpe)
            inPumpe(*this);
        if (schritt == schritte)
            strahl.Angehalten = true;
    }

    void laufen()
    {
        strahl.Angehalten = false;
        Strahllauf(strahl, *this);
        pruefsumme.wert(strahl.Zeit);
        pruefsumme.wert(strahl.StrahlX);
        pruefsumme.wert(strahl.StrahlY);
        pruefsumme.wert(strahl.Periode);
    }
};

// The sweep's times: `schritte` steps from `anfang`, added one step at a time as the sweep adds
// them.
std::vector<double> zeiten(double anfang, int schritte)
{
    std::vector<double> z;
    double zeit = anfang;
    for (int i = 0; i < schritte; ++i, zeit = zeit + Zeitschritt)
        z.push_back(zeit);
    return z;
}

// The three waves at every period of the frequency slider and at each of the times, with the
// rounded beam, and the time within the period. Every amplitude at every period: at each time
// a thirty-second of them (a + k divisible by `jedeNte` at the time's index k), so that each
// meets the whole sequence, and the full amplitude 250 and 1 at every time. (All 251 at every
// time would hash twice as much as the sweep computes and take seconds.)
void raster(Pruefsumme &p, const std::vector<double> &zeit, int jedeNte)
{
    for (std::int32_t v = 1; v <= 100; ++v) {
        const double periode = PeriodeAusRegler(v);
        p.wert(periode);
        for (int k = 0; k < int(zeit.size()); ++k) {
            const double t = zeit[size_t(k)];
            p.wert(ZeitInPeriode(t, periode));
            for (std::int32_t a = 0; a <= 250; ++a) {
                if ((a + k) % jedeNte != 0 && a != 250 && a != 1)
                    continue;
                const float sinus = SinusY(t, periode, a);
                const float saegezahn = SaegezahnY(t, periode, a);
                p.wert(sinus);
                p.wert(RechteckY(t, periode, a));
                p.wert(saegezahn);
                p.zahl(static_cast<std::uint32_t>(runden(sinus)), 2);
                p.zahl(static_cast<std::uint32_t>(runden(saegezahn)), 2);
            }
        }
    }
}

// glibc's sin on x86-64 with FMA and AVX2 (its fma variant) and without FMA (its avx and sse2
// variants, which agree) at three of the sweep's phases where they differ in the last bit
// (glibc 2.36; 2.41 chooses alike).
struct GlibcSinus
{
    std::uint64_t phase, mitFma, ohneFma;
};
constexpr GlibcSinus GlibcSinusTabelle[] = {
    { 0x403f2a232b0cdbbf, 0xbfcfd511fa1c0902, 0xbfcfd511fa1c0903 },
    { 0x405524964f876e39, 0x3fcfd511fa1d5585, 0x3fcfd511fa1d5584 },
    { 0x406e1ab42a4b9256, 0x3fec0ab44e830fb5, 0x3fec0ab44e830fb4 },
};

// glibc has been told to choose its sin without fused multiply-add (the second registration).
bool glibcOhneFma()
{
    const char *t = std::getenv("GLIBC_TUNABLES");
    return t && std::strstr(t, "glibc.cpu.hwcaps=-FMA");
}

// Whether glibc has two variants of sin to choose from here: x86-64 with FMA and AVX2.
bool zweiGlibcVarianten()
{
#if defined(__GLIBC__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace

class TstRechnung : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (glibcOhneFma() && !zweiGlibcVarianten())
            QSKIP("glibc's sin has one variant on this processor (not x86-64 with FMA and AVX2):"
                  " without FMA the run would be the first one again");
    }

    // The start's refusal of a processor without SSE2 (x86-32), in the program's one line; the
    // processor running the suite computes as built (prozessor.h has checked the build).
    void prozessorOhneSse2Abgelehnt()
    {
        QVERIFY(prozessorGenuegt());
        std::FILE *kanal = std::tmpfile();
        QVERIFY(kanal);
        QCOMPARE(prozessorPruefen(true, kanal), 0);
        QCOMPARE(std::ftell(kanal), 0L);
        QCOMPARE(prozessorPruefen(false, kanal), 1);
        std::rewind(kanal);
        char zeile[512] = {};
        const size_t n = std::fread(zeile, 1, sizeof zeile - 1, kanal);
        std::fclose(kanal);
        QCOMPARE(QString::fromUtf8(zeile, qsizetype(n)),
            QStringLiteral("oszilloskop: der Prozessor hat kein SSE2, das die Rechnung des "
                           "Strahls braucht / the processor has no SSE2, which the beam's "
                           "arithmetic needs\n"));
    }

    // In the run without FMA glibc's sin really is its other variant, so that the checksum
    // below is computed beside the sin that differs.
    void glibcsSinusOhneFma()
    {
        if (!glibcOhneFma())
            QSKIP("only in the run with GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA");
        for (const GlibcSinus &g : GlibcSinusTabelle) {
            // Through memory, so that the compiler cannot compute the sine itself.
            const volatile double phase = std::bit_cast<double>(g.phase);
            const double s = std::sin(phase);
            QCOMPARE(QString::number(std::bit_cast<std::uint64_t>(s), 16),
                QString::number(g.ohneFma, 16));
        }
    }

    void pruefsumme()
    {
        Pruefsumme p;
        // The first seconds of a sweep, and a sweep that has run for a day and for decades
        // (the sine's large phases).
        raster(p, zeiten(0, 2000), 32);
        raster(p, zeiten(86400, 10), 1);
        raster(p, zeiten(1e9, 10), 1);

        // The sine alone at the same phases as glibc's table, and at the largest ones.
        for (const GlibcSinus &g : GlibcSinusTabelle)
            p.wert(sinus(std::bit_cast<double>(g.phase)));
        for (const double w : { 1e22, -1e300, 0x1.fffffffffffffp1023, 3e-300 })
            p.wert(sinus(w));

        // The frequency slider from every value to every other, at two times.
        for (const double zeit : { 0.123, 4321.5 })
            for (std::int32_t von = 1; von <= 100; ++von)
                for (std::int32_t nach = 1; nach <= 100; ++nach) {
                    Strahl s;
                    s.Zeit = zeit;
                    s.Periode = PeriodeAusRegler(von);
                    PeriodeWechseln(s, nach);
                    p.wert(s.Zeit);
                    p.wert(s.Periode);
                }

        // Scripted sweeps.
        {
            Strahl s; // the sine at the shortest period, one pixel a step: wraps
            Skript u(s, p);
            s.Periode = PeriodeAusRegler(1);
            u.zeitbasis = 1000;
            u.schritte = 1500;
            u.laufen();
        }
        {
            Strahl s; // the square wave, its amplitude changed in the pump
            Skript u(s, p);
            u.welle = Welle::Rechteck;
            u.amp = 100;
            u.zeitbasis = 7;
            s.Periode = PeriodeAusRegler(3);
            u.schritte = 1200;
            u.inPumpe = [](Skript &k) {
                if (k.schritt % 100 == 0)
                    k.amp = (k.amp * 7 + 13) % 251;
            };
            u.laufen();
        }
        {
            Strahl s; // the sawtooth, the period and the mode changed in the pump
            Skript u(s, p);
            u.welle = Welle::Saegezahn;
            u.amp = 77;
            u.zeitbasis = 500;
            s.Periode = PeriodeAusRegler(37);
            u.schritte = 1000;
            u.inPumpe = [](Skript &k) {
                if (k.schritt == 300)
                    PeriodeWechseln(k.strahl, 95);
                if (k.schritt == 600)
                    PeriodeWechseln(k.strahl, 2);
                if (k.schritt == 800)
                    k.welle = Welle::Sinus;
            };
            u.laufen();
        }
        {
            Strahl s; // manual deflection, moved in the pump, at a time base of 999
            Skript u(s, p);
            u.manuell = true;
            u.zeitbasis = 999;
            u.schritte = 1100;
            u.inPumpe = [](Skript &k) {
                if (k.schritt % 50 == 0)
                    k.strahl.StrahlY = static_cast<float>(k.schritt % 500) + 0.5f;
            };
            u.laufen();
        }
        {
            Strahl s; // the sine late in a long run, without the markers
            Skript u(s, p);
            s.Zeit = 123456.789;
            s.Periode = PeriodeAusRegler(7);
            u.koordinaten = false;
            u.amp = 199;
            u.zeitbasis = 333;
            u.schritte = 700;
            u.laufen();
        }

        QCOMPARE(p.ergebnis(),
            QByteArray("333fbb08d239c73d365e7350c22081e76b6b6cfdd536bc968613dad66c685f7c"));
    }
};

QTEST_APPLESS_MAIN(TstRechnung)
#include "tst_rechnung.moc"
