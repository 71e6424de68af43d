// The sweep's pace against its own busy delay, measured in the real window.
//
// One process measures, in alternating short slices over several rounds (so the machine's
// drift cancels), the steps per second of the running sweep in two settings, of the busy
// delay alone and of the delay plus one pump call, and the screen's repaints per second
// during a sweep; then it checks that the window shows exactly the backing image, measures
// idle CPU, and compares start-up time and peak memory with a minimal Qt window of the same
// size, each started as a child process of this program.
//
// On X11 when DISPLAY is set, otherwise on Qt's offscreen platform; it says which.
#include "bildschirm.h"
#include "form1.h"
#include "regler.h"
#include "verzoegerung.h"

#include <QApplication>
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
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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
        }
        return false;
    }
    QObject *schirm = nullptr;
    bool neuerFrame = false;
};

// Child mode: show a window, report once its first frame has been painted, and exit.
int kind(const QString &art, int argc, char **argv)
{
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

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--kind") == 0)
        return kind(QString::fromLatin1(argv[2]), argc, argv);

    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!x11)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runden = argc > 1 ? std::max(3, std::atoi(argv[1])) : 41;
    const int scheibeMs = 60;
    std::printf("Oszilloskop benchmark on %s (Qt platform \"%s\"), %d rounds of %d ms slices\n",
        x11 ? "X11" : "the offscreen platform", qPrintable(QGuiApplication::platformName()), runden,
        scheibeMs);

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

    // After a sweep and a final repaint the window shows exactly the backing image.
    {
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
        const QImage bild = schirm->bild();
        const QPoint ecke = schirm->mapTo(&f, QPoint(Bildschirm::Rand, Bildschirm::Rand));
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
