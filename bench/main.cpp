// The benchmark's runner: the table of measurements, run in turn on the real front panel of
// this process (or in child processes), their figures printed and written to a results file.
//
//   oszi_bench [ROUNDS] [--nur NAME]... [--ergebnisse DIR | --ohne-ergebnisse]
//   oszi_bench --liste
//   oszi_bench --tabelle FILE...
//
// ROUNDS: the rounds of alternating slices (41; at least 3). --nur runs only the named
// measurements (a name may be given more than once, or as a comma list). The results file is
// DIR/<platform>-<build>[-zugangsbus].csv (DIR: the current folder by default): one line a
// figure, "measurement,figure,value,unit", and first the run's machine, its Qt and compiler.
// --tabelle writes the Markdown tables of the README's performance section from such files.
//
// On X11 when DISPLAY is set, on Wayland when QT_QPA_PLATFORM=wayland and WAYLAND_DISPLAY are
// set, otherwise on Qt's offscreen platform; it says which. Exits non-zero when a measurement
// found a fault.
#include "anwendung.h"
#include "form1.h"
#include "messung.h"
#include "schrittprofil.h"
#include "zugang.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTest>
#include <QTextStream>

#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace bench {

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

namespace {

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

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

// A field of the results file: quoted where it holds a separator or a quote.
QString feld(QString s)
{
    if (s.contains(',') || s.contains('"') || s.contains('\n'))
        return '"' + s.replace('"', QLatin1String("\"\"")) + '"';
    return s;
}

QStringList felderLesen(const QString &zeile)
{
    QStringList felder;
    QString f;
    bool zitiert = false;
    for (qsizetype i = 0; i < zeile.size(); ++i) {
        const QChar c = zeile[i];
        if (zitiert && c == '"' && i + 1 < zeile.size() && zeile[i + 1] == '"') {
            f += '"';
            ++i;
        } else if (c == '"') {
            zitiert = !zitiert;
        } else if (c == ',' && !zitiert) {
            felder << f;
            f.clear();
        } else {
            f += c;
        }
    }
    felder << f;
    return felder;
}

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
    const QString bau
        = oszi::Schrittmessung ? QStringLiteral("messbau") : QStringLiteral("auslieferung");
    const QString name
        = plattform + '-' + bau + (zugangsbus() ? QStringLiteral("-zugangsbus") : QString());
    QDir().mkpath(ordner);
    QFile datei(ordner + '/' + name + ".csv");
    if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream aus(&datei);
    aus << "messung,groesse,wert,einheit\n";
    const std::pair<const char *, QString> lauf[] = {
        { "plattform", plattform },
        { "bau",
            oszi::Schrittmessung ? QStringLiteral("the benchmark's build")
                                 : QStringLiteral("as shipped") },
        { "zugangsbus", zugangsbus() ? QStringLiteral("yes") : QStringLiteral("no") },
        { "prozessor", prozessor() },
        { "kerne", QString::number(std::thread::hardware_concurrency()) },
        { "system", QSysInfo::prettyProductName() },
        { "qt", QString::fromLatin1(qVersion()) },
        { "uebersetzer", uebersetzer() },
        { "durchgaenge", QString::number(k.durchgaenge) },
        { "datum", QDateTime::currentDateTimeUtc().toString(Qt::ISODate) },
    };
    for (const auto &[groesse, wert] : lauf)
        aus << "lauf," << feld(text(groesse)) << ',' << feld(wert) << ",\n";
    for (const Wert &w : k.werte)
        aus << feld(w.messung) << ',' << feld(w.groesse) << ',' << QString::number(w.wert, 'g', 6)
            << ',' << feld(w.einheit) << '\n';
    std::printf("\nresults: %s\n", qPrintable(datei.fileName()));
    return true;
}

// A figure as the README shows it: whole numbers from 1000 on, with thousands separated; three
// significant digits below.
QString zahl(double w)
{
    if (std::abs(w) >= 1000) {
        QString t = QString::number(std::llround(w));
        for (qsizetype i = t.size() - 3; i > (t.startsWith('-') ? 1 : 0); i -= 3)
            t.insert(i, QLatin1Char(','));
        return t;
    }
    if (w == 0)
        return QStringLiteral("0");
    const int stellen = std::max(0, 2 - int(std::floor(std::log10(std::abs(w)))));
    return QString::number(w, 'f', stellen);
}

// The README's tables from results files: one table a platform, a column a run (the
// benchmark's build, as shipped, as shipped with the accessibility bus), a row a figure.
int tabelle(int argc, char **argv)
{
    struct Ergebnisdatei
    {
        std::map<QString, QString> angaben;
        QStringList reihenfolge; // "messung\tgroesse", as written
        std::map<QString, QString> werte; // "messung\tgroesse" -> "value unit"
    };
    std::vector<Ergebnisdatei> dateien;
    for (int i = 2; i < argc; ++i) {
        QFile f(QString::fromLocal8Bit(argv[i]));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "oszi_bench: %s cannot be read\n", argv[i]);
            return 1;
        }
        Ergebnisdatei d;
        QTextStream ein(&f);
        ein.readLine(); // the header
        while (!ein.atEnd()) {
            const QStringList z = felderLesen(ein.readLine());
            if (z.size() != 4)
                continue;
            if (z[0] == QLatin1String("lauf"))
                d.angaben[z[1]] = z[2];
            else {
                d.reihenfolge << z[0] + '\t' + z[1];
                const QString w = zahl(z[2].toDouble());
                d.werte[z[0] + '\t' + z[1]] = z[3].isEmpty() ? w : w + ' ' + z[3];
            }
        }
        dateien.push_back(d);
    }
    if (dateien.empty())
        return 1;
    const Ergebnisdatei &erste = dateien.front();
    std::printf("Figures of one run (`./scripts/bench %s`, %s) on %s, %s cores, %s, Qt %s, %s:\n",
        qPrintable(erste.angaben.at(QStringLiteral("durchgaenge"))),
        qPrintable(erste.angaben.at(QStringLiteral("datum")).left(10)),
        qPrintable(erste.angaben.at(QStringLiteral("prozessor"))),
        qPrintable(erste.angaben.at(QStringLiteral("kerne"))),
        qPrintable(erste.angaben.at(QStringLiteral("system"))),
        qPrintable(erste.angaben.at(QStringLiteral("qt"))),
        qPrintable(erste.angaben.at(QStringLiteral("uebersetzer"))));
    const char *plattformen[][2] = { { "xcb", "X11 (Xvfb)" },
        { "wayland", "Wayland (weston, headless)" }, { "offscreen", "Qt's offscreen platform" } };
    for (const auto &[plattform, titel] : plattformen) {
        std::vector<const Ergebnisdatei *> spalten;
        // The benchmark's build first, then the program as shipped, alone and with the bus.
        for (const char *bau : { "the benchmark's build", "as shipped" })
            for (const char *bus : { "no", "yes" })
                for (const Ergebnisdatei &d : dateien)
                    if (d.angaben.at(QStringLiteral("plattform")) == QLatin1String(plattform)
                        && d.angaben.at(QStringLiteral("bau")) == QLatin1String(bau)
                        && d.angaben.at(QStringLiteral("zugangsbus")) == QLatin1String(bus))
                        spalten.push_back(&d);
        if (spalten.empty())
            continue;
        std::printf("\n%s:\n\n| measurement | figure |", titel);
        for (const Ergebnisdatei *d : spalten)
            std::printf(" %s%s |", qPrintable(d->angaben.at(QStringLiteral("bau"))),
                d->angaben.at(QStringLiteral("zugangsbus")) == QLatin1String("yes")
                    ? ", accessibility bus"
                    : "");
        std::printf("\n|---|---|");
        for (size_t i = 0; i < spalten.size(); ++i)
            std::printf("---|");
        std::printf("\n");
        // The rows in the order of the table of measurements, each measurement's figures in
        // the order the runs wrote them.
        for (const Messung &m : Messungen) {
            QStringList zeilen;
            for (const Ergebnisdatei *d : spalten)
                for (const QString &schluessel : d->reihenfolge)
                    if (schluessel.section('\t', 0, 0) == QLatin1String(m.name)
                        && !zeilen.contains(schluessel))
                        zeilen << schluessel;
            for (const QString &z : zeilen) {
                QString groesse = z.section('\t', 1);
                groesse.replace('|', QLatin1String("\\|"));
                std::printf("| %s | %s |", m.name, qPrintable(groesse));
                for (const Ergebnisdatei *d : spalten) {
                    const auto w = d->werte.find(z);
                    std::printf(" %s |", w == d->werte.end() ? "" : qPrintable(w->second));
                }
                std::printf("\n");
            }
        }
    }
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
    k.wayland = qgetenv("QT_QPA_PLATFORM").startsWith("wayland")
        && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    k.x11 = !k.wayland && !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!k.x11 && !k.wayland)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    oszi::anwendungVorbereiten();
    QApplication app(argc, argv);
    oszi::zugangEinrichten();
    const QString plattform = QGuiApplication::platformName();
    std::printf("Oszilloskop benchmark on %s (Qt platform \"%s\"), %d rounds\n",
        k.x11           ? "X11"
            : k.wayland ? "Wayland"
                        : "the offscreen platform",
        qPrintable(plattform), k.durchgaenge);

    auto gewaehlt = [&](const Messung &m) { return nur.isEmpty() || nur.contains(text(m.name)); };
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
        std::printf("\n%d measurement(s) found a fault (see above)\n", k.fehler);
    return k.fehler ? 1 : 0;
}
