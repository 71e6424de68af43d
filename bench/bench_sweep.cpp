// The sweep's pace against its own busy delay, measured in the real window.
//
// One process measures, in alternating short slices over several rounds (so the machine's
// drift cancels), the steps per second of the running sweep in two settings, of the busy
// delay alone and of the delay plus one pump call, and the screen's repaints per second
// during a sweep; then it checks that the window shows exactly the backing image, measures
// idle CPU, and compares start-up time and peak memory with a minimal Qt window of the same
// size, each started as a child process of this program.
//
// On X11 it also measures how long real input waits during a sweep: key presses, mouse clicks
// and stop clicks sent through the X server (XTest) from a thread of its own.
//
// On X11 when DISPLAY is set, otherwise on Qt's offscreen platform; it says which.
#include "bildschirm.h"
#include "form1.h"
#include "laufzeit.h"
#include "regler.h"
#include "verzoegerung.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef OSZI_XTEST
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>
#endif

#ifdef OSZI_ZAEHLE_ALLOKATIONEN
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
static std::atomic<long> allokationen { 0 };
extern "C" void *malloc(size_t n)
{
    allokationen.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void *calloc(size_t a, size_t b)
{
    allokationen.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(a, b);
}
extern "C" void *realloc(void *p, size_t n)
{
    allokationen.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
static long allokationenBisher()
{
    return allokationen.load();
}
#else
static long allokationenBisher()
{
    return 0;
}
#endif

using namespace oszi;

namespace {

struct Reihe
{
    std::vector<double> werte;
    double median() const
    {
        std::vector<double> w = werte;
        std::sort(w.begin(), w.end());
        const size_t n = w.size();
        return n == 0 ? 0 : n % 2 ? w[n / 2] : (w[n / 2 - 1] + w[n / 2]) / 2;
    }
    // The q-quantile (0 ... 1), nearest rank.
    double quantil(double q) const
    {
        if (werte.empty())
            return 0;
        std::vector<double> w = werte;
        std::sort(w.begin(), w.end());
        const size_t i = size_t(std::ceil(q * double(w.size()))) - 1;
        return w[std::min(i, w.size() - 1)];
    }
    double min() const { return *std::min_element(werte.begin(), werte.end()); }
    double max() const { return *std::max_element(werte.begin(), werte.end()); }
};

void zeile(const char *name, const Reihe &r, const char *einheit)
{
    std::printf(
        "  %-38s %12.0f %-8s (min %.0f, max %.0f)\n", name, r.median(), einheit, r.min(), r.max());
}

double cpuSekunden()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// CPU time of this thread: what the slice cost the machine, free of other processes' turns.
double threadSekunden()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Steps per second of a slice, by the wall clock and by this thread's CPU time.
struct Tempo
{
    double wand = 0;
    double cpu = 0;
};

long spitzenSpeicherKb()
{
    std::ifstream status("/proc/self/status");
    std::string zeile;
    while (std::getline(status, zeile))
        if (zeile.rfind("VmHWM:", 0) == 0)
            return std::stol(zeile.substr(6));
    return -1;
}

// Counts the frames in which the screen was repainted: a frame is one update request of the
// window, in which the screen may receive more than one paint event (its own dirty region,
// and a strip of its border under a moving marker).
// With `zeiten` reserved, it also notes when each frame came (the moment of the screen's first
// paint in it), without allocating while the sweep runs.
class FrameZaehler : public QObject
{
public:
    int anzahl = 0;
    bool eventFilter(QObject *objekt, QEvent *e) override
    {
        if (e->type() == QEvent::UpdateRequest && objekt->isWidgetType()
            && static_cast<QWidget *>(objekt)->isWindow())
            neuerFrame = true;
        if (e->type() == QEvent::Paint && !objekt->isWidgetType())
            return false;
        if (e->type() == QEvent::Paint && neuerFrame && objekt == schirm) {
            neuerFrame = false;
            ++anzahl;
            if (zeiten.size() < zeiten.capacity())
                zeiten.push_back(std::chrono::steady_clock::now());
        }
        return false;
    }
    QObject *schirm = nullptr;
    bool neuerFrame = false;
    std::vector<std::chrono::steady_clock::time_point> zeiten;
};

#ifdef OSZI_XTEST
// Nanoseconds on the monotonic clock, comparable between threads.
std::int64_t jetztNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Real input, as a second X client sends it: XTest on a connection of its own, used from one
// thread only.
class XEingabe
{
public:
    explicit XEingabe(const char *anzeige)
        : m_c(xcb_connect(anzeige, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        m_wurzel = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const xcb_setup_t *setup = xcb_get_setup(m_c);
        const int erster = setup->min_keycode, anzahl = setup->max_keycode - erster + 1;
        xcb_get_keyboard_mapping_reply_t *k = xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, erster, anzahl), nullptr);
        if (!k)
            return;
        const xcb_keysym_t *zeichen = xcb_get_keyboard_mapping_keysyms(k);
        for (int i = 0; i < anzahl; ++i) {
            const xcb_keysym_t z = zeichen[i * k->keysyms_per_keycode];
            if (z == 0xff51) // XK_Left
                links = xcb_keycode_t(erster + i);
            if (z == 0xff53) // XK_Right
                rechts = xcb_keycode_t(erster + i);
        }
        std::free(k);
    }
    ~XEingabe() { xcb_disconnect(m_c); }
    bool bereit() const { return !xcb_connection_has_error(m_c) && links && rechts; }

    void taste(std::uint8_t art, xcb_keycode_t code)
    {
        xcb_test_fake_input(m_c, art, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }
    void zeigen(QPoint global)
    {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_wurzel,
            std::int16_t(global.x()), std::int16_t(global.y()), 0);
        rundreise();
    }
    void knopf(std::uint8_t art)
    {
        xcb_test_fake_input(m_c, art, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }
    // One request and its reply: the server has handled everything sent before.
    void rundreise()
    {
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

    xcb_keycode_t links = 0, rechts = 0;

private:
    xcb_connection_t *m_c;
    xcb_window_t m_wurzel = 0;
};

// A moment noted by one thread and awaited by another.
struct Zeitmarke
{
    std::atomic<int> anzahl { 0 };
    std::atomic<std::int64_t> zeit { 0 };
    void setzen()
    {
        zeit = jetztNs();
        ++anzahl;
    }
    // Waits until it has been set again since `vorher` was read; false after a second.
    bool abwarten(int vorher) const
    {
        const std::int64_t bis = jetztNs() + 1'000'000'000;
        while (anzahl.load() == vorher)
            if (jetztNs() > bis)
                return false;
            else
                std::this_thread::yield();
        return true;
    }
};

// Sees, on a connection and thread of its own, when the X server hands an input to its
// clients: XInput2's raw events on the root window go to every client that asks for them, at
// the moment the server delivers the input to the window that receives it.
class XBeobachter
{
public:
    enum { Taste, Loslassen, Arten };
    Zeitmarke marke[Arten];

    explicit XBeobachter(const char *anzeige)
        : m_c(xcb_connect(anzeige, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        const xcb_query_extension_reply_t *xi = xcb_get_extension_data(m_c, &xcb_input_id);
        if (!xi || !xi->present)
            return;
        m_opcode = xi->major_opcode;
        std::free(
            xcb_input_xi_query_version_reply(m_c, xcb_input_xi_query_version(m_c, 2, 2), nullptr));
        struct
        {
            xcb_input_event_mask_t kopf;
            std::uint32_t maske;
        } auswahl { { XCB_INPUT_DEVICE_ALL_MASTER, 1 },
            XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE };
        const xcb_window_t wurzel = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        xcb_generic_error_t *fehler = xcb_request_check(
            m_c, xcb_input_xi_select_events_checked(m_c, wurzel, 1, &auswahl.kopf));
        if (fehler) {
            std::free(fehler);
            return;
        }
        m_bereit = true;
        m_faden = std::thread([this] { lauschen(); });
    }
    ~XBeobachter()
    {
        m_ende = true;
        if (m_faden.joinable())
            m_faden.join();
        xcb_disconnect(m_c);
    }
    bool bereit() const { return m_bereit; }

private:
    void lauschen()
    {
        pollfd p { xcb_get_file_descriptor(m_c), POLLIN, 0 };
        while (!m_ende) {
            if (poll(&p, 1, 50) <= 0)
                continue;
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
                const auto *g = reinterpret_cast<const xcb_ge_generic_event_t *>(e);
                if ((e->response_type & 0x7f) == XCB_GE_GENERIC && g->extension == m_opcode) {
                    if (g->event_type == XCB_INPUT_RAW_KEY_PRESS)
                        marke[Taste].setzen();
                    else if (g->event_type == XCB_INPUT_RAW_BUTTON_RELEASE)
                        marke[Loslassen].setzen();
                }
                std::free(e);
            }
        }
    }

    xcb_connection_t *m_c;
    std::uint8_t m_opcode = 0;
    bool m_bereit = false;
    std::atomic<bool> m_ende { false };
    std::thread m_faden;
};

// A pause of 0.3 to 2 ms, so that the inputs meet the sweep at every point of its step.
void zufallsPause(std::mt19937 &zufall)
{
    std::this_thread::sleep_for(std::chrono::microseconds(300 + zufall() % 1700));
}

// Microseconds from the moment an input reached the program until its handler ran (for a
// stop click, until the sweep had returned), one entry per input.
struct Wartezeiten
{
    Reihe tasten, klicks, stopps, rundreisen;
};
#endif

// Child mode: show a window, report once its first frame has been painted, and exit.
int kind(const QString &art, int argc, char **argv)
{
    laufzeitVorbereiten();
    QApplication app(argc, argv);
    QWidget *fenster = nullptr;
    if (art == "fenster") {
        auto *f = new Form1;
        f->starten();
        fenster = f;
    } else {
        fenster = new QWidget;
        fenster->setFixedSize(700, 639);
        if (art == "text") // the same with one line of text: the font machinery loaded
            (new QLabel(QStringLiteral("Oszilloskop"), fenster))->move(10, 10);
        fenster->show();
    }
    struct Erstes : QObject
    {
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && !gemeldet) {
                gemeldet = true;
                // After this paint has reached the window system.
                QTimer::singleShot(0, [] {
                    std::printf("bereit %ld\n", spitzenSpeicherKb());
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            }
            return false;
        }
        bool gemeldet = false;
    } erstes;
    fenster->installEventFilter(&erstes);
    const int rc = app.exec();
    delete fenster;
    return rc;
}

struct Start
{
    double ms;
    double kb;
};

Start kindMessen(const char *self, const char *art)
{
    QProcess p;
    QElapsedTimer uhr;
    uhr.start();
    p.start(QString::fromLocal8Bit(self), { "--kind", art });
    p.waitForStarted();
    QByteArray aus;
    while (!aus.contains('\n') && p.state() != QProcess::NotRunning && uhr.elapsed() < 20000) {
        p.waitForReadyRead(50);
        aus += p.readAllStandardOutput();
    }
    const double ms = uhr.nsecsElapsed() / 1e6;
    p.waitForFinished(5000);
    const QList<QByteArray> teile = aus.trimmed().split(' ');
    return { ms, teile.size() == 2 ? teile[1].toDouble() : -1 };
}

#ifdef OSZI_XTEST
// The input's wait during a running sweep (sine, time base 1000: the dearer step, with a
// wrap and a full-screen frame every 500 steps). A second thread sends real input through
// the X server at random moments, a third sees when the server hands each input to its
// clients (XInput2 raw events on the root window: the moment it reaches the program), and
// the handlers note when they ran. A click is sent as a user makes one: the press, and once
// the press has been handled, the release.
void eingabeWartezeiten(Form1 &f)
{
    constexpr int Anzahl = 250;
    auto *knopf = f.element<QPushButton>("cmdStartStop");
    auto *haken = f.element<QCheckBox>("chkKoordAnzeigen");
    auto *zeitbasis = f.element<Regler>("sldZeitablenkung");
    f.element<QRadioButton>("optSinus")->click();
    f.element<Regler>("sldAmplitude")->setzeWert(200);
    zeitbasis->setzeWert(1000);
    f.activateWindow();
    QElapsedTimer uhr;
    uhr.start();
    while (!f.isActiveWindow() && uhr.elapsed() < 3000)
        QCoreApplication::processEvents();
    zeitbasis->steuerelement()->setFocus();

    const QByteArray anzeige = qgetenv("DISPLAY");
    XBeobachter beobachter(anzeige.constData());
    const QPoint hakenPunkt = haken->mapToGlobal(QPoint(8, haken->height() / 2));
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
        QObject::connect(haken, &QCheckBox::pressed, [&] { gedrueckt.setzen(); }),
        QObject::connect(knopf, &QPushButton::pressed, [&] { gedrueckt.setzen(); }),
    };
    std::atomic<bool> laeuft { false }, fertig { false };
    const bool bereit = beobachter.bereit();
    Wartezeiten w;

    // A press or release sent, and its arrival awaited: the arrival's time, or 0.
    auto senden = [&](int art, auto &&schicken) -> std::int64_t {
        const int vorher = beobachter.marke[art].anzahl;
        schicken();
        if (!beobachter.marke[art].abwarten(vorher))
            return 0;
        return beobachter.marke[art].zeit;
    };
    auto eintragen = [](Reihe &r, const Zeitmarke &ende, int vorher, std::int64_t ankunft) {
        if (ankunft && ende.abwarten(vorher))
            r.werte.push_back((ende.zeit - ankunft) / 1e3);
    };

    // A click as a user makes one: the press, and once the button has handled it, after a pause,
    // the release, whose wait until `ende` is noted.
    auto klicken = [&](XEingabe &x, std::mt19937 &zufall, Reihe &r, const Zeitmarke &ende) {
        zufallsPause(zufall);
        const int gedruecktVorher = gedrueckt.anzahl;
        x.knopf(XCB_BUTTON_PRESS);
        gedrueckt.abwarten(gedruecktVorher);
        zufallsPause(zufall);
        const int vorher = ende.anzahl;
        eintragen(
            r, ende, vorher, senden(XBeobachter::Loslassen, [&] { x.knopf(XCB_BUTTON_RELEASE); }));
    };

    // Keys and clicks inside one long sweep.
    std::thread sender([&] {
        XEingabe x(anzeige.constData());
        std::mt19937 zufall(20261222);
        auto pause = [&] { zufallsPause(zufall); };
        if (!bereit || !x.bereit()) {
            fertig = true;
            return;
        }
        while (!laeuft)
            std::this_thread::yield();
        x.zeigen(hakenPunkt);
        for (int i = 0; i < Anzahl; ++i) {
            pause();
            const std::int64_t t0 = jetztNs();
            x.rundreise();
            w.rundreisen.werte.push_back((jetztNs() - t0) / 1e3);
        }
        for (int i = 0; i < Anzahl; ++i) {
            pause();
            const int vorher = handler.anzahl;
            const auto code = i % 2 ? x.rechts : x.links; // 1000 -> 999 -> 1000
            const std::int64_t an
                = senden(XBeobachter::Taste, [&] { x.taste(XCB_KEY_PRESS, code); });
            eintragen(w.tasten, handler, vorher, an);
            x.taste(XCB_KEY_RELEASE, code);
        }
        for (int i = 0; i < Anzahl; ++i) {
            klicken(x, zufall, w.klicks, handler);
        }
        fertig = true;
    });
    f.setzeSchrittHaken([&] {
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
        XEingabe x(anzeige.constData());
        std::mt19937 zufall(4711);
        if (!bereit || !x.bereit())
            return;
        x.zeigen(knopfPunkt);
        for (int i = 0; i < Anzahl; ++i) {
            while (laeufe <= i)
                std::this_thread::yield();
            klicken(x, zufall, w.stopps, zurueck);
        }
    });
    for (int i = 0; bereit && i < Anzahl; ++i) {
        QElapsedTimer lauf;
        bool erster = true;
        f.setzeSchrittHaken([&] {
            if (erster) {
                erster = false;
                lauf.start();
                ++laeufe;
            }
            if (lauf.elapsed() > 2000 && !f.strahl().Angehalten)
                knopf->click(); // the real click was lost: end the sweep anyway
        });
        knopf->click();
        zurueck.setzen();
    }
    stopper.join();
    f.setzeSchrittHaken({});
    for (const auto &v : verbindungen)
        QObject::disconnect(v);
    f.element<QWidget>("Shape1")->removeEventFilter(&marken);

    if (!bereit) {
        std::printf("\nInput's wait: no XTest or XInput2 on this display\n");
        return;
    }
    std::printf("\nInput's wait during a sweep (sine, time base 1000), real input through the X "
                "server (XTest),\nfrom reaching the program to its handler, in microseconds:\n");
    std::printf("  %-46s %6s %8s %8s %8s\n", "", "count", "median", "99th %", "max");
    auto ausgeben = [](const char *name, const Reihe &r) {
        std::printf("  %-46s %6zu %8.1f %8.1f %8.1f\n", name, r.werte.size(), r.median(),
            r.quantil(0.99), r.werte.empty() ? 0.0 : r.max());
    };
    ausgeben("key press -> the slider's notification", w.tasten);
    ausgeben("mouse release on the check box -> markers", w.klicks);
    ausgeben("release on Stop -> the sweep has returned", w.stopps);
    ausgeben("(for scale: one X server round trip)", w.rundreisen);
    std::printf("  inputs lost: %d keys, %d clicks, %d stop clicks of %d each\n",
        Anzahl - int(w.tasten.werte.size()), Anzahl - int(w.klicks.werte.size()),
        Anzahl - int(w.stopps.werte.size()), Anzahl);
}
#endif

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--kind") == 0)
        return kind(QString::fromLatin1(argv[2]), argc, argv);

    const bool wayland = qgetenv("QT_QPA_PLATFORM").startsWith("wayland")
        && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const bool x11 = !wayland && !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!x11 && !wayland)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    laufzeitVorbereiten();
    QApplication app(argc, argv);
    const int runden = argc > 1 ? std::max(3, std::atoi(argv[1])) : 41;
    const int scheibeMs = 60;
    std::printf("Oszilloskop benchmark on %s (Qt platform \"%s\"), %d rounds of %d ms slices\n",
        x11           ? "X11"
            : wayland ? "Wayland"
                      : "the offscreen platform",
        qPrintable(QGuiApplication::platformName()), runden, scheibeMs);

    Form1 f;
    f.starten();
    QElapsedTimer warte;
    warte.start();
    while (warte.elapsed() < 500)
        QCoreApplication::processEvents();
    auto *knopf = f.element<QPushButton>("cmdStartStop");
    auto *zeitbasis = f.element<Regler>("sldZeitablenkung");
    auto *schirm = f.element<Bildschirm>("Picture1");
    FrameZaehler paints;
    paints.schirm = schirm;
    schirm->installEventFilter(&paints);
    f.installEventFilter(&paints);

    // A sweep for one slice: the stop click comes from a timer inside the sweep's pump.
    double repaintsProS = 0, allokProSchritt = 0;
    auto sweep = [&](bool sinus) {
        if (sinus) {
            f.element<QRadioButton>("optSinus")->click();
            f.element<Regler>("sldAmplitude")->setzeWert(200);
            zeitbasis->setzeWert(1000);
        } else {
            f.element<QRadioButton>("optManuell")->click();
            zeitbasis->setzeWert(10);
        }
        const double zeit0 = f.strahl().Zeit;
        const int paints0 = paints.anzahl;
        const long allok0 = allokationenBisher();
        QElapsedTimer uhr;
        QTimer::singleShot(scheibeMs, knopf, [knopf] { knopf->click(); });
        const double cpu0 = threadSekunden();
        uhr.start();
        knopf->click();
        const double s = uhr.nsecsElapsed() / 1e9;
        const double cpu = threadSekunden() - cpu0;
        const double schritte = (f.strahl().Zeit - zeit0) / 0.001;
        repaintsProS = (paints.anzahl - paints0) / s;
        allokProSchritt = (allokationenBisher() - allok0) / schritte;
        return Tempo { schritte / s, schritte / cpu };
    };
    auto verzoegerung = [&] {
        QElapsedTimer uhr;
        const double cpu0 = threadSekunden();
        uhr.start();
        long n = 0;
        while (uhr.elapsed() < scheibeMs) {
            for (int i = 0; i < 100; ++i)
                Verzoegerung();
            n += 100;
        }
        return Tempo { n / (uhr.nsecsElapsed() / 1e9), n / (threadSekunden() - cpu0) };
    };
    double allokPumpe = 0;
    auto verzoegerungUndPumpe = [&] {
        // Ended by a timer in the pump, as the sweep's slice is: the pump then has the same
        // timer to look after.
        QElapsedTimer uhr;
        bool ende = false;
        QTimer::singleShot(scheibeMs, knopf, [&ende] { ende = true; });
        const long allok0 = allokationenBisher();
        const double cpu0 = threadSekunden();
        uhr.start();
        long n = 0;
        while (!ende) {
            Verzoegerung();
            f.pumpen();
            ++n;
        }
        allokPumpe = double(allokationenBisher() - allok0) / n;
        return Tempo { n / (uhr.nsecsElapsed() / 1e9), n / (threadSekunden() - cpu0) };
    };

    // Each round runs the four slices back to back; the ratios are taken within a round, so
    // that a change of the machine's pace between rounds cancels.
    Reihe manuell, sinus, delay, delayPumpe, repaintsManuell, repaintsSinus, allokManuell,
        allokSinus, allokNurPumpe;
    Reihe verh[2]
              [4]; // [wall, cpu][manual/delay, sine/delay, manual/(delay+pump), sine/(delay+pump)]
    for (int r = 0; r < runden; ++r) {
        const Tempo m = sweep(false);
        repaintsManuell.werte.push_back(repaintsProS);
        allokManuell.werte.push_back(allokProSchritt);
        const Tempo d = verzoegerung();
        const Tempo si = sweep(true);
        repaintsSinus.werte.push_back(repaintsProS);
        allokSinus.werte.push_back(allokProSchritt);
        const Tempo dp = verzoegerungUndPumpe();
        allokNurPumpe.werte.push_back(allokPumpe);
        manuell.werte.push_back(m.wand);
        sinus.werte.push_back(si.wand);
        delay.werte.push_back(d.wand);
        delayPumpe.werte.push_back(dp.wand);
        const Tempo *t[4][2] = { { &m, &d }, { &si, &d }, { &m, &dp }, { &si, &dp } };
        for (int k = 0; k < 4; ++k) {
            verh[0][k].werte.push_back(t[k][0]->wand / t[k][1]->wand);
            verh[1][k].werte.push_back(t[k][0]->cpu / t[k][1]->cpu);
        }
    }

    std::printf("\nSteps per second by the wall clock (median over %d rounds):\n", runden);
    zeile("sweep, manual, markers on, time base 10", manuell, "steps/s");
    zeile("sweep, sine, time base 1000", sinus, "steps/s");
    zeile("busy delay alone", delay, "steps/s");
    zeile("busy delay + one pump call", delayPumpe, "steps/s");
    std::printf("\nRatios, taken within each round: median (min - max)\n");
    std::printf("  %-32s %-24s %s\n", "", "wall clock", "this thread's CPU time");
    const char *namen[4] = { "sweep / delay, manual", "sweep / delay, sine",
        "sweep / (delay + pump), manual", "sweep / (delay + pump), sine" };
    for (int k = 0; k < 4; ++k)
        std::printf("  %-32s %.3f (%.3f - %.3f)    %.3f (%.3f - %.3f)\n", namen[k],
            verh[0][k].median(), verh[0][k].min(), verh[0][k].max(), verh[1][k].median(),
            verh[1][k].min(), verh[1][k].max());
    std::printf("\nScreen repaints per second during a sweep:\n");
    zeile("manual", repaintsManuell, "/s");
    zeile("sine, a wrap every 500 steps", repaintsSinus, "/s");
    // The frames of a longer sweep against the screen's refresh: how many a second, and how far
    // each interval lies from the refresh period.
    {
        f.element<QRadioButton>("optSinus")->click();
        zeitbasis->setzeWert(1000);
        paints.zeiten.clear();
        paints.zeiten.reserve(2000);
        // The native window's update requests: on Wayland each follows a frame callback.
        struct Anfragen : QObject
        {
            long anzahl = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                anzahl += e->type() == QEvent::UpdateRequest;
                return false;
            }
        } anfragen;
        f.windowHandle()->installEventFilter(&anfragen);
        QTimer::singleShot(3000, knopf, [knopf] { knopf->click(); });
        QElapsedTimer uhr;
        uhr.start();
        knopf->click();
        const double s = uhr.nsecsElapsed() / 1e9;
        const double hz = f.screen()->refreshRate();
        const double periodeMs = 1000.0 / hz;
        Reihe abweichung;
        for (std::size_t i = 1; i < paints.zeiten.size(); ++i) {
            const double ms
                = std::chrono::duration<double, std::milli>(paints.zeiten[i] - paints.zeiten[i - 1])
                      .count();
            abweichung.werte.push_back(std::abs(ms - periodeMs));
        }
        long nahe = 0;
        for (double a : abweichung.werte)
            nahe += a <= 1.0;
        std::printf(
            "\nFrames during a 3 s sweep (sine, time base 1000), the screen at %.2f Hz:\n", hz);
        std::printf("  %.1f frames per second (%zu frames), %.3f per refresh period\n",
            double(paints.zeiten.size()) / s, paints.zeiten.size(),
            double(paints.zeiten.size()) / s / hz);
        std::printf("  |interval - refresh period|: median %.3f ms, 95th percentile %.3f ms; "
                    "%.1f %% within 1 ms\n",
            abweichung.median(), abweichung.quantil(0.95),
            abweichung.werte.empty() ? 0.0
                                     : 100.0 * double(nahe) / double(abweichung.werte.size()));
        if (wayland)
            std::printf(
                "  the compositor's frame callbacks (the window's update requests): %.1f per "
                "second, %.3f frames each\n",
                double(anfragen.anzahl) / s,
                anfragen.anzahl ? double(paints.zeiten.size()) / double(anfragen.anzahl) : 0.0);
        f.windowHandle()->removeEventFilter(&anfragen);
        paints.zeiten = {};
    }

#ifdef OSZI_ZAEHLE_ALLOKATIONEN
    // With the window hidden no frame is painted: what is left is the step's own.
    f.hide();
    Reihe allokVersteckt;
    for (int r = 0; r < 5; ++r) {
        sweep(true);
        allokVersteckt.werte.push_back(allokProSchritt);
    }
    f.show();
    warte.restart();
    while (warte.elapsed() < 300)
        QCoreApplication::processEvents();
    std::printf("\nHeap allocations per step (malloc, calloc, realloc; medians):\n");
    std::printf("  sweep manual %.4f   sweep sine %.4f   (with the frames' repaints)\n",
        allokManuell.median(), allokSinus.median());
    std::printf("  sweep sine, window hidden (no frames) %.4f   delay + pump alone %.4f\n",
        allokVersteckt.median(), allokNurPumpe.median());
#endif

#ifdef OSZI_XTEST
    if (x11)
        eingabeWartezeiten(f);
#endif

    // After a sweep and a final repaint the window shows exactly the backing image (Wayland
    // gives no grab of the screen).
    if (!wayland) {
        f.element<QRadioButton>("optSaegezahn")->click();
        zeitbasis->setzeWert(700);
        QTimer::singleShot(400, knopf, [knopf] { knopf->click(); });
        knopf->click();
        QElapsedTimer uhr;
        uhr.start();
        while (uhr.elapsed() < 300)
            QCoreApplication::processEvents();
        QImage fenster
            = f.screen()->grabWindow(f.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const qreal dpr = fenster.devicePixelRatio();
        const QImage bild = schirm->puffer();
        const QPoint ecke
            = schirm->mapTo(&f, QPoint(Bildschirm::Einfassung, Bildschirm::Einfassung));
        long anders = 0, gruen = 0;
        for (int y = 0; y < Bildschirm::Flaeche; ++y)
            for (int x = 0; x < Bildschirm::Flaeche; ++x) {
                QRgb soll = bild.pixel(int(x * dpr), int(y * dpr)) & 0xffffff;
                if (x == 250 || y == 250)
                    soll = 0x808080; // the crosshair, an object over the drawing
                const QRgb ist = fenster.pixel(int((ecke.x() + x) * dpr), int((ecke.y() + y) * dpr))
                    & 0xffffff;
                anders += soll != ist;
                gruen += soll == 0x00ff00;
            }
        std::printf("\nWindow against backing image after a sweep: %ld of 250000 pixels differ "
                    "(%ld pixels of trace)\n",
            anders, gruen);
    }

    // Idle: the window open, the sweep stopped.
    {
        const double cpu0 = cpuSekunden();
        QElapsedTimer uhr;
        uhr.start();
        QTimer::singleShot(2000, &app, [] { QCoreApplication::exit(0); });
        app.exec();
        const double anteil = (cpuSekunden() - cpu0) / (uhr.nsecsElapsed() / 1e9);
        std::printf("CPU while open and stopped: %.2f %% of one core\n", anteil * 100);
    }

    // Start-up and memory against a minimal Qt window, alternating.
    Reihe start[3], speicher[3];
    const char *arten[3] = { "fenster", "minimal", "text" };
    for (int r = 0; r < std::max(9, runden); ++r)
        for (int k = 0; k < 3; ++k) {
            const Start m = kindMessen(argv[0], arten[k]);
            start[k].werte.push_back(m.ms);
            speicher[k].werte.push_back(m.kb);
        }
    std::printf("\nProcess start to first painted frame, and peak resident memory (medians over "
                "%zu starts):\n",
        start[0].werte.size());
    const char *fensterNamen[3] = { "Oszilloskop", "minimal window", "minimal window + one label" };
    for (int k = 0; k < 3; ++k)
        std::printf("  %-27s %7.1f ms (min %.1f, max %.1f)   %7.0f kB\n", fensterNamen[k],
            start[k].median(), start[k].min(), start[k].max(), speicher[k].median());
    std::printf("  ratios to the minimal window:       first frame %.3f, peak memory %.3f\n",
        start[0].median() / start[1].median(), speicher[0].median() / speicher[1].median());
    std::printf("  ratios to the window with a label:  first frame %.3f, peak memory %.3f\n",
        start[0].median() / start[2].median(), speicher[0].median() / speicher[2].median());
    return 0;
}
