// Where the program opens: wherever a plain Qt window opens, and on the same platform, in every
// environment a desktop, a console or a compositor starts programs in, whatever stdin and
// stderr are. What Qt and the libraries write meanwhile reaches stderr as the plain window's
// does, byte for byte and in order; where the plain window cannot open, the program adds one
// line, German and English, in place of Qt's words that it gives up, and exits with status 1,
// never by a signal. A library or a signal that ends the start ends the program as it ends the
// plain window, with everything written before. The reference is a plain window built with the same
// Qt (oszi_schlicht), which prints the platform it opened on. The program itself is watched from
// outside: its window on the X server, its toplevel in its own Wayland log, or Qt's offscreen
// platform loaded while it waits for events. The test has its own X servers and compositor.
#include "prozess.h"
#include "weston.h"
#include "xserver.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// What a start gave: the platform a window opened on, or else how the process ended.
struct Ergebnis
{
    QString plattform; // "xcb", "wayland", "offscreen"; empty if none opened
    bool normalBeendet = true;
    int status = 0;
    QString fehler; // stderr
    QString ausgabe; // stdout

    QString zusammenfassung() const
    {
        if (!plattform.isEmpty())
            return plattform;
        return QString::fromLatin1(normalBeendet ? "exit %1" : "signal %1").arg(status);
    }
};

// Qt's words that it could open no platform: what the program's line stands in place of.
const QString QtGibtAuf = QStringLiteral(
    "This application failed to start because no Qt platform plugin could be initialized");

// An X display's socket that closes the first connection once the client has sent its whole
// setup request (so that the client, which then only reads, sees the end and no broken pipe),
// and never answers a later one: that is taken into the queue and never accepted.
class StummeAnzeige
{
public:
    explicit StummeAnzeige(const QString &anzeige)
        : m_pfad(QStringLiteral("/tmp/.X11-unix/X") + anzeige.mid(1))
    {
        sockaddr_un a {};
        a.sun_family = AF_UNIX;
        const QByteArray pfad = QFile::encodeName(m_pfad);
        std::memcpy(a.sun_path, pfad.constData(), size_t(pfad.size()));
        m_s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_s < 0 || bind(m_s, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0
            || listen(m_s, 8) != 0)
            return;
        m_faden = std::thread([this] {
            m_erste = accept(m_s, nullptr, nullptr);
            if (m_erste < 0)
                return;
            // The setup request: 12 bytes, then the authorisation's name and data, each
            // padded to 4 bytes.
            unsigned char kopf[12];
            if (lesen(kopf, sizeof kopf)) {
                const bool msb = kopf[0] == 'B';
                auto laenge = [&](int i) {
                    const unsigned n
                        = msb ? kopf[i] << 8 | kopf[i + 1] : kopf[i + 1] << 8 | kopf[i];
                    return (n + 3) / 4 * 4;
                };
                std::vector<unsigned char> rest(laenge(6) + laenge(8));
                lesen(rest.data(), rest.size());
            }
            close(m_erste.exchange(-1));
        });
    }
    ~StummeAnzeige()
    {
        if (m_s >= 0) {
            shutdown(m_s, SHUT_RDWR); // ends a wait in accept()
            if (const int e = m_erste; e >= 0)
                shutdown(e, SHUT_RDWR); // and one in reading
            if (m_faden.joinable())
                m_faden.join();
            close(m_s);
        }
        QFile::remove(m_pfad);
    }
    StummeAnzeige(const StummeAnzeige &) = delete;
    StummeAnzeige &operator=(const StummeAnzeige &) = delete;

private:
    bool lesen(unsigned char *ziel, size_t n)
    {
        for (size_t gelesen = 0; gelesen < n;) {
            const ssize_t r = read(m_erste, ziel + gelesen, n - gelesen);
            if (r <= 0)
                return false;
            gelesen += size_t(r);
        }
        return true;
    }

    QString m_pfad;
    int m_s = -1;
    std::atomic<int> m_erste { -1 };
    std::thread m_faden;
};

// The fd number a compositor hands its connection over on, as WAYLAND_SOCKET.
constexpr int UebergabeFd = 10;

// How often the program is looked at while it starts, each look waiting at most 100 ms for it
// to end: a minute in all.
constexpr int Blicke = 600;

QByteArray lesen(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether the process whose /proc folder is `proc` waits for events: its main thread in ppoll
// or poll, by the numbers this machine gives them (32-bit machines have a ppoll with 64-bit
// times besides, arm64 and riscv64 no poll). Under user-mode emulation (qemu-user) the kernel
// shows the host's call, by the host's numbers; the kernel function it waits in is the same
// there.
bool wartet(const QString &proc)
{
    static constexpr long Aufrufe[] = {
        SYS_ppoll,
#ifdef SYS_poll
        SYS_poll,
#endif
#ifdef SYS_ppoll_time64
        SYS_ppoll_time64,
#endif
    };
    const QByteArray aufruf = lesen(proc + QStringLiteral("syscall"));
    bool zahl = false;
    const long nummer = aufruf.left(aufruf.indexOf(' ')).toLong(&zahl);
    for (const long a : Aufrufe)
        if (zahl && nummer == a)
            return true;
    return lesen(proc + QStringLiteral("wchan")) == "do_sys_poll";
}

} // namespace

class TstAnzeigen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<pruefstand::EigenerXServer> x;
    std::unique_ptr<pruefstand::EigenerWeston> w;
    QTemporaryDir leer; // a runtime folder with no compositor in it
    QString alt; // a display with no server: no socket and no lock file
    QString stumm; // a display for a StummeAnzeige

    // The compositor's socket, connected, as a compositor passes it to a program it starts;
    // -1 when none is asked for.
    int anWestonVerbunden() const
    {
        const QByteArray pfad = w->ordner() + '/' + w->socket();
        sockaddr_un a {};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, pfad.constData(), size_t(pfad.size()));
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s >= 0 && ::connect(s, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
            close(s);
            return -1;
        }
        return s;
    }

    QString ersetzt(QString s, const QString &xAnzeige) const
    {
        s.replace(QLatin1String("{X}"), xAnzeige);
        s.replace(QLatin1String("{ALT}"), alt);
        s.replace(QLatin1String("{W}"), QString::fromLatin1(w->socket()));
        s.replace(QLatin1String("{WORDNER}"), QString::fromLatin1(w->ordner()));
        s.replace(QLatin1String("{WPFAD}"), QString::fromLatin1(w->ordner() + '/' + w->socket()));
        s.replace(QLatin1String("{UEBERGABE}"), QString::number(UebergabeFd));
        s.replace(QLatin1String("{STUMM}"), stumm);
        s.replace(QLatin1String("{STOERER}"), QStringLiteral(OSZI_STOERER));
        return s;
    }

    // The test's environment without anything that chooses a display, with the runtime folder
    // empty, and then `setzen` ("NAME=value").
    QProcessEnvironment umgebung(const QStringList &setzen, const QString &xAnzeige) const
    {
        QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
        for (const char *v :
            { "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "QT_FATAL_WARNINGS", "XAUTHORITY" })
            u.remove(QString::fromLatin1(v));
        u.insert("XDG_RUNTIME_DIR", leer.path());
        // In the sanitizer build: no leak check at the children's exit, where Qt's platform
        // plugins, unloaded, leave allocations whose stacks name no library (see tst_wayland);
        // this test is about where they open.
        // Nor the sanitizers' own reports of a crash or an abort, and the library preloaded
        // into a start comes before their runtime: it is the start's end that is compared.
        if (u.contains("ASAN_OPTIONS"))
            u.insert("ASAN_OPTIONS",
                u.value("ASAN_OPTIONS")
                    + ":detect_leaks=0:handle_segv=0:handle_abort=0:verify_asan_link_order=0");
        // Both log their Wayland requests, which tell where the program opened.
        u.insert("WAYLAND_DEBUG", "client");
        for (const QString &s : setzen) {
            const qsizetype gleich = s.indexOf(QLatin1Char('='));
            u.insert(s.left(gleich), ersetzt(s.mid(gleich + 1), xAnzeige));
        }
        return u;
    }

    // Starts `programm` in umgebung(setzen); with `uebergabe`, the compositor's connection is
    // handed over to it. Its stdin and stderr as `kanal` says: "zu", closed; "voll", stderr a
    // file that takes no more; otherwise pipes to the test.
    void starten(QProcess &p, const QString &programm, const QStringList &setzen,
        const QStringList &argumente, bool uebergabe, const QString &xAnzeige, const QString &kanal)
    {
        const int verbunden = uebergabe ? anWestonVerbunden() : -1;
        const pid_t test = getpid();
        const bool zu = kanal == "zu", voll = kanal == "voll";
        p.setChildProcessModifier([test, verbunden, zu, voll] {
            pruefstand::anDenStarterBinden(test);
            if (verbunden >= 0)
                dup2(verbunden, UebergabeFd); // the copy is inherited
            if (zu) {
                close(STDIN_FILENO);
                close(STDERR_FILENO);
            }
            if (voll) {
                const int f = open("/dev/full", O_WRONLY | O_CLOEXEC);
                dup2(f, STDERR_FILENO);
            }
        });
        p.setProcessEnvironment(umgebung(setzen, xAnzeige));
        QStringList a;
        for (const QString &s : argumente)
            a << ersetzt(s, xAnzeige);
        p.start(programm, a);
        if (verbunden >= 0)
            close(verbunden);
    }

    // What differs between two processes and two programs in what Qt writes: addresses, and
    // the folder of the program itself, where Qt looks for plugins too. Under qemu's user-mode
    // emulation the emulator adds a line of its own where a process dies of a signal; the
    // process wrote nothing of it.
    static QString vergleichbar(QString text, const QString &programm)
    {
        static const QRegularExpression adresse(QStringLiteral("0x[0-9a-f]+"));
        static const QRegularExpression emulator(
            QStringLiteral("^qemu: uncaught target signal [^\n]*\n"),
            QRegularExpression::MultilineOption);
        text.remove(emulator);
        text.replace(adresse, QStringLiteral("0x…"));
        text.replace(QFileInfo(programm).absolutePath(), QStringLiteral("{ORDNER}"));
        return text;
    }

    Ergebnis beendet(QProcess &p, const QByteArray &fehler)
    {
        Ergebnis e;
        e.normalBeendet = p.exitStatus() == QProcess::NormalExit;
        e.status = p.exitCode();
        e.fehler = vergleichbar(QString::fromUtf8(fehler + p.readAllStandardError()), p.program());
        e.ausgabe = QString::fromUtf8(p.readAllStandardOutput());
        return e;
    }

    Ergebnis schlicht(const QStringList &setzen, const QStringList &argumente, bool uebergabe,
        const QString &xAnzeige, const QString &kanal = {})
    {
        QProcess p;
        starten(p, QStringLiteral(OSZI_SCHLICHT), setzen, argumente, uebergabe, xAnzeige, kanal);
        if (!p.waitForFinished(60000))
            pruefstand::beenden(p);
        Ergebnis e = beendet(p, {});
        if (e.normalBeendet && e.status == 0)
            e.plattform = e.ausgabe.trimmed();
        return e;
    }

    // The program, until its window is open somewhere or it has ended; an open one is then
    // ended by the test.
    Ergebnis oszilloskop(const QStringList &setzen, const QStringList &argumente, bool uebergabe,
        const QString &xAnzeige, const QString &kanal = {})
    {
        QProcess p;
        starten(p, QStringLiteral(OSZILLOSKOP), setzen, argumente, uebergabe, xAnzeige, kanal);
        QByteArray fehler;
        Ergebnis e;
        for (int blick = 0; blick < Blicke && e.plattform.isEmpty(); ++blick) {
            if (p.waitForFinished(100))
                return beendet(p, fehler);
            fehler += p.readAllStandardError();
            // Looked at only once it waits for events: the first client of a server started
            // with -terminate must not be the test's.
            const QString proc = QStringLiteral("/proc/%1/").arg(p.processId());
            if (!wartet(proc))
                continue;
            if (fehler.contains("xdg_toplevel") && fehler.contains(".set_title("))
                e.plattform = QStringLiteral("wayland");
            else if (!xAnzeige.isEmpty() && xFenster(xAnzeige, p.processId()))
                e.plattform = QStringLiteral("xcb");
            else if (lesen(proc + QStringLiteral("maps")).contains("/libqoffscreen.so"))
                e.plattform = QStringLiteral("offscreen");
        }
        pruefstand::beenden(p);
        e.fehler = vergleichbar(QString::fromUtf8(fehler + p.readAllStandardError()), p.program());
        return e;
    }

    // Whether the X server at `anzeige` has a window of the process `pid`.
    static bool xFenster(const QString &anzeige, qint64 pid)
    {
        QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
        u.insert("DISPLAY", anzeige);
        const pruefstand::Ergebnis e = pruefstand::ausfuehren(
            QStringLiteral("xdotool"), { "search", "--pid", QString::number(pid) }, 10000, u);
        return e.rc == 0 && !e.aus.trimmed().isEmpty();
    }

    // A start where the program opens nothing: what Qt and the libraries wrote is the plain
    // window's, and the one line stands in place of Qt's words from `ersetzt` on (none: a
    // platform's own words of why it gave up stay above the line). `zeilen`: the line, or the
    // lines each true where a server's end races the program's question.
    static void eineZeile(
        const Ergebnis &s, const Ergebnis &o, const QStringList &zeilen, const QString &ersetzt)
    {
        QVERIFY2(o.plattform.isEmpty(), qPrintable(o.plattform));
        QVERIFY2(o.normalBeendet, qPrintable(o.fehler));
        QCOMPARE(o.status, 1);
        QVERIFY(o.ausgabe.isEmpty());
        const qsizetype ende = ersetzt.isEmpty() ? s.fehler.size() : s.fehler.indexOf(ersetzt);
        QVERIFY2(ende >= 0, qPrintable("the plain window did not write: " + ersetzt));
        for (const QString &zeile : zeilen)
            if (o.fehler == s.fehler.left(ende) + "oszilloskop: " + zeile + '\n')
                return;
        QCOMPARE(o.fehler, s.fehler.left(ende) + "oszilloskop: " + zeilen.value(0) + '\n');
    }

    // A start that a library or a signal ends inside Qt's opening: the program ends as the
    // plain window does, after writing the same.
    static void wieSchlicht(const Ergebnis &s, const Ergebnis &o)
    {
        QVERIFY2(!s.fehler.isEmpty(), "the plain window wrote nothing");
        QCOMPARE(o.fehler, s.fehler);
        QCOMPARE(o.normalBeendet, s.normalBeendet);
        QCOMPARE(o.status, s.status);
        QCOMPARE(o.plattform, QString());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(leer.isValid());
        x = std::make_unique<pruefstand::EigenerXServer>();
        QVERIFY2(!x->anzeige().isEmpty(), "Xvfb did not start");
        w = std::make_unique<pruefstand::EigenerWeston>();
        QVERIFY2(w->bereit(), w->protokoll().constData());
        // Two displays with no server: no socket and no lock file.
        auto frei = [](int n) {
            while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
                || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                ++n;
            return n;
        };
        const int n = frei(4711);
        alt = QStringLiteral(":%1").arg(n);
        stumm = QStringLiteral(":%1").arg(frei(n + 1));
    }

    // Each environment on the test's X server and compositor: the plain window's platform,
    // and the program's the same; or both open nothing, and the program writes what the plain
    // window writes with the line in place of Qt's words that it gives up (whole, German and
    // English); or a library or a signal ends both alike.
    void wieEinSchlichtesFenster_data()
    {
        QTest::addColumn<QStringList>("setzen");
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<bool>("uebergabe");
        QTest::addColumn<QString>("kanal");
        QTest::addColumn<QString>("plattform");
        QTest::addColumn<QString>("zeile");
        QTest::addColumn<QString>("ersetztAb");
        auto fall = [](const char *name, QStringList setzen, QString plattform,
                        QStringList argumente = {}, QString zeile = {}, bool uebergabe = false,
                        QString kanal = {}, QString ersetztAb = QtGibtAuf) {
            QTest::newRow(name) << setzen << argumente << uebergabe << kanal << plattform << zeile
                                << ersetztAb;
        };
        auto kanal = [](const char *name, QStringList setzen, const char *kanal) {
            QTest::newRow(name) << setzen << QStringList() << false << QString::fromLatin1(kanal)
                                << QStringLiteral("xcb") << QString() << QString();
        };
        fall("DISPLAY", { "DISPLAY={X}" }, "xcb");
        fall("DISPLAY, x11-Sitzung", { "DISPLAY={X}", "XDG_SESSION_TYPE=x11" }, "xcb");
        fall("DISPLAY, Wayland-Sitzung", { "DISPLAY={X}", "XDG_SESSION_TYPE=wayland" }, "xcb");
        fall("WAYLAND_DISPLAY", { "WAYLAND_DISPLAY={W}", "XDG_RUNTIME_DIR={WORDNER}" }, "wayland");
        fall("WAYLAND_DISPLAY als Pfad, tty-Sitzung",
            { "WAYLAND_DISPLAY={WPFAD}", "XDG_SESSION_TYPE=tty" }, "wayland");
        fall("WAYLAND_DISPLAY, x11-Sitzung",
            { "WAYLAND_DISPLAY={W}", "XDG_RUNTIME_DIR={WORDNER}", "XDG_SESSION_TYPE=x11" },
            "wayland");
        fall("WAYLAND_DISPLAY, Wayland-Sitzung",
            { "WAYLAND_DISPLAY={W}", "XDG_RUNTIME_DIR={WORDNER}", "XDG_SESSION_TYPE=wayland" },
            "wayland");
        fall("WAYLAND_DISPLAY, GNOME auf Wayland",
            { "WAYLAND_DISPLAY={W}", "XDG_RUNTIME_DIR={WORDNER}", "XDG_SESSION_TYPE=wayland",
                "XDG_CURRENT_DESKTOP=GNOME", "XDG_SESSION_DESKTOP=gnome" },
            "wayland");
        fall("beide", { "DISPLAY={X}", "WAYLAND_DISPLAY={W}", "XDG_RUNTIME_DIR={WORDNER}" },
            "wayland");
        fall("altes DISPLAY und WAYLAND_DISPLAY",
            { "DISPLAY={ALT}", "WAYLAND_DISPLAY={W}", "XDG_RUNTIME_DIR={WORDNER}" }, "wayland");
        fall("altes DISPLAY und WAYLAND_DISPLAY, GNOME auf Wayland",
            { "DISPLAY={ALT}", "WAYLAND_DISPLAY={W}", "XDG_RUNTIME_DIR={WORDNER}",
                "XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=GNOME" },
            "wayland");
        fall("DISPLAY und altes WAYLAND_DISPLAY, Wayland-Sitzung",
            { "DISPLAY={X}", "WAYLAND_DISPLAY=nichtda", "XDG_SESSION_TYPE=wayland" }, "xcb");
        fall("vom Compositor gestartet (WAYLAND_SOCKET)",
            { "WAYLAND_SOCKET={UEBERGABE}", "WAYLAND_DISPLAY=nichtda" }, "wayland", {}, {}, true);
        fall("-platform offscreen", { "DISPLAY={ALT}" }, "offscreen", { "-platform", "offscreen" });
        fall("-platform wayland",
            { "DISPLAY={X}", "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY={W}",
                "XDG_RUNTIME_DIR={WORDNER}" },
            "wayland", { "-platform", "wayland" });
        fall("-display", { "DISPLAY={ALT}" }, "xcb", { "-display", "{X}" });

        // stdin and stderr closed, or stderr full, while Qt warns as it opens.
        const QStringList warnend[] = {
            { "DISPLAY={X}", "WAYLAND_DISPLAY=nichtda" },
            { "DISPLAY={X}", "XDG_RUNTIME_DIR=" },
            { "DISPLAY={X}", "QT_DEBUG_PLUGINS=1" },
            { "DISPLAY={X}", "QT_STYLE_OVERRIDE=bogus" },
        };
        kanal("stderr zu, altes WAYLAND_DISPLAY", warnend[0], "zu");
        kanal("stderr zu, kein XDG_RUNTIME_DIR", warnend[1], "zu");
        kanal("stderr zu, QT_DEBUG_PLUGINS", warnend[2], "zu");
        kanal("stderr zu, unbekannter Stil", warnend[3], "zu");
        kanal("stderr voll, altes WAYLAND_DISPLAY", warnend[0], "voll");
        kanal("stderr voll, QT_DEBUG_PLUGINS", warnend[2], "voll");

        fall("nichts", {}, "", {},
            "keine Anzeige geöffnet – xcb: DISPLAY ist nicht gesetzt / no display opened – xcb: "
            "DISPLAY is not set");
        fall("altes DISPLAY", { "DISPLAY={ALT}" }, "", {},
            "keine Anzeige geöffnet – xcb: kein X-Server unter DISPLAY={ALT} / no display opened "
            "– xcb: no X server at DISPLAY={ALT}");
        fall("altes DISPLAY und altes WAYLAND_DISPLAY, Wayland-Sitzung",
            { "DISPLAY={ALT}", "WAYLAND_DISPLAY=nichtda", "XDG_SESSION_TYPE=wayland" }, "", {},
            "keine Anzeige geöffnet – wayland: kein Wayland-Compositor unter "
            "WAYLAND_DISPLAY=nichtda; xcb: kein X-Server unter DISPLAY={ALT} / no display opened "
            "– wayland: no Wayland compositor at WAYLAND_DISPLAY=nichtda; xcb: no X server at "
            "DISPLAY={ALT}");
        fall("-display ohne Server", { "DISPLAY={X}" }, "", { "-display", "{ALT}" },
            "keine Anzeige geöffnet – xcb: kein X-Server unter -display {ALT} / no display "
            "opened – xcb: no X server at -display {ALT}");
        fall("Anzeige, die nicht antwortet", { "DISPLAY={STUMM}" }, "", {},
            "keine Anzeige geöffnet – xcb: der X-Server unter DISPLAY={STUMM} antwortet nicht / "
            "no display opened – xcb: the X server at DISPLAY={STUMM} does not answer");
        fall("unbekannte Plattform", { "DISPLAY={X}", "QT_QPA_PLATFORM=bogus" }, "", {},
            "keine Anzeige geöffnet – bogus: kein Plattformmodul „bogus“ / no display opened – "
            "bogus: no platform plugin \"bogus\"");
        fall("Plattform mit Anführungszeichen", { "DISPLAY={X}" }, "", { "-platform", "xcb\"x" },
            "keine Anzeige geöffnet – xcb\"x: kein Plattformmodul „xcb\"x“ / no display opened – "
            "xcb\"x: no platform plugin \"xcb\"x\"");
        fall("Plattform groß geschrieben", { "DISPLAY={X}", "QT_QPA_PLATFORM=Wayland" }, "", {},
            "keine Anzeige geöffnet – wayland: kein Wayland-Compositor unter wayland-0 / no "
            "display opened – wayland: no Wayland compositor at wayland-0");
        fall("Plattformmodule gezeigt, keine Anzeige", { "QT_DEBUG_PLUGINS=1" }, "", {},
            "keine Anzeige geöffnet – xcb: DISPLAY ist nicht gesetzt / no display opened – xcb: "
            "DISPLAY is not set");
        fall("Regeln zeigen qt.qpa, keine Anzeige", { "QT_LOGGING_RULES=qt.qpa.*=true" }, "", {},
            "keine Anzeige geöffnet – xcb: DISPLAY ist nicht gesetzt / no display opened – xcb: "
            "DISPLAY is not set");
        fall("linuxfb ohne Gerät", { "QT_QPA_PLATFORM=linuxfb:fb=/dev/oszi-nirgends" }, "", {},
            "„linuxfb“ hat keinen Bildschirm / \"linuxfb\" has no screen", false, {},
            QStringLiteral("Cannot create window"));
        for (const char *plattform : { "eglfs", "minimalegl" }) {
            const QString p = QString::fromLatin1(plattform);
            fall(qPrintable(p + " ohne Gerät"), { "QT_QPA_PLATFORM=" + p }, "", {},
                "keine Anzeige geöffnet – " + p + ": „" + p
                    + "“ ließ sich nicht öffnen, aus dem Grund darüber / no display opened – " + p
                    + ": \"" + p + "\" could not be opened, for the reason above",
                false, {}, QString());
        }

        // Ended inside Qt's opening of the X display: warnings made fatal, a library that
        // aborts, crashes or exits, a signal.
        fall("Warnungen tödlich", { "QT_FATAL_WARNINGS=1" }, "");
        for (const char *art : { "abort", "absturz", "exit", "SIGTERM", "SIGINT", "SIGHUP" })
            fall(qPrintable(QStringLiteral("Bibliothek endet: %1").arg(art)),
                { "DISPLAY={X}", "LD_PRELOAD={STOERER}", QStringLiteral("OSZI_STOERER=") + art },
                "");
    }
    void wieEinSchlichtesFenster()
    {
        QFETCH(QStringList, setzen);
        QFETCH(QStringList, argumente);
        QFETCH(bool, uebergabe);
        QFETCH(QString, kanal);
        QFETCH(QString, plattform);
        QFETCH(QString, zeile);
        QFETCH(QString, ersetztAb);
        const QString anzeige = QString::fromLatin1(x->anzeige());
        const bool stumme = setzen.join(' ').contains(QLatin1String("{STUMM}"));
        Ergebnis s, o;
        {
            std::unique_ptr<StummeAnzeige> f(stumme ? new StummeAnzeige(stumm) : nullptr);
            s = schlicht(setzen, argumente, uebergabe, anzeige, kanal);
        }
        {
            std::unique_ptr<StummeAnzeige> f(stumme ? new StummeAnzeige(stumm) : nullptr);
            o = oszilloskop(setzen, argumente, uebergabe, anzeige, kanal);
        }
        qInfo("plain window: %s, program: %s %s", qPrintable(s.zusammenfassung()),
            qPrintable(o.zusammenfassung()), qPrintable(o.plattform.isEmpty() ? o.fehler : ""));
        QVERIFY2(s.plattform == plattform, qPrintable(s.zusammenfassung() + ": " + s.fehler));
        if (!plattform.isEmpty())
            QVERIFY2(o.plattform == plattform, qPrintable(o.zusammenfassung() + ": " + o.fehler));
        else if (zeile.isEmpty())
            wieSchlicht(s, o);
        else
            eineZeile(s, o, { ersetzt(zeile, anzeige) }, ersetztAb);
    }

    // X servers of their own, one for each start: a server that ends with its last client, with
    // its screen 0 or 1 asked for, one whose screen 1 is asked for, one that refuses the
    // client's key, one of 8 bits. The program opens where the plain window opens, but refuses
    // the 8-bit display, which it cannot draw on; where neither opens it writes what the plain
    // window writes, with its line in place of Qt's words that it gives up.
    void eigeneXServer_data()
    {
        QTest::addColumn<QString>("monitor");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("schlicht");
        QTest::addColumn<QString>("oszilloskop");
        QTest::addColumn<QStringList>("zeilen");
        QTest::addColumn<QString>("ersetztAb");
        auto fall = [](const char *name, QString monitor, QString art, QString schlicht,
                        QString oszilloskop, QStringList zeilen = {}, QString ersetztAb = {}) {
            QTest::newRow(name) << monitor << art << schlicht << oszilloskop << zeilen << ersetztAb;
        };
        fall("-terminate", "1024x768x24", "terminate", "xcb", "xcb");
        // Qt's connection was the server's last client: once it has gone, so has the server,
        // unless the program's question comes before the server has ended.
        fall("-terminate, kein Bildschirm 1", "1024x768x24", "terminate1", "", "",
            { "keine Anzeige geöffnet – xcb: der X-Server unter DISPLAY={X}.1 ist nicht mehr "
              "da, aus unbekanntem Grund / no display opened – xcb: the X server at "
              "DISPLAY={X}.1 is gone, for a reason not known",
                "keine Anzeige geöffnet – xcb: der X-Server unter DISPLAY={X}.1 hat keinen "
                "Bildschirm 1 / no display opened – xcb: the X server at DISPLAY={X}.1 has no "
                "screen 1" },
            QtGibtAuf);
        fall("kein Bildschirm 1", "1024x768x24", "monitor1", "", "",
            { "keine Anzeige geöffnet – xcb: der X-Server unter DISPLAY={X}.1 hat keinen "
              "Bildschirm 1 / no display opened – xcb: the X server at DISPLAY={X}.1 has no "
              "screen 1" },
            QtGibtAuf);
        fall("falscher Schlüssel", "1024x768x24", "schluessel", "", "",
            { "keine Anzeige geöffnet – xcb: der X-Server unter DISPLAY={X} verweigert den "
              "Zugang (Invalid MIT-MAGIC-COOKIE-1 key) / no display opened – xcb: the X server "
              "at DISPLAY={X} refused access (Invalid MIT-MAGIC-COOKIE-1 key)" },
            QtGibtAuf);
        fall("8 Bit", "1024x768x8", "", "xcb", "",
            { "die X-Anzeige {X} hat 8 Bit Farbtiefe, das Fenster braucht mindestens 15 / the X "
              "display {X} has a colour depth of 8 bits, the window needs at least 15" });
    }
    void eigeneXServer()
    {
        QFETCH(QString, monitor);
        QFETCH(QString, art);
        QFETCH(QString, schlicht);
        QFETCH(QString, oszilloskop);
        QFETCH(QStringList, zeilen);
        QFETCH(QString, ersetztAb);
        QTemporaryDir schluessel;
        QVERIFY(schluessel.isValid());
        const QString server = schluessel.filePath("server"),
                      falsch = schluessel.filePath("falsch");
        QList<QByteArray> weitere { "-noreset" };
        if (art.startsWith("terminate"))
            weitere = { "-terminate" };
        if (art == "schluessel") {
            const pruefstand::Ergebnis e = pruefstand::ausfuehren(QStringLiteral("xauth"),
                { "-q", "-f", server, "add", ":0", ".", "00112233445566778899aabbccddeeff" },
                10000);
            QVERIFY2(e.rc == 0, qPrintable(e.aus));
            weitere = { "-noreset", "-auth", server.toLocal8Bit() };
        }
        Ergebnis ergebnisse[2];
        for (int wer = 0; wer < 2; ++wer) {
            pruefstand::EigenerXServer eigener(monitor.toLatin1().constData(), weitere);
            QVERIFY2(!eigener.anzeige().isEmpty(), "Xvfb did not start");
            const QString anzeige = QString::fromLatin1(eigener.anzeige());
            QStringList setzen { "DISPLAY=" + anzeige };
            if (art == "monitor1" || art == "terminate1")
                setzen = { "DISPLAY=" + anzeige + ".1" };
            if (art == "schluessel") {
                // A key for this display, but not the server's.
                const pruefstand::Ergebnis e = pruefstand::ausfuehren(QStringLiteral("xauth"),
                    { "-q", "-f", falsch, "add", anzeige, ".", "ffeeddccbbaa99887766554433221100" },
                    10000);
                QVERIFY2(e.rc == 0, qPrintable(e.aus));
                setzen << "XAUTHORITY=" + falsch;
            }
            ergebnisse[wer] = wer == 0 ? this->schlicht(setzen, {}, false, anzeige)
                                       : this->oszilloskop(setzen, {}, false, anzeige);
            // Each start has a server of its own, whose number may differ.
            const QRegularExpression nummer(QRegularExpression::escape(anzeige) + "(?![0-9])");
            ergebnisse[wer].fehler.replace(nummer, QStringLiteral("{X}"));
        }
        qInfo("plain window: %s, program: %s %s", qPrintable(ergebnisse[0].zusammenfassung()),
            qPrintable(ergebnisse[1].zusammenfassung()),
            qPrintable(ergebnisse[1].plattform.isEmpty() ? ergebnisse[1].fehler : ""));
        QCOMPARE(ergebnisse[0].plattform, schlicht);
        if (!oszilloskop.isEmpty()) {
            QCOMPARE(ergebnisse[1].plattform, oszilloskop);
            return;
        }
        eineZeile(ergebnisse[0], ergebnisse[1], zeilen, ersetztAb);
    }

    // A server that resets whenever its last client leaves (Xvfb's default, and xvfb-run's),
    // new for each start: the program's is its first and only connection, so every start
    // opens.
    void zuruecksetzenderServer()
    {
        for (int start = 0; start < 30; ++start) {
            pruefstand::EigenerXServer eigener("1024x768x24", {});
            QVERIFY2(!eigener.anzeige().isEmpty(), "Xvfb did not start");
            const QString anzeige = QString::fromLatin1(eigener.anzeige());
            const Ergebnis e = oszilloskop({ "DISPLAY=" + anzeige }, {}, false, anzeige);
            const QString meldung = QStringLiteral("start %1: ").arg(start);
            QVERIFY2(e.plattform == "xcb", qPrintable(meldung + e.zusammenfassung() + e.fehler));
        }
    }
};

QTEST_GUILESS_MAIN(TstAnzeigen)
#include "tst_anzeigen.moc"
