// Where the program opens: wherever a plain Qt window opens, and on the same platform, in every
// environment a desktop, a console or a compositor starts programs in; where the plain window
// cannot open, the program says why in one line, German and English, and exits with status 1,
// never by a signal. The reference is a plain window built with the same Qt (oszi_schlicht),
// which prints the platform it opened on. The program itself is watched from outside: its
// window on the X server, its toplevel in its own Wayland log, or Qt's offscreen platform
// loaded while it waits for events. The test has its own X servers and compositor.
#include "prozess.h"
#include "weston.h"
#include "xserver.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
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
        return normalBeendet ? QStringLiteral("exit %1").arg(status) : QStringLiteral("signal");
    }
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
        if (u.contains("ASAN_OPTIONS"))
            u.insert("ASAN_OPTIONS", u.value("ASAN_OPTIONS") + ":detect_leaks=0");
        for (const QString &s : setzen) {
            const qsizetype gleich = s.indexOf(QLatin1Char('='));
            u.insert(s.left(gleich), ersetzt(s.mid(gleich + 1), xAnzeige));
        }
        return u;
    }

    // Starts `programm`; with `uebergabe`, the compositor's connection is handed over to it.
    void starten(QProcess &p, const QString &programm, const QStringList &argumente,
        const QProcessEnvironment &u, bool uebergabe, const QString &xAnzeige)
    {
        const int verbunden = uebergabe ? anWestonVerbunden() : -1;
        const pid_t test = getpid();
        p.setChildProcessModifier([test, verbunden] {
            pruefstand::anDenStarterBinden(test);
            if (verbunden >= 0)
                dup2(verbunden, UebergabeFd); // the copy is inherited
        });
        p.setProcessEnvironment(u);
        QStringList a;
        for (const QString &s : argumente)
            a << ersetzt(s, xAnzeige);
        p.start(programm, a);
        if (verbunden >= 0)
            close(verbunden);
    }

    Ergebnis beendet(QProcess &p, const QByteArray &fehler)
    {
        Ergebnis e;
        e.normalBeendet = p.exitStatus() == QProcess::NormalExit;
        e.status = p.exitCode();
        e.fehler = QString::fromUtf8(fehler + p.readAllStandardError());
        e.ausgabe = QString::fromUtf8(p.readAllStandardOutput());
        return e;
    }

    Ergebnis schlicht(const QStringList &setzen, const QStringList &argumente, bool uebergabe,
        const QString &xAnzeige)
    {
        QProcess p;
        starten(p, QStringLiteral(OSZI_SCHLICHT), argumente, umgebung(setzen, xAnzeige), uebergabe,
            xAnzeige);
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
        const QString &xAnzeige)
    {
        QProcessEnvironment u = umgebung(setzen, xAnzeige);
        u.insert("WAYLAND_DEBUG", "client");
        QProcess p;
        starten(p, QStringLiteral(OSZILLOSKOP), argumente, u, uebergabe, xAnzeige);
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
        e.fehler = QString::fromUtf8(fehler + p.readAllStandardError());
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

    // The one line of a program that opened nothing.
    static void eineZeile(const Ergebnis &e, const QStringList &worte)
    {
        QVERIFY2(e.plattform.isEmpty(), qPrintable(e.plattform));
        QVERIFY2(e.normalBeendet, qPrintable(e.fehler));
        QCOMPARE(e.status, 1);
        QCOMPARE(e.fehler.count(QLatin1Char('\n')), 1);
        QVERIFY2(e.fehler.startsWith(QLatin1String("oszilloskop: ")), qPrintable(e.fehler));
        QVERIFY2(e.fehler.contains(QLatin1String(" / ")), qPrintable(e.fehler));
        for (const QString &wort : worte)
            QVERIFY2(e.fehler.contains(wort), qPrintable(e.fehler));
        QVERIFY2(!e.fehler.contains(QLatin1String("Reinstalling")), qPrintable(e.fehler));
        QVERIFY(e.ausgabe.isEmpty());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(leer.isValid());
        x = std::make_unique<pruefstand::EigenerXServer>();
        QVERIFY2(!x->anzeige().isEmpty(), "Xvfb did not start");
        w = std::make_unique<pruefstand::EigenerWeston>();
        QVERIFY2(w->bereit(), w->protokoll().constData());
        int n = 4711;
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            ++n;
        alt = QStringLiteral(":%1").arg(n);
    }

    // Each environment on the test's X server and compositor: the plain window's platform,
    // and the program's the same, or both open nothing and the program says why, in the words
    // given.
    void wieEinSchlichtesFenster_data()
    {
        QTest::addColumn<QStringList>("setzen");
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<bool>("uebergabe");
        QTest::addColumn<QString>("plattform");
        QTest::addColumn<QStringList>("worte");
        const QStringList kein;
        auto zeile
            = [](const char *name, QStringList setzen, QString plattform,
                  QStringList argumente = {}, QStringList worte = {}, bool uebergabe = false) {
                  QTest::newRow(name) << setzen << argumente << uebergabe << plattform << worte;
              };
        zeile("DISPLAY", { "DISPLAY={X}" }, "xcb");
        zeile("DISPLAY, x11-Sitzung", { "DISPLAY={X}", "XDG_SESSION_TYPE=x11" }, "xcb");
        zeile("DISPLAY, Wayland-Sitzung", { "DISPLAY={X}", "XDG_SESSION_TYPE=wayland" }, "xcb");
        zeile("WAYLAND_DISPLAY", { "WAYLAND_DISPLAY={W}", "XDG_RUNTIME_DIR={WORDNER}" }, "wayland");
        zeile("WAYLAND_DISPLAY als Pfad, tty-Sitzung",
            { "WAYLAND_DISPLAY={WPFAD}", "XDG_SESSION_TYPE=tty" }, "wayland");
        zeile("WAYLAND_DISPLAY, x11-Sitzung",
            { "WAYLAND_DISPLAY={W}", "XDG_RUNTIME_DIR={WORDNER}", "XDG_SESSION_TYPE=x11" },
            "wayland");
        zeile("WAYLAND_DISPLAY, Wayland-Sitzung",
            { "WAYLAND_DISPLAY={W}", "XDG_RUNTIME_DIR={WORDNER}", "XDG_SESSION_TYPE=wayland" },
            "wayland");
        zeile("WAYLAND_DISPLAY, GNOME auf Wayland",
            { "WAYLAND_DISPLAY={W}", "XDG_RUNTIME_DIR={WORDNER}", "XDG_SESSION_TYPE=wayland",
                "XDG_CURRENT_DESKTOP=GNOME", "XDG_SESSION_DESKTOP=gnome" },
            "wayland");
        zeile("beide", { "DISPLAY={X}", "WAYLAND_DISPLAY={W}", "XDG_RUNTIME_DIR={WORDNER}" },
            "wayland");
        zeile("altes DISPLAY und WAYLAND_DISPLAY",
            { "DISPLAY={ALT}", "WAYLAND_DISPLAY={W}", "XDG_RUNTIME_DIR={WORDNER}" }, "wayland");
        zeile("altes DISPLAY und WAYLAND_DISPLAY, GNOME auf Wayland",
            { "DISPLAY={ALT}", "WAYLAND_DISPLAY={W}", "XDG_RUNTIME_DIR={WORDNER}",
                "XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=GNOME" },
            "wayland");
        zeile("DISPLAY und altes WAYLAND_DISPLAY, Wayland-Sitzung",
            { "DISPLAY={X}", "WAYLAND_DISPLAY=nichtda", "XDG_SESSION_TYPE=wayland" }, "xcb");
        zeile("vom Compositor gestartet (WAYLAND_SOCKET)",
            { "WAYLAND_SOCKET={UEBERGABE}", "WAYLAND_DISPLAY=nichtda" }, "wayland", {}, {}, true);
        zeile(
            "-platform offscreen", { "DISPLAY={ALT}" }, "offscreen", { "-platform", "offscreen" });
        zeile("-platform wayland",
            { "DISPLAY={X}", "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY={W}",
                "XDG_RUNTIME_DIR={WORDNER}" },
            "wayland", { "-platform", "wayland" });
        zeile("-display", { "DISPLAY={ALT}" }, "xcb", { "-display", "{X}" });

        zeile(
            "nichts", {}, "", {}, { "xcb: DISPLAY ist nicht gesetzt", "xcb: DISPLAY is not set" });
        zeile("altes DISPLAY", { "DISPLAY={ALT}" }, "", {},
            { "kein X-Server unter DISPLAY=:", "no X server at DISPLAY=:" });
        zeile("altes DISPLAY und altes WAYLAND_DISPLAY, Wayland-Sitzung",
            { "DISPLAY={ALT}", "WAYLAND_DISPLAY=nichtda", "XDG_SESSION_TYPE=wayland" }, "", {},
            { "wayland: kein Wayland-Compositor unter WAYLAND_DISPLAY=nichtda; xcb: kein X-Server",
                "wayland: no Wayland compositor at WAYLAND_DISPLAY=nichtda; xcb: no X server" });
        zeile("-display ohne Server", { "DISPLAY={X}" }, "", { "-display", "{ALT}" },
            { "kein X-Server unter -display :", "no X server at -display :" });
        zeile("unbekannte Plattform", { "DISPLAY={X}", "QT_QPA_PLATFORM=bogus" }, "", {},
            { "kein Plattformmodul „bogus“", "no platform plugin \"bogus\"" });
        zeile("Plattform groß geschrieben", { "DISPLAY={X}", "QT_QPA_PLATFORM=Wayland" }, "", {},
            { "keine Anzeige geöffnet", "no display opened" });
        zeile("linuxfb ohne Gerät", { "QT_QPA_PLATFORM=linuxfb:fb=/dev/oszi-nirgends" }, "", {},
            { "„linuxfb“ hat keinen Bildschirm", "\"linuxfb\" has no screen" });
        zeile("eglfs ohne Gerät", { "QT_QPA_PLATFORM=eglfs" }, "", {},
            { "eglfs: „eglfs“ ließ sich nicht öffnen", "eglfs: \"eglfs\" could not be opened" });
    }
    void wieEinSchlichtesFenster()
    {
        QFETCH(QStringList, setzen);
        QFETCH(QStringList, argumente);
        QFETCH(bool, uebergabe);
        QFETCH(QString, plattform);
        QFETCH(QStringList, worte);
        const QString anzeige = QString::fromLatin1(x->anzeige());
        const Ergebnis s = schlicht(setzen, argumente, uebergabe, anzeige);
        const Ergebnis o = oszilloskop(setzen, argumente, uebergabe, anzeige);
        qInfo("plain window: %s, program: %s %s", qPrintable(s.zusammenfassung()),
            qPrintable(o.zusammenfassung()), qPrintable(o.plattform.isEmpty() ? o.fehler : ""));
        QVERIFY2(s.plattform == plattform, qPrintable(s.zusammenfassung() + ": " + s.fehler));
        if (plattform.isEmpty())
            eineZeile(o, worte);
        else
            QVERIFY2(o.plattform == plattform, qPrintable(o.zusammenfassung() + ": " + o.fehler));
    }

    // X servers of their own, one for each start: a server that ends with its last client,
    // one whose screen 1 is asked for, one that refuses the client's key, one of 8 bits. The
    // program opens where the plain window opens, but refuses the 8-bit display, which it
    // cannot draw on.
    void eigeneXServer_data()
    {
        QTest::addColumn<QString>("monitor");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("schlicht");
        QTest::addColumn<QString>("oszilloskop");
        QTest::addColumn<QStringList>("worte");
        QTest::newRow("-terminate") << "1024x768x24"
                                    << "terminate"
                                    << "xcb"
                                    << "xcb" << QStringList();
        QTest::newRow("kein Bildschirm 1")
            << "1024x768x24"
            << "monitor1"
            << ""
            << "" << QStringList { "hat keinen Bildschirm 1", "has no screen 1" };
        QTest::newRow("falscher Schlüssel")
            << "1024x768x24"
            << "schluessel"
            << ""
            << "" << QStringList { "verweigert den Zugang (", "refused access (" };
        QTest::newRow("8 Bit") << "1024x768x8"
                               << ""
                               << "xcb"
                               << ""
                               << QStringList {
                                      "hat 8 Bit Farbtiefe, das Fenster braucht "
                                      "mindestens 15",
                                      "has a colour depth of 8 bits, the window needs at least 15"
                                  };
    }
    void eigeneXServer()
    {
        QFETCH(QString, monitor);
        QFETCH(QString, art);
        QFETCH(QString, schlicht);
        QFETCH(QString, oszilloskop);
        QFETCH(QStringList, worte);
        QTemporaryDir schluessel;
        QVERIFY(schluessel.isValid());
        const QString server = schluessel.filePath("server"),
                      falsch = schluessel.filePath("falsch");
        QList<QByteArray> weitere { "-noreset" };
        if (art == "terminate")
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
            QString anzeige = QString::fromLatin1(eigener.anzeige());
            QStringList setzen { "DISPLAY=" + anzeige };
            if (art == "monitor1")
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
        }
        qInfo("plain window: %s, program: %s %s", qPrintable(ergebnisse[0].zusammenfassung()),
            qPrintable(ergebnisse[1].zusammenfassung()),
            qPrintable(ergebnisse[1].plattform.isEmpty() ? ergebnisse[1].fehler : ""));
        QCOMPARE(ergebnisse[0].plattform, schlicht);
        if (oszilloskop.isEmpty())
            eineZeile(ergebnisse[1], worte);
        else
            QCOMPARE(ergebnisse[1].plattform, oszilloskop);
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
