// The benchmark's runner: the table of measurements, run in turn on the real front panel of
// this process (or in child processes), their figures printed and written to a results file.
//
//   oszi_bench [ROUNDS] [--nur NAME]... [--ergebnisse DIR | --ohne-ergebnisse] [QT OPTIONS]
//   oszi_bench --liste
//   oszi_bench --tabelle FILE...
//
// ROUNDS: the rounds of alternating slices (41; at least 3). --nur runs only the named
// measurements (a name may be given more than once, or as a comma list). The results file is
// DIR/<platform>-<build>[-zugangsbus].csv (DIR: the current folder by default), the run's
// machine, its Qt and compiler and every figure (ergebnisdatei.h). --tabelle writes the
// Markdown tables of docs/leistung.md from such files (scripts/benchtabelle puts them there, and
// their headline rows in the README).
//
// On the platform Qt opens, chosen as for any Qt program (by the environment, or by Qt's options
// such as -platform and -display), or on Qt's offscreen platform where the environment names no
// display; it says which, and its child processes and its own connections open the same. X11
// and Wayland have measurements of their own. Exits non-zero when a measurement found a fault,
// a figure that cannot be true among them.
#include "anwendung.h"
#include "ergebnisdatei.h"
#include "form1.h"
#include "messung.h"
#include "schrittprofil.h"
#include "zugang.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <QTest>

#include <cstring>
#include <ctime>
#include <thread>

#if QT_CONFIG(xcb) && __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h> // last, so that its macros (None, Bool, Status) miss the headers above
#define OSZI_XLIB
#endif

namespace bench {

double prozessCpuSekunden()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QProcessEnvironment Kontext::kindUmgebung() const
{
    QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
    u.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    if (x11)
        u.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(anzeige));
    return u;
}

namespace {

// The name of the X display Qt opened (with a screen number), or nothing where Qt's X11
// platform has no Xlib display.
QByteArray x11Anzeige()
{
#ifdef OSZI_XLIB
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->display())
        return DisplayString(x11->display()); // Xlib's macro, without libX11
#endif
    return {};
}

// The measurements in the order a run takes them.
const Messung Messungen[] = {
    { "tempo",
        "the sweep's pace against the busy delay; in the benchmark's build the parts of a "
        "step inside the running sweep",
        true, tempo },
    { "versteckt", "heap allocations per step with the window hidden", true, versteckt },
    { "zeitgeber", "what a pending timer costs a pump", true, zeitgeber },
    { "eingabe", "the input's wait in a running sweep, real input through X11 (XTest)", true,
        eingabe },
    { "leerlauf", "CPU while the window is open and the sweep stopped", true, leerlauf },
    { "lage", "the headline ratio at three code layouts (child processes)", false, lage },
    { "takte", "the frames of a sweep as the display sees them (child process)", false, takte },
    { "start", "start-up and peak memory against a standalone label window (child processes)",
        false, start },
};

QString prozessor()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &z : f.readAll().split('\n'))
            if (z.startsWith("model name"))
                return QString::fromUtf8(z.mid(z.indexOf(':') + 1)).trimmed();
    return QSysInfo::currentCpuArchitecture();
}

QString uebersetzer()
{
#if defined(__clang__)
    return QStringLiteral("Clang " __clang_version__).trimmed();
#elif defined(__GNUC__)
    return QStringLiteral("GCC " __VERSION__);
#elif defined(_MSC_VER)
    return QStringLiteral("MSVC %1").arg(_MSC_VER);
#else
    return QStringLiteral("unknown");
#endif
}

bool zugangsbus()
{
    return qEnvironmentVariable("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") == QLatin1String("1");
}

// The run and its machine, and every figure, to DIR.
bool ergebnisseSchreiben(const QString &ordner, const Kontext &k, const QString &plattform)
{
    Ergebnisdatei d;
    d.angaben = { plattform, oszi::Schrittmessung, zugangsbus(), prozessor(),
        QString::number(std::thread::hardware_concurrency()), QSysInfo::prettyProductName(),
        QString::fromLatin1(qVersion()), uebersetzer(), QString::number(k.durchgaenge),
        QDateTime::currentDateTimeUtc().toString(Qt::ISODate) };
    d.werte = k.werte;
    const QString pfad = schreiben(ordner, d);
    if (!pfad.isEmpty())
        std::printf("\nresults: %s\n", qPrintable(pfad));
    return !pfad.isEmpty();
}

// The performance page's tables from results files, on stdout; a file that cannot be read as the
// benchmark writes it fails, a figure that cannot be true is left out and said on stderr.
int tabelle(int argc, char **argv)
{
    std::vector<Ergebnisdatei> dateien;
    for (int i = 2; i < argc; ++i) {
        Ergebnisdatei d;
        QString fehler;
        if (!lesen(QString::fromLocal8Bit(argv[i]), d, fehler)) {
            std::fprintf(stderr, "oszi_bench: %s: %s\n", argv[i], qPrintable(fehler));
            return 1;
        }
        dateien.push_back(d);
    }
    if (dateien.empty())
        return 1;
    QStringList messungen, ausgelassen;
    for (const Messung &m : Messungen)
        messungen << QString::fromUtf8(m.name);
    std::printf("%s", tabellen(dateien, messungen, ausgelassen).toUtf8().constData());
    for (const QString &a : std::as_const(ausgelassen))
        std::fprintf(stderr, "oszi_bench: left out, a fault of the run: %s\n", qPrintable(a));
    return 0;
}

} // namespace

} // namespace bench

int main(int argc, char **argv)
{
    using namespace bench;
    if (argc >= 2 && std::strcmp(argv[1], "--kind-strahllauf") == 0)
        return kindStrahllauf(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--tabelle") == 0) {
        QCoreApplication app(argc, argv);
        return tabelle(argc, argv);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--liste") == 0) {
        for (const Messung &m : Messungen)
            std::printf("%-10s %s\n", m.name, m.was);
        return 0;
    }

    // Where no display is given, Qt's offscreen platform; otherwise the one Qt chooses.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    oszi::anwendungVorbereiten();
    QApplication app(argc, argv); // takes Qt's own options (-platform, -display) out of argv
    oszi::zugangEinrichten();

    Kontext k;
    k.selbst = argv[0];
    QStringList nur;
    QString ergebnisse = QStringLiteral(".");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--nur") == 0 && i + 1 < argc) {
            nur += QString::fromLocal8Bit(argv[++i]).split(',', Qt::SkipEmptyParts);
        } else if (std::strcmp(argv[i], "--ergebnisse") == 0 && i + 1 < argc) {
            ergebnisse = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--ohne-ergebnisse") == 0) {
            ergebnisse.clear();
        } else if (argv[i][0] >= '0' && argv[i][0] <= '9') {
            k.durchgaenge = std::max(3, std::atoi(argv[i]));
        } else {
            std::fprintf(
                stderr, "oszi_bench: %s? (oszi_bench --liste names the measurements)\n", argv[i]);
            return 2;
        }
    }
    for (const QString &n : std::as_const(nur))
        if (std::none_of(std::begin(Messungen), std::end(Messungen),
                [&](const Messung &m) { return n == QLatin1String(m.name); })) {
            std::fprintf(stderr, "oszi_bench: no measurement %s (see --liste)\n", qPrintable(n));
            return 2;
        }
    const QString plattform = QGuiApplication::platformName();
    k.x11 = plattform == QLatin1String("xcb");
    k.wayland = plattform.startsWith(QLatin1String("wayland"));
    if (k.x11)
        k.anzeige = x11Anzeige();
    std::printf("Oszilloskop benchmark on %s (Qt platform \"%s\"), %d rounds\n",
        k.x11           ? "X11"
            : k.wayland ? "Wayland"
                        : "neither X11 nor Wayland",
        qPrintable(plattform), k.durchgaenge);
    if (k.x11 && k.anzeige.isEmpty()) {
        std::printf("the X display Qt opened has no name here (no Xlib display): the "
                    "measurements' own connections and children would not find it\n");
        ++k.fehler;
    }

    auto gewaehlt = [&](const Messung &m) {
        return nur.isEmpty() || nur.contains(QString::fromUtf8(m.name));
    };
    {
        oszi::Form1 f;
        f.starten();
        if (!QTest::qWaitForWindowExposed(&f, 10000)) {
            std::printf("the window was not exposed\n");
            return 1;
        }
        k.fenster = &f;
        for (const Messung &m : Messungen)
            if (m.mitFenster && gewaehlt(m)) {
                k.messung = m.name;
                m.messen(k);
            }
        k.fenster = nullptr;
    }
    for (const Messung &m : Messungen)
        if (!m.mitFenster && gewaehlt(m)) {
            k.messung = m.name;
            m.messen(k);
        }
    if (!ergebnisse.isEmpty() && !ergebnisseSchreiben(ergebnisse, k, plattform)) {
        std::printf("the results file could not be written in %s\n", qPrintable(ergebnisse));
        ++k.fehler;
    }
    if (k.fehler)
        std::printf("\n%d fault(s) found (see above)\n", k.fehler);
    return k.fehler ? 1 : 0;
}
