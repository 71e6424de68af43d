// The benchmark's runner: the real front panel in this process, each measurement in turn.
//
//   oszi_bench [ROUNDS] [--nur tempo]
//
// On X11 when DISPLAY is set, on Wayland when QT_QPA_PLATFORM=wayland and WAYLAND_DISPLAY are
// set, otherwise on Qt's offscreen platform; it says which. Exits non-zero when a measurement
// found a fault (an input handled before it was sent, a child that did not report).
#include "anwendung.h"
#include "form1.h"
#include "messen.h"
#include "zugang.h"

#include <QApplication>
#include <QTest>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace messen {

std::int64_t jetztNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double prozessCpuSekunden()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long spitzenSpeicherKb(long pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string zeile;
    while (std::getline(status, zeile))
        if (zeile.rfind("VmHWM:", 0) == 0)
            return std::stol(zeile.substr(6));
    return -1;
}

} // namespace messen

int main(int argc, char **argv)
{
    using namespace messen;
    if (argc >= 2 && std::strcmp(argv[1], "--kind-sweep") == 0)
        return kindSweep(argc, argv);

    Lauf l;
    l.selbst = argv[0];
    bool nurTempo = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--nur") == 0 && i + 1 < argc
            && std::strcmp(argv[i + 1], "tempo") == 0) {
            nurTempo = true;
            ++i;
        } else {
            l.runden = std::max(3, std::atoi(argv[i]));
        }
    }
    l.wayland = qgetenv("QT_QPA_PLATFORM").startsWith("wayland")
        && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    l.x11 = !l.wayland && !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!l.x11 && !l.wayland)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    oszi::anwendungVorbereiten();
    QApplication app(argc, argv);
    oszi::zugangEinrichten();
    std::printf("Oszilloskop benchmark on %s (Qt platform \"%s\"), %d rounds\n",
        l.x11           ? "X11"
            : l.wayland ? "Wayland"
                        : "the offscreen platform",
        qPrintable(QGuiApplication::platformName()), l.runden);

    {
        oszi::Form1 f;
        f.starten();
        if (!QTest::qWaitForWindowExposed(&f, 10000)) {
            std::printf("the window was not exposed\n");
            return 1;
        }
        tempo(f, l);
        if (!nurTempo) {
            eingabe(f, l);
            pixel(f, l);
            leerlauf(l);
        }
    }
    if (!nurTempo) {
        lageVergleichen(l);
        takte(l);
        start(l);
    }
    if (l.fehler)
        std::printf("\n%d measurement(s) found a fault (see above)\n", l.fehler);
    return l.fehler ? 1 : 0;
}
