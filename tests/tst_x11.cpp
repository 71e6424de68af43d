// The real program in a real X server: the window manager's view of the window, its
// pixels, real mouse input through XTest, and a close the way a window manager sends it.
// Starts its own Xvfb and stops it again.
#include "bild.h"
#include "form1_layout.h"
#include "xserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// How long a close may take to end the program: on a desktop it takes a few milliseconds
// (the sweep ends at its next step); the bound leaves room for a loaded two-core machine
// under the sanitizers, where the program's start-up alone can take a second.
constexpr qint64 EndeSpaetestensMs = 5000;

// A pixel of a screenshot, or none (0xffffffff) while there is no picture yet.
QRgb farbeOderNichts(const QImage &b, QPoint p)
{
    return b.valid(p) ? farbe(b, p.x(), p.y()) : 0xffffffff;
}

int gruenImSchirm(const QImage &b)
{
    if (b.size() != QSize(oszi::Form1Fenster.breite, oszi::Form1Fenster.hoehe))
        return 0;
    return gruenePixel(b, QRect(oszi::SchirmImFenster, QSize(500, 500)));
}

// Screen point (x, y) in the window.
QPoint imFenster(int x, int y)
{
    return oszi::SchirmImFenster + QPoint(x, y);
}

} // namespace

class TstX11 : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<pruefstand::EigenerXServer> xserver;
    QString anzeige;
    QTemporaryDir xdgOrdner; // XDG_RUNTIME_DIR
    QProcess programm;
    QString fenster;
    bool warnungErwartet = false; // the program is to end on a warning: not made fatal

    QProcessEnvironment umgebung() const
    {
        QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
        u.insert("DISPLAY", anzeige);
        u.remove("QT_QPA_PLATFORM");
        u.remove("WAYLAND_DISPLAY");
        u.insert("XDG_RUNTIME_DIR", xdgOrdner.path());
        if (warnungErwartet) {
            u.remove("QT_FATAL_WARNINGS");
            // In the sanitizer build: no leak check at that end either, where Qt 6.4's and
            // 6.8's X11 platform call exit() from inside the event loop, with the window and
            // everything of the sweep's still on the stack.
            if (u.contains("ASAN_OPTIONS"))
                u.insert("ASAN_OPTIONS", u.value("ASAN_OPTIONS") + ":detect_leaks=0");
        }
        return u;
    }

    QByteArray werkzeug(const QString &befehl, const QStringList &argumente, int ms = 10000)
    {
        QProcess p;
        p.setProcessEnvironment(umgebung());
        pruefstand::binden(p);
        p.start(befehl, argumente);
        if (!p.waitForFinished(ms)) {
            pruefstand::beenden(p);
            qWarning("%s timed out", qPrintable(befehl));
            return {};
        }
        return p.readAllStandardOutput();
    }

    // The window's pixels as the X server has them. A screenshot that fails (the tool, not the
    // program: on a loaded machine `import` now and then returns nothing) is taken again.
    QImage bildschirmfoto()
    {
        QImage b;
        for (int versuch = 0; versuch < 3 && b.isNull(); ++versuch)
            b = QImage::fromData(werkzeug("import", { "-window", fenster, "png:-" }), "PNG");
        return b;
    }

    // Waits for a condition on the screenshots, evaluated once per try: true once it held.
    // Generous, as the window's search: under the sanitizers on a loaded machine a screenshot
    // alone can take seconds.
    static bool bisZu(const std::function<bool()> &bedingung)
    {
        return QTest::qWaitFor(bedingung, 60000);
    }
    bool spurErscheint()
    {
        return bisZu([&] { return gruenImSchirm(bildschirmfoto()) > 0; });
    }

    void klick(QPoint p, int anzahl = 1, int abstandMs = 0)
    {
        QStringList a { "mousemove", "--window", fenster, QString::number(p.x()),
            QString::number(p.y()), "click" };
        if (anzahl > 1)
            a << "--repeat" << QString::number(anzahl) << "--delay" << QString::number(abstandMs);
        a << "1";
        werkzeug("xdotool", a);
    }
    void knopfKlicken() { klick(oszi::Form1Klickpunkt("cmdStartStop")); }

    // What a window manager sends when the user closes the window.
    bool wmDeleteWindow()
    {
        xcb_connection_t *c = xcb_connect(anzeige.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(c))
            return false;
        auto atom = [c](const char *name) {
            xcb_intern_atom_reply_t *r
                = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
            const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(r);
            return a;
        };
        xcb_client_message_event_t ev;
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = fenster.toUInt(nullptr, 0);
        ev.type = atom("WM_PROTOCOLS");
        ev.data.data32[0] = atom("WM_DELETE_WINDOW");
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(
            c, 0, ev.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
        // A round trip before hanging up: the server may drop requests of a client that has
        // gone, and the close would never arrive.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
        return true;
    }

    // Closes like a window manager and returns the milliseconds until the process ended.
    qint64 schliessenUndWarten()
    {
        QElapsedTimer uhr;
        uhr.start();
        if (!wmDeleteWindow())
            return -1;
        if (!programm.waitForFinished(2 * EndeSpaetestensMs))
            return -1;
        return uhr.elapsed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(xdgOrdner.isValid());
        QFile::setPermissions(
            xdgOrdner.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        xserver = std::make_unique<pruefstand::EigenerXServer>();
        QVERIFY2(!xserver->anzeige().isEmpty(), "Xvfb does not start");
        anzeige = QString::fromLatin1(xserver->anzeige());
    }

    void cleanupTestCase() { xserver.reset(); }

    void init()
    {
        // After a failed init (cleanup does not run then) its program may still be running.
        pruefstand::beenden(programm);
        // Searched again until found: a search fails at once when a window it looks at goes
        // away meanwhile (the previous test's). Generous: a loaded 2-core machine under the
        // sanitizers.
        programm.setProcessEnvironment(umgebung());
        pruefstand::binden(programm);
        fenster.clear();
        programm.start(QStringLiteral(OSZILLOSKOP), {});
        QVERIFY(programm.waitForStarted(5000));
        static_cast<void>(QTest::qWaitFor(
            [&] {
                const QByteArray gefunden
                    = werkzeug("xdotool", { "search", "--onlyvisible", "--name", "^Oszilloskop$" });
                fenster = QString::fromLatin1(gefunden.split('\n').value(0));
                return !fenster.isEmpty() || programm.state() == QProcess::NotRunning;
            },
            60000));
        if (fenster.isEmpty()) {
            // Ended or hung: what it said.
            const bool lief = programm.state() != QProcess::NotRunning;
            pruefstand::beenden(programm);
            const QString meldung
                = QStringLiteral("no window (%1, exit code %2): %3")
                      .arg(lief ? "still running" : "ended")
                      .arg(programm.exitCode())
                      .arg(QString::fromLocal8Bit(programm.readAllStandardError()));
            QFAIL(qPrintable(meldung));
        }
        // The first frame: the crosshair on the screen.
        QVERIFY2(
            bisZu([&] { return farbeOderNichts(bildschirmfoto(), imFenster(250, 250)) == Grau; }),
            "no first frame");
    }

    void cleanup()
    {
        pruefstand::beenden(programm);
        // The program writes nothing to stderr in normal use.
        const QByteArray fehler = programm.readAllStandardError();
        QVERIFY2(fehler.isEmpty(), fehler.constData());
    }

    void fensterFestUndPixelStimmen()
    {
        const QString hinweise
            = QString::fromLocal8Bit(werkzeug("xprop", { "-id", fenster, "WM_NORMAL_HINTS" }));
        QVERIFY2(hinweise.contains("minimum size: 700 by 639"), qPrintable(hinweise));
        QVERIFY2(hinweise.contains("maximum size: 700 by 639"), qPrintable(hinweise));
        const QString info = QString::fromLocal8Bit(werkzeug("xwininfo", { "-id", fenster }));
        QVERIFY(info.contains(QRegularExpression("Width: 700\\b")));
        QVERIFY(info.contains(QRegularExpression("Height: 639\\b")));
        const QString symbol
            = QString::fromLocal8Bit(werkzeug("xprop", { "-id", fenster, "_NET_WM_ICON" }));
        QVERIFY(symbol.contains("Icon (32 x 32)"));
        QVERIFY(symbol.contains("Icon (16 x 16)"));

        const QImage b = bildschirmfoto();
        QCOMPARE(b.size(), QSize(700, 639));
        QCOMPARE(farbe(b, 269, 267), Grau);
        QCOMPARE(farbe(b, 269, 20), Grau);
        QCOMPARE(farbe(b, 30, 267), Grau);
        for (QPoint p : { QPoint(19, 17), QPoint(518, 17), QPoint(19, 516), QPoint(518, 516),
                 QPoint(100, 100) })
            QCOMPARE(farbe(b, p.x(), p.y()), Schwarz);
        // The screen's sunken border in Fusion's colours: dark and shadow at the left, light
        // and midlight at the right.
        QCOMPARE(farbe(b, 17, 100), QRgb(0x9f9f9f));
        QCOMPARE(farbe(b, 18, 100), QRgb(0x767676));
        QCOMPARE(farbe(b, 520, 100), QRgb(0xffffff));
        QCOMPARE(farbe(b, 519, 100), QRgb(0xcacaca));
        QCOMPARE(farbe(b, 526, 267), Schwarz); // Shape1's circle
        QCOMPARE(farbe(b, 18, 525), Schwarz); // Shape2's circle
        QCOMPARE(gruenImSchirm(b), 0);
        QCOMPARE(schliessenUndWarten() >= 0, true);
        QCOMPARE(programm.exitCode(), 0);
    }

    void echterKlickSchaltetDenLauf()
    {
        knopfKlicken();
        QVERIFY2(spurErscheint(), "no trace while running");
        knopfKlicken(); // stop
        // Stopped: two screenshots in a row alike (a running sweep changes the screen at every
        // frame), and the next one alike too.
        QImage a;
        QVERIFY(bisZu([&] {
            const QImage b = bildschirmfoto();
            const bool gleich = !a.isNull() && a == b;
            a = b;
            return gleich;
        }));
        QVERIFY(gruenImSchirm(a) > 0);
        QCOMPARE(bildschirmfoto(), a); // the trace stays as it is
        QVERIFY(schliessenUndWarten() >= 0);
        QCOMPARE(programm.exitCode(), 0);
    }

    void schliessenImLaufEndetSauber()
    {
        knopfKlicken();
        QVERIFY2(spurErscheint(), "no trace");
        const qint64 ms = schliessenUndWarten();
        qInfo("closed mid-sweep: ended after %lld ms, exit status %d", ms, programm.exitCode());
        QVERIFY2(ms >= 0 && ms < EndeSpaetestensMs, qPrintable(QString::number(ms)));
        QCOMPARE(programm.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programm.exitCode(), 0);
    }

    // Another X client destroys the window (XDestroyWindow, as task killers and test harnesses
    // do): every sweep ends and the program exits, within EndeSpaetestensMs.
    void zerstoertesFensterBeendetDasProgramm_data()
    {
        QTest::addColumn<int>("klicks");
        QTest::newRow("angehalten") << 0;
        QTest::newRow("im Lauf") << 1;
        // Start, then a double click whose four events arrive in one pump: stop and start
        // again, one sweep inside the other's pump.
        QTest::newRow("verschachtelt") << 3;
    }
    void zerstoertesFensterBeendetDasProgramm()
    {
        QFETCH(int, klicks);
        if (klicks > 0) {
            knopfKlicken();
            QVERIFY2(spurErscheint(), "no trace");
        }
        if (klicks > 1)
            klick(oszi::Form1Klickpunkt("cmdStartStop"), 2, 0);
        QElapsedTimer uhr;
        uhr.start();
        werkzeug("xdotool", { "windowclose", fenster });
        QVERIFY2(
            programm.waitForFinished(2 * EndeSpaetestensMs), "still running without its window");
        const qint64 ms = uhr.elapsed();
        qInfo("window destroyed (%d clicks): ended after %lld ms, exit status %d", klicks, ms,
            programm.exitCode());
        QCOMPARE(programm.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programm.exitCode(), 0);
        QVERIFY2(ms < EndeSpaetestensMs, qPrintable(QString::number(ms)));
    }

    // The display lost while a sweep runs: the X server ends, or it cuts the program's
    // connection (as xkill does). The program ends with status 1, having written the toolkit's
    // line once, on every Qt (6.11's X11 platform asks the application to exit, which the
    // sweep takes as a close).
    void verloreneAnzeige_data()
    {
        QTest::addColumn<bool>("serverEndet");
        QTest::newRow("der Server endet") << true;
        QTest::newRow("die Verbindung gekappt") << false;
    }
    void verloreneAnzeige()
    {
        QFETCH(bool, serverEndet);
        // A server of the program's own, which may end: init() starts the program there.
        pruefstand::beenden(programm);
        auto eigener = std::make_unique<pruefstand::EigenerXServer>();
        QVERIFY2(!eigener->anzeige().isEmpty(), "Xvfb does not start");
        const QString gemeinsam = anzeige;
        anzeige = QString::fromLatin1(eigener->anzeige());
        warnungErwartet = true; // the toolkit's line
        const auto zurueck = qScopeGuard([&] {
            anzeige = gemeinsam;
            warnungErwartet = false;
        });
        init();
        if (QTest::currentTestFailed())
            return;
        knopfKlicken();
        QVERIFY2(spurErscheint(), "no trace");
        // Whichever notices the break first, Qt's reading or a frame's write, the end is the
        // same: a write to the broken connection fails and does not end the program by SIGPIPE.
        QFile datei(QStringLiteral("/proc/%1/status").arg(programm.processId()));
        QVERIFY(datei.open(QIODevice::ReadOnly));
        const QByteArray status = datei.readAll();
        const qsizetype an = status.indexOf("\nSigIgn:\t");
        QVERIFY(an >= 0);
        QVERIFY2(status.mid(an + 9, 16).toULongLong(nullptr, 16) & (1ULL << (SIGPIPE - 1)),
            "SIGPIPE not ignored");
        QElapsedTimer uhr;
        uhr.start();
        if (serverEndet)
            eigener.reset();
        else
            werkzeug("xdotool", { "windowkill", fenster });
        QVERIFY2(
            programm.waitForFinished(2 * EndeSpaetestensMs), "still running without its display");
        const qint64 ms = uhr.elapsed();
        const QByteArray fehler = programm.readAllStandardError();
        qInfo("display lost mid-sweep: ended after %lld ms, exit status %d, written: %s", ms,
            programm.exitCode(), fehler.constData());
        QCOMPARE(programm.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programm.exitCode(), 1);
        QCOMPARE(
            fehler, QByteArray("The X11 connection broke (error 1). Did the X11 server die?\n"));
        QVERIFY2(ms < EndeSpaetestensMs, qPrintable(QString::number(ms)));
    }

    void klickSalveUndDanachSchliessen()
    {
        // 41 real clicks, 1 ms apart: the sweep nests and unwinds; an odd count leaves it running.
        klick(oszi::Form1Klickpunkt("cmdStartStop"), 41, 1);
        QVERIFY2(spurErscheint(), "no trace");
        QVERIFY(programm.state() == QProcess::Running);
        const QImage a = bildschirmfoto(); // still answers the X server
        QCOMPARE(a.size(), QSize(700, 639));
        QVERIFY2(bisZu([&] {
            const QImage b = bildschirmfoto();
            return !b.isNull() && b != a;
        }),
            "after an odd number of clicks the sweep runs");
        const qint64 ms = schliessenUndWarten();
        qInfo("after 41 clicks 1 ms apart: closed in %lld ms, exit status %d", ms,
            programm.exitCode());
        QVERIFY2(ms >= 0 && ms < EndeSpaetestensMs, qPrintable(QString::number(ms)));
        QCOMPARE(programm.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TstX11)
#include "tst_x11.moc"
