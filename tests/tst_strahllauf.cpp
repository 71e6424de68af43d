// The sweep loop, step by step, against a scripted window: what it draws, where it moves
// the markers, when it wraps, and how it ends.
#include "strahllauf.h"
#include "zeit.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

using namespace oszi;

namespace {

struct Linie
{
    float x1, y1, x2, y2;
};

// A window as the sweep sees it: controls as plain values, every call recorded.
struct Skript final : Umfeld
{
    explicit Skript(Strahl &s)
        : strahl(s)
    {
    }

    Strahl &strahl;
    std::optional<Welle> welle; // empty: manual mode
    int amp = 250;
    int zeitbasis = 10;
    bool koordinaten = true;
    int schritt = 0; // pumps so far
    std::function<void(int schritt)> inPumpe; // the handlers that run in step `schritt`

    std::vector<Linie> linien; // since the last clear
    int loeschungen = 0;
    std::vector<int> loeschNachLinie; // lines drawn before each clear, all told
    int linienGesamt = 0;
    std::vector<std::pair<int, float>> yMarke; // (step, top)
    std::vector<std::pair<int, float>> xMarke; // (step, left)
    int amplitudeGelesen = 0;

    bool gewaehlt(Welle w) const override { return welle == w; }
    std::int32_t amplitude() const override
    {
        const_cast<Skript *>(this)->amplitudeGelesen++;
        return amp;
    }
    std::int32_t zeitablenkung() const override { return zeitbasis; }
    bool koordinatenAnzeigen() const override { return koordinaten; }
    void yMarkeBewegen(float links, float oben) override
    {
        QCOMPARE(links, 520.0f);
        yMarke.emplace_back(schritt + 1, oben);
    }
    void xMarkeBewegen(float links, float oben) override
    {
        QCOMPARE(oben, 520.0f);
        xMarke.emplace_back(schritt + 1, links);
    }
    void linieZeichnen(float x1, float y1, float x2, float y2) override
    {
        linien.push_back({ x1, y1, x2, y2 });
        ++linienGesamt;
    }
    void schirmLoeschen() override
    {
        linien.clear();
        ++loeschungen;
        loeschNachLinie.push_back(linienGesamt);
    }
    void ereignissePumpen() override
    {
        ++schritt;
        if (inPumpe)
            inPumpe(schritt);
    }

    // Runs the sweep until the pump of step n has stopped it.
    void laufen(int n)
    {
        auto vorher = inPumpe;
        const int start = schritt;
        inPumpe = [this, vorher, start, n](int k) {
            if (vorher)
                vorher(k);
            if (k - start == n)
                strahl.Angehalten = true;
        };
        strahl.Angehalten = false;
        Strahllauf(strahl, *this);
        inPumpe = vorher;
    }
};

} // namespace

class TstStrahllauf : public QObject
{
    Q_OBJECT

private slots:
    void stoppLaesstSpurUndZaehltZeitNochEinmal()
    {
        Strahl s;
        Skript u(s);
        u.laufen(7);
        QVERIFY(s.Angehalten);
        QCOMPARE(u.schritt, 7);
        QCOMPARE(u.linienGesamt, 7); // exactly one line a step
        QCOMPARE(u.loeschungen, 0);
        // The step whose pump handled the stop still advanced the time.
        QCOMPARE(s.Zeit, zeitNach(7));
        QCOMPARE(s.StrahlX, 0.07); // 0.01 a step
        QCOMPARE(u.amplitudeGelesen, 0); // manual mode never reads the amplitude
    }

    void neustartSetztOhneLoeschenFort()
    {
        Strahl s;
        Skript u(s);
        u.laufen(5);
        const double x = s.StrahlX;
        const size_t vorher = u.linien.size();

        // Manual mode: the first line of the new run has length 0.
        u.laufen(3);
        QCOMPARE(u.linien.size(), vorher + 3);
        const Linie erste = u.linien[vorher];
        QCOMPARE(erste.x1, float(x));
        QCOMPARE(erste.x2, float(x));
        QCOMPARE(erste.y1, 250.0f);
        QCOMPARE(erste.y2, 250.0f);

        // A wave: the first line runs vertically from the y last written (here by the
        // amplitude slider's handler while stopped) to the generator's value.
        s.StrahlY = 120;
        u.welle = Welle::Rechteck;
        u.amp = 100;
        const double x2 = s.StrahlX;
        u.laufen(1);
        const Linie l = u.linien.back();
        QCOMPARE(l.x1, float(x2));
        QCOMPARE(l.x2, float(x2));
        QCOMPARE(l.y1, 120.0f);
        QCOMPARE(l.y2, 350.0f); // the first half of the period: 250 + 100
        QCOMPARE(u.loeschungen, 0);
    }

    void umlaufErstUeber500()
    {
        Strahl s;
        Skript u(s);
        u.zeitbasis = 1000; // one pixel a step
        u.laufen(500);
        QCOMPARE(s.StrahlX, 500.0); // exactly at the edge: no wrap
        QCOMPARE(u.loeschungen, 0);

        // The manual slider moves the beam in the pump of the wrapping step.
        const int jetzt = u.schritt;
        u.inPumpe = [&](int k) {
            if (k == jetzt + 1) {
                // The step drew 499 -> 500, advanced to 501 and cleared at once.
                QCOMPARE(u.loeschungen, 1);
                QCOMPARE(u.loeschNachLinie.front(), 501);
                QCOMPARE(s.StrahlX, 0.0);
                QVERIFY(u.linien.empty());
                s.StrahlY = 100;
            }
        };
        u.laufen(3);
        // After the wrap the next line runs vertically at x = 0, from the last y before it.
        QCOMPARE(u.linien.size(), size_t(2));
        QCOMPARE(u.linien[0].x1, 0.0f);
        QCOMPARE(u.linien[0].x2, 0.0f);
        QCOMPARE(u.linien[0].y1, 250.0f);
        QCOMPARE(u.linien[0].y2, 100.0f);
        QCOMPARE(u.linien[1].x1, 0.0f);
        QCOMPARE(u.linien[1].x2, 1.0f);
    }

    void zeitbasisNullStehtAberZeitLaeuft()
    {
        Strahl s;
        s.StrahlX = 123.25;
        Skript u(s);
        u.zeitbasis = 0;
        u.laufen(50);
        QCOMPARE(s.StrahlX, 123.25);
        QCOMPARE(s.Zeit, zeitNach(50));
        for (const Linie &l : u.linien) {
            QCOMPARE(l.x1, 123.25f);
            QCOMPARE(l.x2, 123.25f);
        }
    }

    void xMarkeRundetHalbeZurGeraden()
    {
        Strahl s;
        Skript u(s);
        u.zeitbasis = 500; // half a pixel a step
        u.laufen(12);
        // Moves when x reaches 1.0, 1.5, 3.0, 3.5, 5.0, 5.5 (the x of the previous advance);
        // stays at 0.5, 2.0, 2.5, 4.0, 4.5 because halves round to even.
        std::vector<float> links;
        for (auto [schritt, l] : u.xMarke)
            links.push_back(l);
        QCOMPARE(links, (std::vector<float> { 13.0f, 13.5f, 15.0f, 15.5f, 17.0f, 17.5f }));
        QCOMPARE(u.xMarke.front().first, 3); // step 3 draws from 0.5 to 1.0
        QVERIFY(u.yMarke.empty()); // manual mode, y unchanged
    }

    void yMarkeImRechteckNurBeiSpruengen()
    {
        Strahl s;
        s.StrahlY = 350; // as the wave starts: no move in the first step
        Skript u(s);
        u.welle = Welle::Rechteck;
        u.amp = 100;
        s.Periode = 0.1; // 100 steps a period
        u.laufen(1000); // Zeit 0 ... 0.999: 19 flips
        QCOMPARE(int(u.yMarke.size()), 19);
        for (size_t i = 0; i < u.yMarke.size(); ++i)
            QCOMPARE(u.yMarke[i].second, i % 2 == 0 ? 162.0f : 362.0f);

        // A new amplitude moves it too, within the half period.
        const size_t bisher = u.yMarke.size();
        const int jetzt = u.schritt;
        u.inPumpe = [&](int k) {
            if (k == jetzt + 3)
                u.amp = 90;
        };
        u.laufen(10);
        QVERIFY(std::any_of(u.yMarke.begin() + bisher, u.yMarke.end(),
            [&](auto m) { return m.first == jetzt + 4 && m.second == 352.0f; }));
    }

    void ohneHakenBewegtSichKeineMarke()
    {
        Strahl s;
        Skript u(s);
        u.koordinaten = false;
        u.welle = Welle::Sinus;
        u.amp = 200;
        u.zeitbasis = 1000;
        u.laufen(300);
        QVERIFY(u.xMarke.empty());
        QVERIFY(u.yMarke.empty());

        // Ticked again: a marker moves only at the next change of its rounded coordinate.
        u.koordinaten = true;
        u.welle.reset();
        u.zeitbasis = 100; // 0.1 a step: 300.0 -> 300.4 keeps R = 300
        u.laufen(4);
        QVERIFY(u.xMarke.empty());
        u.laufen(2); // 300.4 -> 300.5 -> 300.6 rounds to 301: moves
        QCOMPARE(int(u.xMarke.size()), 1);
    }

    void moduswechselInDerPumpeWirktImNaechstenSchritt()
    {
        Strahl s;
        Skript u(s);
        u.amp = 80;
        u.inPumpe = [&](int k) {
            if (k == 2)
                u.welle = Welle::Saegezahn;
            if (k == 4) {
                u.welle.reset(); // back to manual: the beam stays at the y last written
            }
        };
        u.laufen(6);
        QCOMPARE(u.linien[1].y2, 250.0f); // step 2 still manual
        // Step 3: the sawtooth at the time of two steps, 330 - 160 x 0.002 / 10.
        QCOMPARE(u.linien[2].y2, 329.967987f);
        const float zuletzt = u.linien[3].y2;
        QCOMPARE(u.linien[4].y1, zuletzt);
        QCOMPARE(u.linien[4].y2, zuletzt);
        QCOMPARE(s.StrahlY, zuletzt);
    }

    void verschachtelterLaufNurDerInnersteSchreitetFort()
    {
        Strahl s;
        Skript u(s);
        int tiefe = 0, tiefsteTiefe = 0;
        std::vector<int> schrittTiefe;
        // In step 3 of the first run a stop and a start are handled in the same pump: the
        // start runs a second sweep inside it, which is stopped in its own fifth step.
        u.inPumpe = [&](int k) {
            schrittTiefe.push_back(tiefe);
            if (k == 3) {
                s.Angehalten = true; // stop click
                s.Angehalten = false; // start click
                ++tiefe;
                tiefsteTiefe = std::max(tiefsteTiefe, tiefe);
                Strahllauf(s, u);
                --tiefe;
            }
            if (k == 8)
                s.Angehalten = true;
        };
        s.Angehalten = false;
        Strahllauf(s, u);
        QCOMPARE(tiefsteTiefe, 1);
        QCOMPARE(u.schritt, 8); // the outer run ends at its next test without another step
        QCOMPARE(s.Zeit, zeitNach(8));
        QCOMPARE(u.linienGesamt, 8);
        QCOMPARE(schrittTiefe, (std::vector<int> { 0, 0, 0, 1, 1, 1, 1, 1 }));
        // The inner run's first line starts where the outer run's third step left the beam.
        QCOMPARE(u.linien[3].x1, 0.03f);
        QCOMPARE(u.linien[3].x2, 0.03f);
    }
};

QTEST_APPLESS_MAIN(TstStrahllauf)
#include "tst_strahllauf.moc"
