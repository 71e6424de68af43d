// The input's wait during a running sweep (sine, time base 1000: the dearer step, with a wrap
// and a full-screen frame every 500 steps), on X11. A second thread sends real input through
// the X server (XTest) at random moments and takes its timestamp once the input is flushed to
// the server; the handlers note when they ran. The wait is the time between the two. A click is
// sent as a user makes one: the press, and once the press has been handled, the release, whose
// wait is measured. A handler that ran before its input was sent is a fault of the measurement
// and fails the run; an input that never arrives is counted as lost.
#include "form1.h"
#include "messung.h"
#include "regler.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#ifdef OSZI_XTEST
#include "xeingabe.h"

#include <atomic>
#include <functional>
#include <random>
#include <thread>
#endif

namespace bench {

#ifndef OSZI_XTEST
void eingabe(Kontext &k)
{
    if (k.x11)
        std::printf("\nInput's wait: built without XTest\n");
}
#else

namespace {

// Waits for a condition, at most `ms` milliseconds; whether it came.
bool bisZu(const std::function<bool()> &bedingung, int ms)
{
    const std::int64_t bis = monotonNs() + std::int64_t(ms) * 1'000'000;
    while (!bedingung())
        if (monotonNs() > bis)
            return false;
        else
            std::this_thread::yield();
    return true;
}

// A moment noted by one thread and awaited by another.
struct Zeitmarke
{
    std::atomic<int> anzahl { 0 };
    std::atomic<std::int64_t> zeit { 0 };
    void setzen()
    {
        zeit = monotonNs();
        ++anzahl;
    }
    // Waits until it has been set again since `vorher` was read; false after a second.
    bool abwarten(int vorher) const
    {
        return bisZu([&] { return anzahl.load() != vorher; }, 1000);
    }
};

// A pause of 0.3 to 2 ms, so that the inputs meet the sweep at every point of its step.
void zufallsPause(std::mt19937 &zufall)
{
    std::this_thread::sleep_for(std::chrono::microseconds(300 + zufall() % 1700));
}

// Microseconds from an input's send to its handler (for a stop click, to the sweep having
// returned), and the inputs that came too early or not at all.
struct Wartezeiten
{
    Reihe werte;
    int verloren = 0, zuFrueh = 0;
    // The handler's mark after `vorher`, against the send at `gesendet`.
    void eintragen(const Zeitmarke &ende, int vorher, std::int64_t gesendet)
    {
        if (!ende.abwarten(vorher)) {
            ++verloren;
            return;
        }
        const std::int64_t warte = ende.zeit - gesendet;
        if (warte < 0)
            ++zuFrueh;
        else
            werte.werte.push_back(double(warte) / 1e3);
    }
};

} // namespace

void eingabe(Kontext &k)
{
    using namespace oszi;
    Form1 &f = *k.fenster;
    if (!k.x11)
        return;
    constexpr int Anzahl = 250;
    auto *knopf = f.element<QPushButton>("cmdStartStop");
    auto *kaestchen = f.element<QCheckBox>("chkKoordAnzeigen");
    auto *zeitbasis = f.element<Regler>("sldZeitablenkung");
    sinusEinstellen(f);
    f.activateWindow();
    if (!QTest::qWaitForWindowActive(&f, 3000))
        std::printf("\nInput's wait: the window did not become active\n");
    zeitbasis->steuerelement()->setFocus();

    const char *anzeige = k.anzeige.constData();
    const QPoint kaestchenPunkt = kaestchen->mapToGlobal(QPoint(8, kaestchen->height() / 2));
    const QPoint knopfPunkt = knopf->mapToGlobal(knopf->rect().center());
    Zeitmarke handler, gedrueckt;
    auto merken = [&] { handler.setzen(); };
    // The check box's handler shows or hides the markers: that is when it ran.
    struct Marken : QObject
    {
        std::function<void()> merken;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Show || e->type() == QEvent::Hide)
                merken();
            return false;
        }
    } marken;
    marken.merken = merken;
    f.element<QWidget>("Shape1")->installEventFilter(&marken);
    const QMetaObject::Connection verbindungen[] = {
        QObject::connect(zeitbasis, &Regler::geaendert, merken),
        QObject::connect(kaestchen, &QCheckBox::pressed, [&] { gedrueckt.setzen(); }),
        QObject::connect(knopf, &QPushButton::pressed, [&] { gedrueckt.setzen(); }),
    };
    std::atomic<bool> laeuft { false }, fertig { false };
    Wartezeiten tasten, klicks, stopps;
    Reihe rundreisen;
    bool bereit = true;

    // A click as a user makes one: the press, and once the button has handled it, after a
    // pause, the release, whose wait until `ende` is noted.
    auto klicken = [&](pruefstand::XEingabe &x, std::mt19937 &zufall, Wartezeiten &w,
                       const Zeitmarke &ende) {
        zufallsPause(zufall);
        const int gedruecktVorher = gedrueckt.anzahl;
        x.maustaste(XCB_BUTTON_PRESS);
        gedrueckt.abwarten(gedruecktVorher);
        zufallsPause(zufall);
        const int vorher = ende.anzahl;
        x.maustaste(XCB_BUTTON_RELEASE);
        w.eintragen(ende, vorher, monotonNs());
    };

    // Keys and clicks inside one long sweep.
    pruefstand::XEingabe probe(anzeige);
    const xcb_keycode_t links = probe.code(0xff51), rechts = probe.code(0xff53); // Left, Right
    bereit = probe.verbunden() && links && rechts;
    std::thread sender([&] {
        pruefstand::XEingabe x(anzeige);
        std::mt19937 zufall(20261222);
        if (!bereit || !bisZu([&] { return bool(laeuft); }, 10000)) {
            fertig = true;
            return;
        }
        x.zeigen(kaestchenPunkt);
        for (int i = 0; i < Anzahl; ++i) {
            zufallsPause(zufall);
            const std::int64_t t0 = monotonNs();
            x.rundreise();
            rundreisen.werte.push_back(double(monotonNs() - t0) / 1e3);
        }
        for (int i = 0; i < Anzahl; ++i) {
            zufallsPause(zufall);
            const int vorher = handler.anzahl;
            x.taste(XCB_KEY_PRESS, i % 2 ? rechts : links); // 1000 -> 999 -> 1000
            tasten.eintragen(handler, vorher, monotonNs());
            x.taste(XCB_KEY_RELEASE, i % 2 ? rechts : links);
        }
        for (int i = 0; i < Anzahl; ++i)
            klicken(x, zufall, klicks, handler);
        fertig = true;
    });
    f.setzeTreiber([&] {
        laeuft = true;
        if (fertig && !f.strahl().Angehalten)
            knopf->click();
    });
    knopf->click();
    sender.join();

    // Stop clicks: each starts a sweep, a real click stops it; the wait ends when the sweep
    // (with its final frame) has returned.
    std::atomic<int> laeufe { 0 };
    Zeitmarke zurueck;
    std::thread stopper([&] {
        pruefstand::XEingabe x(anzeige);
        std::mt19937 zufall(4711);
        if (!bereit)
            return;
        x.zeigen(knopfPunkt);
        for (int i = 0; i < Anzahl; ++i) {
            if (!bisZu([&] { return laeufe > i; }, 10000))
                return;
            klicken(x, zufall, stopps, zurueck);
        }
    });
    for (int i = 0; bereit && i < Anzahl; ++i) {
        std::int64_t anfang = 0;
        f.setzeTreiber([&] {
            if (!anfang) {
                anfang = monotonNs();
                ++laeufe;
            }
            if (monotonNs() - anfang > 2'000'000'000 && !f.strahl().Angehalten)
                knopf->click(); // the real click was lost: end the sweep anyway
        });
        knopf->click();
        zurueck.setzen();
    }
    stopper.join();
    f.setzeTreiber({});
    for (const auto &v : verbindungen)
        QObject::disconnect(v);
    f.element<QWidget>("Shape1")->removeEventFilter(&marken);

    if (!bereit) {
        std::printf("\nInput's wait: no XTest on this display\n");
        return;
    }
    std::printf("\nInput's wait during a sweep (sine, time base 1000), real input through the X "
                "server (XTest),\nfrom its send (flushed to the server) to its handler, in "
                "microseconds:\n");
    std::printf("  %-46s %6s %8s %8s %8s %6s\n", "", "count", "median", "99th %", "max", "lost");
    auto ausgeben = [&](const char *name, const Wartezeiten &w) {
        std::printf("  %-46s %6zu %8.1f %8.1f %8.1f %6d\n", name, w.werte.werte.size(),
            w.werte.median(), w.werte.quantil(0.99), w.werte.max(), w.verloren);
        k.wert(QString::fromUtf8(name) + ", median", w.werte.median(), "µs");
        k.wert(QString::fromUtf8(name) + ", 99th percentile", w.werte.quantil(0.99), "µs");
        k.wert(QString::fromUtf8(name) + ", lost", w.verloren, "");
        if (w.zuFrueh) {
            const QString text
                = QStringLiteral("FAULT: %1 handlers ran before their input was sent")
                      .arg(w.zuFrueh);
            k.fehlerMelden(text);
        }
    };
    ausgeben("key press -> the slider's notification", tasten);
    ausgeben("mouse release on the check box -> markers", klicks);
    ausgeben("release on Stop -> the sweep has returned", stopps);
    std::printf("  %-46s %6zu %8.1f %8.1f %8.1f\n", "(for scale: one X server round trip)",
        rundreisen.werte.size(), rundreisen.median(), rundreisen.quantil(0.99), rundreisen.max());
    k.wert("one X server round trip, median", rundreisen.median(), "µs");
    k.wert("one X server round trip, 99th percentile", rundreisen.quantil(0.99), "µs");
}
#endif

} // namespace bench
