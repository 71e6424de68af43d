// oszi_pruefstand: runs a command in an environment of its own, made of the pieces the tests
// and the benchmark use, and takes it down when the command has ended. Its exit status is the
// command's (128 + the signal's number if a signal ended it, which it then names on stderr).
//
//   oszi_pruefstand [xvfb[:WxHxD] | weston] [zugangsbus] [frist:SECONDS] -- COMMAND [ARGUMENTS...]
//
//   xvfb        its own Xvfb (DISPLAY) and runtime folder, its screen 1024x768x24 unless
//               given; no Wayland
//   weston      its own headless weston (WAYLAND_DISPLAY, QT_QPA_PLATFORM=wayland); no X
//   zugangsbus  a screen reader's accessibility stack of its own, Qt's bridge on, and a
//               listener that asks for every object, focus and window event, as Orca does,
//               so that the applications send them; it prints how many arrived at the end
//   frist:SECONDS  a deadline: should the command still run after SECONDS, every thread's
//               stack of it and of every process below it is printed (gdb) and the command is
//               ended; the exit status is then 124. The tests run under it with a deadline
//               below ctest's, so that one that hangs says where, and fails rather than time out
//
// The pieces are ended with SIGTERM first; SIGTERM or SIGINT to this tool go on to the command.
#include "weston.h"
#include "xserver.h"
#include "zugangsbus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/wait.h>

using namespace pruefstand;

namespace {

volatile pid_t s_befehl = -1;

void weitergeben(int signal)
{
    if (s_befehl > 0)
        kill(s_befehl, signal);
}

// Counts the events that reach the listener.
class Zaehler : public QObject
{
    Q_OBJECT

public:
    long anzahl = 0;

public slots:
    void empfangen(const QDBusMessage &) { ++anzahl; }
};

// Asks the registry for every object, focus and window event and counts what comes.
bool zuhoeren(const QString &adresse, Zaehler &z)
{
    QDBusConnection bus = QDBusConnection::connectToBus(adresse, QStringLiteral("hoerer"));
    if (!bus.isConnected())
        return false;
    for (const char *schnittstelle : { "org.a11y.atspi.Event.Object", "org.a11y.atspi.Event.Focus",
             "org.a11y.atspi.Event.Window" })
        bus.connect(QString(), QString(), QString::fromLatin1(schnittstelle), QString(), &z,
            SLOT(empfangen(QDBusMessage)));
    for (const char *ereignis : { "object:", "focus:", "window:" }) {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("RegisterEvent"));
        m << QString::fromLatin1(ereignis) << QStringList() << QString();
        if (bus.call(m, QDBus::Block, 20000).type() != QDBusMessage::ReplyMessage)
            return false;
    }
    return true;
}

int fehler(const char *deutsch, const char *englisch)
{
    std::fprintf(stderr, "oszi_pruefstand: %s / %s\n", deutsch, englisch);
    return 125;
}

} // namespace

int main(int argc, char **argv)
{
    bool xvfb = false, weston = false, zugangsbus = false;
    const char *monitor = "1024x768x24";
    int fristS = 0;
    int befehl = 1;
    for (; befehl < argc && qstrcmp(argv[befehl], "--") != 0; ++befehl) {
        if (qstrcmp(argv[befehl], "xvfb") == 0) {
            xvfb = true;
        } else if (qstrncmp(argv[befehl], "xvfb:", 5) == 0) {
            xvfb = true;
            monitor = argv[befehl] + 5;
        } else if (qstrcmp(argv[befehl], "weston") == 0)
            weston = true;
        else if (qstrcmp(argv[befehl], "zugangsbus") == 0)
            zugangsbus = true;
        else if (qstrncmp(argv[befehl], "frist:", 6) == 0) {
            if ((fristS = std::atoi(argv[befehl] + 6)) <= 0)
                return fehler("keine Frist", "no deadline");
        } else
            return fehler("unbekannter Teil", "unknown piece");
    }
    if (++befehl >= argc || (xvfb && weston)) {
        std::fprintf(stderr,
            "oszi_pruefstand [xvfb[:WxHxD] | weston] [zugangsbus] [frist:SECONDS] -- COMMAND "
            "[ARGUMENTS...]\n");
        return 125;
    }

    // The pieces first, each in the environment the ones before it made.
    std::unique_ptr<EigenerXServer> x;
    std::unique_ptr<EigenerWeston> w;
    std::unique_ptr<QTemporaryDir> ordner;
    const auto eigenerOrdner = [&] {
        ordner = std::make_unique<QTemporaryDir>();
        QFile::setPermissions(
            ordner->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(ordner->path()));
    };
    if (xvfb) {
        x = std::make_unique<EigenerXServer>(monitor);
        if (x->anzeige().isEmpty())
            return fehler("Xvfb startet nicht", "Xvfb does not start");
        eigenerOrdner();
        qputenv("DISPLAY", x->anzeige());
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("QT_QPA_PLATFORM");
    }
    if (weston) {
        w = std::make_unique<EigenerWeston>();
        if (!w->bereit())
            return fehler("weston startet nicht", "weston does not start");
        qputenv("XDG_RUNTIME_DIR", w->ordner());
        qputenv("WAYLAND_DISPLAY", w->socket());
        qputenv("QT_QPA_PLATFORM", "wayland");
        qunsetenv("DISPLAY");
    }
    // The launcher's socket goes to the runtime folder: a private one unless there is one.
    if (zugangsbus && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        eigenerOrdner();

    QCoreApplication::setSetuidAllowed(false);
    QCoreApplication app(argc, argv);
    std::unique_ptr<Zugangsbus> bus;
    Zaehler zaehler;
    if (zugangsbus) {
        bus = std::make_unique<Zugangsbus>();
        if (!bus->bereit())
            return fehler("kein Zugangsbus", qPrintable(bus->fehler()));
        if (!zuhoeren(bus->adresse(), zaehler))
            return fehler("die Registry antwortet nicht", "the registry does not answer");
        const QProcessEnvironment u = bus->umgebung();
        for (const QString &name : u.keys())
            qputenv(name.toLocal8Bit().constData(), u.value(name).toLocal8Bit());
    }

    QList<QByteArray> argumente;
    for (int i = befehl; i < argc; ++i)
        argumente.append(argv[i]);
    Prozess kind;
    // gdb, a child of this tool, may look into the command where Yama allows only a process's
    // ancestors to (kernel.yama.ptrace_scope 1).
    const pid_t starter = getpid();
    if (!kind.starten(argumente, [starter] { prctl(PR_SET_PTRACER, starter); }))
        return fehler("der Befehl startet nicht", "the command does not start");
    s_befehl = kind.pid();
    std::signal(SIGTERM, weitergeben);
    std::signal(SIGINT, weitergeben);
    int status = -1;
    QTimer warten;
    QObject::connect(&warten, &QTimer::timeout, &app, [&] {
        if ((status = kind.warten(0)) != -1) {
            s_befehl = -1; // reaped: its number may be another process's from now on
            app.quit();
        }
    });
    warten.start(20);
    bool abgelaufen = false;
    QTimer frist;
    frist.setSingleShot(true);
    QObject::connect(&frist, &QTimer::timeout, &app, [&] {
        std::fprintf(stderr,
            "oszi_pruefstand: nach %d s läuft der Befehl noch, seine Stapel / the command still "
            "runs after %d s, its stacks:\n",
            fristS, fristS);
        std::fflush(stderr);
        const QByteArray text = stapel(kind.pid()).toLocal8Bit();
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fprintf(stderr, "oszi_pruefstand: der Befehl wird beendet / ending the command\n");
        std::fflush(stderr);
        abgelaufen = true;
        status = kind.beenden();
        app.quit();
    });
    if (fristS > 0)
        frist.start(fristS * 1000);
    app.exec();
    s_befehl = -1;
    if (zugangsbus)
        std::printf("Ereignisse auf dem Zugangsbus / events on the accessibility bus: %ld\n",
            zaehler.anzahl);
    if (abgelaufen)
        return 124;
    if (WIFSIGNALED(status)) {
        // A command that a signal ends may have written nothing at all: say which it was.
        const int signal = WTERMSIG(status);
        std::fprintf(stderr,
            "oszi_pruefstand: der Befehl endete durch Signal %d / the command was ended by "
            "signal %d (%s)\n",
            signal, signal, sigabbrev_np(signal) ? sigabbrev_np(signal) : "?");
        return 128 + signal;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

#include "pruefstand.moc"
