// The window natively on Wayland, under a headless compositor that the test starts itself
// (weston's headless backend) and stops again: the window exposed at its fixed size, the
// requests the real program makes of the compositor, a sweep started by a click that draws
// the trace with its frames following the compositor's frame callbacks, and a close that ends
// every sweep. A headless compositor takes no injected input: the clicks are events delivered
// to the widgets in this process. Anything the run time writes on stderr fails the test.
#include "anfragen.h"
#include "anwendung.h"
#include "bild.h"
#include "form1.h"
#include "form1_layout.h"
#include "marke.h"
#include "pult.h"
#include "qtverhalten.h"
#include "regler.h"
#include "strahllauf.h"
#include "testmain.h"
#include "waylandlog.h"
#include "weston.h"
#include "zugang.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace oszi;

// Qt takes a window whose frame callback is 100 ms late, as on a loaded machine, for hidden
// until the callback comes: a window's exposure is waited for.
constexpr int Belichtet = 60000;

const QSize Fenstergroesse(Form1Fenster.breite, Form1Fenster.hoehe); // the panel's

// How long Qt waits for a frame callback (in ms; empty: its own 100), for the windows made while
// the guard it returns lives: Qt reads it as it makes a window.
[[nodiscard]] auto rueckrufFristSetzen(const QByteArray &ms)
{
    if (!ms.isEmpty())
        qputenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", ms);
    return qScopeGuard([] { qunsetenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT"); });
}

// Starts this test again as a child (`argument`), its requests logged by the Wayland library on
// its stderr, with Qt's wait for a frame callback `rueckrufFrist` ms (0: however long). The
// child's end is judged by its log, not by the sanitizer: in the sanitizer build the client
// library's proxies, left when Qt's platform plugin is unloaded at exit, would fail it with
// stacks that name no library.
void kindMitProtokollStarten(QProcess &kind, const char *argument, const char *rueckrufFrist)
{
    QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
    u.insert("WAYLAND_DEBUG", "client");
    u.insert("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", rueckrufFrist);
    if (u.contains("ASAN_OPTIONS"))
        u.insert("ASAN_OPTIONS", u.value("ASAN_OPTIONS") + ":detect_leaks=0");
    u.remove("QT_FATAL_WARNINGS"); // what it writes on stderr is the log
    kind.setProcessEnvironment(u);
    pruefstand::binden(kind);
    kind.start(QCoreApplication::applicationFilePath(), { argument });
}

class TstWayland : public QObject
{
    Q_OBJECT

private slots:
    void nativImFestenFenster()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        Pult p;
        QWindow *w = p.f.windowHandle();
        QTRY_VERIFY_WITH_TIMEOUT(w->isExposed(), Belichtet);
        QCOMPARE(w->size(), Fenstergroesse);
        const QMargins deko = w->frameMargins();
        qInfo("decorations: %s (frame margins %d %d %d %d)",
            deko.isNull() ? "none drawn by Qt: the compositor's, or none" : "drawn by Qt",
            deko.left(), deko.top(), deko.right(), deko.bottom());

        // The compositor serves the window: an update request comes back, after its frame
        // callback.
        Anfragen anfragen(w);
        w->requestUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(anfragen.anzahl > 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(w->isExposed(), Belichtet);

        // Without size limits on Wayland, a resize outside the maximised and full-screen
        // states (a drag on the edge of Qt's title bar and border) is taken back.
        w->resize(900, 700);
        QTRY_COMPARE_WITH_TIMEOUT(w->size(), Fenstergroesse, 5000);
        QCOMPARE(p.f.size(), Fenstergroesse);
    }

    // The real program, its requests as the Wayland library logs them (WAYLAND_DEBUG): the app
    // id is the desktop file's name, no size limits are given (a maximised or full-screen
    // window must take the compositor's size), and server-side decorations are asked for where
    // the compositor offers them.
    void dasProgrammBeimKompositor()
    {
        QProcess programm;
        QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
        u.insert("WAYLAND_DEBUG", "client");
        u.remove("QT_FATAL_WARNINGS");
        programm.setProcessEnvironment(u);
        pruefstand::binden(programm);
        programm.start(QStringLiteral(OSZILLOSKOP), {});
        QVERIFY(programm.waitForStarted(5000));
        QByteArray log;
        auto angehaengt = [&] {
            const QList<pruefstand::WaylandZeile> zeilen
                = pruefstand::waylandLog(QString::fromUtf8(log));
            return std::any_of(
                zeilen.cbegin(), zeilen.cend(), [](const pruefstand::WaylandZeile &z) {
                    return z.vomClient && z.ist("wl_surface", "attach");
                });
        };
        QTRY_VERIFY_WITH_TIMEOUT((log += programm.readAllStandardError(), angehaengt()), 10000);
        pruefstand::beenden(programm);
        log += programm.readAllStandardError();
        const QString text = QString::fromUtf8(log);
        const QList<pruefstand::WaylandZeile> zeilen = pruefstand::waylandLog(text);
        auto gesendet = [&](const char *an, const QString &aufruf) {
            return std::any_of(
                zeilen.cbegin(), zeilen.cend(), [&](const pruefstand::WaylandZeile &z) {
                    return z.vomClient && z.schnittstelle == QLatin1String(an)
                        && z.nachricht + '(' + z.argumente + ')' == aufruf;
                });
        };
        QVERIFY2(gesendet("xdg_toplevel", QStringLiteral("set_app_id(\"" OSZI_APP_ID "\")")),
            qPrintable(text));
        QVERIFY(gesendet("xdg_toplevel", QStringLiteral("set_title(\"Oszilloskop\")")));
        // No size limits: the compositor's size for a maximised or full-screen window must be
        // taken (the window keeps the panel's size otherwise, maximiertUndVollbild).
        QVERIFY(gesendet("xdg_toplevel", QStringLiteral("set_min_size(0, 0)")));
        QVERIFY(gesendet("xdg_toplevel", QStringLiteral("set_max_size(0, 0)")));
        QVERIFY(!gesendet("xdg_toplevel", QStringLiteral("set_max_size(700, 639)")));
        const bool angeboten = text.contains("\"zxdg_decoration_manager_v1\"");
        qInfo("server-side decorations offered by the compositor: %s", angeboten ? "yes" : "no");
        if (angeboten)
            QVERIFY(gesendet("zxdg_toplevel_decoration_v1", QStringLiteral("set_mode(2)")));
        // Besides the protocol log the program wrote nothing.
        for (const QString &zeile : text.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(zeile.startsWith('['), qPrintable(zeile));
    }

    // Maximised and full screen, as Qt's title bar button or a shortcut asks, while the beam
    // runs: the window takes the size the compositor gives the state (weston ends a client that
    // does not; on its 1024 x 640 headless output a maximised window is less tall than the
    // panel), the panel keeps its place in the top-left corner, and leaving the state brings
    // back 700 x 639. The sweep runs on throughout.
    void maximiertUndVollbild_data()
    {
        QTest::addColumn<int>("zustand");
        QTest::addColumn<QByteArray>("rueckrufFrist"); // for rueckrufFristSetzen
        QTest::newRow("maximiert") << int(Qt::WindowMaximized) << QByteArray();
        QTest::newRow("Vollbild") << int(Qt::WindowFullScreen) << QByteArray();
        QTest::newRow("maximiert, jeder Rückruf zu spät")
            << int(Qt::WindowMaximized) << QByteArrayLiteral("1");
        QTest::newRow("Vollbild, jeder Rückruf zu spät")
            << int(Qt::WindowFullScreen) << QByteArrayLiteral("1");
    }
    void maximiertUndVollbild()
    {
        QFETCH(int, zustand);
        QFETCH(QByteArray, rueckrufFrist);
        const Qt::WindowStates gewuenscht(zustand);
        const auto frist = rueckrufFristSetzen(rueckrufFrist);
        Pult p;
        QWindow *w = p.f.windowHandle();
        const QPoint schirm = p.e<QWidget>("Picture1")->mapTo(&p.f, QPoint());
        // Each state is asked for `nach` steps into its round. With every callback late, from
        // then on as soon as Qt takes the window for hidden (as 6.4 does between the sweep's
        // frames there), or 20,000 steps later where it does not, and in five rounds, for the
        // compositor's answer may still come after the callback. A round after the first asks
        // 20,000 steps after the last (weston ignores a maximise asked for before the commit of
        // the size that left it).
        const bool spaet = !rueckrufFrist.isEmpty();
        const int runden = spaet ? 5 : 1;
        const auto soweit = [&](int gewartet, int nach) {
            if (!spaet)
                return gewartet == nach;
            return gewartet >= nach && (!w->isExposed() || gewartet == nach + 20000);
        };
        QSize gross;
        int schritte = 0, phase = 0, imZustand = 0, runde = 0, beginn = 0;
        p.treiben(
            [&](int k) {
                schritte = k;
                if (phase == 0 && soweit(k - beginn, runde == 0 ? 100 : 20000)) {
                    w->setWindowStates(gewuenscht);
                    phase = 1;
                } else if (phase == 1 && (w->windowStates() & gewuenscht)
                    && p.f.width() > Form1Fenster.breite) {
                    gross = p.f.size();
                    phase = 2;
                } else if (phase == 2 && soweit(++imZustand, 20000)) {
                    w->setWindowStates(Qt::WindowNoState);
                    phase = 3;
                } else if (phase == 3 && !(w->windowStates() & gewuenscht)
                    && p.f.size() == Fenstergroesse) {
                    if (++runde < runden) {
                        phase = 0;
                        beginn = k;
                        imZustand = 0;
                    } else {
                        phase = 4;
                        klickPosten(p.knopf());
                    }
                }
            },
            20000000);
        QTest::mouseClick(p.knopf(), Qt::LeftButton); // returns when the sweep has ended
        p.f.setzeTreiber({});
        QVERIFY2(!p.grenzeErreicht(), qPrintable(QStringLiteral("stuck in phase %1").arg(phase)));
        qInfo("%s: %d x %d, then back to 700 x 639, in %d steps of sweep",
            zustand == Qt::WindowMaximized ? "maximised" : "full screen", gross.width(),
            gross.height(), schritte);
        QVERIFY(gross.isValid() && gross != Fenstergroesse);
        QCOMPARE(p.e<QWidget>("Picture1")->mapTo(&p.f, QPoint()), schirm);
        QCOMPARE(w->size(), Fenstergroesse);
        QTRY_VERIFY_WITH_TIMEOUT(w->isExposed(), Belichtet);
    }

    // A sweep as the compositor sees it (this test run again as a child, its requests logged by
    // the Wayland library): one commit per frame callback, and damage only where the frame
    // changed something: the screen, the markers' rails, the button whose caption changed.
    void einCommitJeTakt()
    {
        QProcess kind;
        // Qt takes a window whose frame callback is 100 ms late for hidden, and repaints all of
        // it when the callback comes: a loaded machine's compositor may be that late. What is
        // judged here is the program's frames, so Qt waits for the callback however long.
        kindMitProtokollStarten(kind, "--kind-lauf", "0");
        QVERIFY(kind.waitForFinished(200000)); // 150,000 steps: minutes under emulation (armel)
        QCOMPARE(kind.exitCode(), 0);
        const QString log = QString::fromLocal8Bit(kind.readAllStandardError());
        const qsizetype von = log.indexOf("# lauf"), bis = log.indexOf("# halt");
        QVERIFY(von >= 0 && bis > von);
        const QRegularExpression randZeile("# rand (\\d+) (\\d+)");
        const auto rand = randZeile.match(log);
        QVERIFY(rand.hasMatch());
        const QRegion erlaubt = (QRegion(Form1Rechteck("Picture1"))
            + QRect(int(MarkenSchiene), 0, 13, Form1Fenster.hoehe)
            + QRect(0, int(MarkenSchiene), Form1Fenster.breite, 11) + Form1Rechteck("cmdStartStop"))
                                    .translated(rand.captured(1).toInt(), rand.captured(2).toInt());
        // Commits between two frame callbacks while the sweep runs; the start's (the caption,
        // before the sweep's first frame, which may follow a callback the compositor still owed
        // for the frames shown before the sweep) and the stop's (the caption and the final
        // frame, which needs no callback) are not counted. A commit belongs to the interval in
        // which its first request was sent: the threads' lines interleave in the log, and one
        // begun before a callback may be logged as committed after it. Qt 6.11 may commit once
        // more onto a buffer the compositor has just released, without a frame request, damaging
        // what that buffer has not shown yet: a commit that asks for no frame and damages only
        // what the commits since its buffer was last attached damaged is that catching up; a
        // commit that shows anything new is a second frame.
        // Qt's repaint of the whole window after the output's change (above) may go on, a frame
        // at a time, into the sweep on a loaded machine: when the last commit before it damaged
        // beyond the sweep's places, the commits from the sweep's first on that do so as well,
        // in an unbroken row, are Qt's; from the first that keeps to them on, none may stray,
        // and the frames are judged from there (a window repainted whole in every frame never
        // gets there).
        QRegion zuletzt, jetzt;
        for (const QString &zeile : log.left(von).split('\n')) {
            const pruefstand::WaylandZeile z = pruefstand::waylandZeile(zeile);
            if (z.ist("wl_surface", "damage") || z.ist("wl_surface", "damage_buffer")) {
                const QList<int> a = z.zahlen();
                jetzt += QRect(a.value(0), a.value(1), a.value(2), a.value(3));
            } else if (z.ist("wl_surface", "commit")) {
                zuletzt = jetzt;
                jetzt = QRegion();
            }
        }
        bool qtMaltGanz = !(zuletzt - erlaubt).isEmpty();
        int ganzeBilder = 0, ab = 0; // the callbacks before the first frame judged
        QStringList fremdHier;
        int rueckrufe = 0, angefangen = -1, nachgereicht = 0, vorigesIntervall = -1;
        bool rahmen = false;
        unsigned puffer = 0;
        QRegion schaden;
        QList<QRegion> schaeden; // each commit's damage, in order
        QMap<unsigned, qsizetype> angehaengt; // a buffer's last commit
        QMap<int, int> commitsJe;
        QStringList fremd, seitDemRueckruf, davor, doppelt;
        for (const QString &zeile : log.mid(von, bis - von).split('\n')) {
            const pruefstand::WaylandZeile z = pruefstand::waylandZeile(zeile);
            seitDemRueckruf << zeile;
            if (z.vomClient && z.schnittstelle == QLatin1String("wl_surface") && angefangen < 0)
                angefangen = rueckrufe;
            if (z.ist("wl_surface", "frame")) {
                rahmen = true;
            } else if (z.ist("wl_surface", "attach")) {
                // "wl_buffer#20, 0, 0" (libwayland 1.23 on), "wl_buffer@20, 0, 0" before
                puffer = z.argumente.section(QLatin1Char(','), 0, 0)
                             .section(QRegularExpression("[#@]"), 1)
                             .toUInt();
            } else if (z.ist("wl_surface", "commit")) {
                const int intervall = angefangen < 0 ? rueckrufe : angefangen;
                QRegion ausstehend; // what the buffer has not shown: the damage since it was last
                for (qsizetype i = angehaengt.value(puffer, -1) + 1; i < schaeden.size(); ++i)
                    ausstehend += schaeden[i];
                const bool nachholen = !rahmen && intervall == vorigesIntervall
                    && !schaden.isEmpty() && (schaden - ausstehend).isEmpty();
                if (nachholen)
                    ++nachgereicht;
                else if (++commitsJe[intervall] > 1 && intervall > 1 && !qtMaltGanz
                    && doppelt.isEmpty())
                    doppelt = davor + seitDemRueckruf; // shown should the test fail
                if (fremdHier.isEmpty() && qtMaltGanz) {
                    qtMaltGanz = false;
                    ab = rueckrufe;
                } else if (qtMaltGanz)
                    ++ganzeBilder;
                else
                    fremd << fremdHier;
                fremdHier.clear();
                angehaengt[puffer] = schaeden.size();
                schaeden << schaden;
                vorigesIntervall = intervall;
                schaden = QRegion();
                rahmen = false;
                angefangen = -1;
            } else if (z.ist("wl_surface", "damage") || z.ist("wl_surface", "damage_buffer")) {
                const QList<int> a = z.zahlen();
                const QRect r(a.value(0), a.value(1), a.value(2), a.value(3));
                schaden += r;
                if (!erlaubt.contains(r) || (QRegion(r) - erlaubt) != QRegion())
                    fremdHier << z.nachricht + '(' + z.argumente + ')';
            } else if (z.ist("wl_callback", "done")) {
                ++rueckrufe;
                // The interval before too: a commit begun in it may be logged in this one.
                davor = std::exchange(seitDemRueckruf, QStringList { zeile });
            }
        }
        // The intervals from the second callback on (or from the end of Qt's repaint of the whole
        // window), each closed by the next one.
        int meiste = 0;
        for (int i = std::max(2, ab); i < rueckrufe; ++i)
            meiste = std::max(meiste, commitsJe.value(i));
        qInfo("%d frame callbacks in the sweep, at most %d commit(s) between two; %d commit(s) "
              "by Qt catching a buffer up, %d of its whole window's repaint",
            rueckrufe, meiste, nachgereicht, ganzeBilder);
        QVERIFY2(!qtMaltGanz && rueckrufe - ab >= 10, "too few frames to judge");
        QVERIFY2(meiste == 1, qPrintable(doppelt.join('\n')));
        QVERIFY2(fremd.isEmpty(), qPrintable(fremd.join('\n')));
    }

    // A click on Start: the sweep runs, its frames reach the window while it runs (the marker
    // follows the beam before the stop), and the trace is drawn; also where every frame
    // callback comes later than Qt waits for one (as from a compositor on a loaded machine),
    // so that Qt takes the window for hidden until it comes, and drops the update request the
    // program waited for.
    void nachDemKlickZeichnetDerLauf_data()
    {
        QTest::addColumn<QByteArray>("rueckrufFrist"); // for rueckrufFristSetzen
        QTest::newRow("Rückruf pünktlich") << QByteArray();
        QTest::newRow("jeder Rückruf zu spät") << QByteArrayLiteral("1");
    }
    void nachDemKlickZeichnetDerLauf()
    {
        QFETCH(QByteArray, rueckrufFrist);
        const auto frist = rueckrufFristSetzen(rueckrufFrist);
        Pult p;
        p.waehlen("optSinus");
        p.e<Regler>("sldAmplitude")->setzeWert(200);
        // 0.02 pixels a step: no wrap (which clears the screen) for 25,000 steps.
        p.e<Regler>("sldZeitablenkung")->setzeWert(20);
        auto *x = p.e<Marke>("Shape2");
        QPoint zuletzt = x->pos();
        int bilder = 0, schritte = 0; // frames that moved the marker while the sweep ran
        p.lauf(200000, [&](int k) {
            schritte = k;
            if (x->pos() != zuletzt) {
                zuletzt = x->pos();
                ++bilder;
            }
            if (bilder == 3 && k >= 2000) { // enough: stop
                ++bilder;
                klickPosten(p.knopf());
            }
        });
        qInfo("%d frames reached the window in the sweep's first %d steps", bilder - 1, schritte);
        QVERIFY2(bilder >= 3, "no frames reached the window during the sweep");
        QCOMPARE(x->pos(), x->ort()); // the stop's final frame
        const QImage bild = p.f.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(gruenePixel(bild, QRect(SchirmImFenster, QSize(500, 500))) > 100);
        QCOMPARE(farbe(bild, SchirmImFenster.x() + 250, SchirmImFenster.y() + 10), Grau);
    }

    // The compositor ends while a sweep runs: the program ends at once with status 1, having
    // written Qt's line once (Qt 6.4's two reading threads may each report it).
    void verloreneAnzeige()
    {
        std::optional<pruefstand::EigenerWeston> eigener;
        eigener.emplace();
        QVERIFY2(eigener->bereit(), eigener->protokoll().constData());
        QProcess kind;
        QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
        u.insert("XDG_RUNTIME_DIR", eigener->ordner());
        u.insert("WAYLAND_DISPLAY", eigener->socket());
        u.remove("QT_FATAL_WARNINGS");
        kind.setProcessEnvironment(u);
        pruefstand::binden(kind);
        kind.start(QCoreApplication::applicationFilePath(), { "--kind-verloren" });
        QVERIFY(kind.waitForStarted(5000));
        QByteArray fehler;
        QTRY_VERIFY_WITH_TIMEOUT(
            (fehler += kind.readAllStandardError(), fehler.contains("# lauf\n")), 20000);
        QElapsedTimer uhr;
        uhr.start();
        eigener.reset();
        QVERIFY2(kind.waitForFinished(10000), "still running without its compositor");
        const qint64 ms = uhr.elapsed();
        fehler += kind.readAllStandardError();
        qInfo(
            "compositor gone mid-sweep: ended after %lld ms, exit status %d", ms, kind.exitCode());
        QCOMPARE(kind.exitStatus(), QProcess::NormalExit);
        QCOMPARE(kind.exitCode(), 1);
        QCOMPARE(fehler,
            QByteArray("# lauf\nThe Wayland connection broke. Did the Wayland compositor die?\n"));
        QVERIFY2(ms < 5000, qPrintable(QString::number(ms)));
    }

    // Closed while a sweep repaints it and every frame callback is late, the window's surface
    // goes only once the compositor has answered every frame callback it asked for (the program's
    // end, this test run again as a child, its requests logged by the Wayland library): where Qt
    // might destroy an unanswered callback twice, should the answer come as it hides the window
    // (qtverhalten.h), the window waits for the answer first.
    void schliessenOhneOffenenRueckruf()
    {
        if (!waylandRueckrufDoppeltZerstoert())
            QSKIP("this Qt destroys an unanswered frame callback once, under its lock");
        QProcess kind;
        kindMitProtokollStarten(kind, "--kind-schliessen", "1"); // every callback late
        QVERIFY(kind.waitForFinished(200000));
        const QString log = QString::fromLocal8Bit(kind.readAllStandardError());
        QCOMPARE(kind.exitStatus(), QProcess::NormalExit);
        QCOMPARE(kind.exitCode(), 0);
        const QRegularExpressionMatch zu = QRegularExpression("# zu (\\d+) (\\d+)\n").match(log);
        QVERIFY(zu.hasMatch());
        // Each surface's frame callbacks not yet answered, by id: "new id wl_callback@25"
        // ('#' from libwayland 1.23 on). A callback's id is free again once it is answered.
        const QRegularExpression neu("wl_callback[@#](\\d+)");
        QMap<unsigned, QList<unsigned>> offen;
        int rueckrufe = 0, flaechen = 0;
        QStringList unbeantwortet;
        for (const pruefstand::WaylandZeile &z : pruefstand::waylandLog(log)) {
            if (z.vomClient && z.ist("wl_surface", "frame")) {
                offen[z.id] << neu.match(z.argumente).captured(1).toUInt();
            } else if (!z.vomClient && z.ist("wl_callback", "done")) {
                for (QList<unsigned> &rueckruf : offen)
                    rueckrufe += rueckruf.removeAll(z.id);
            } else if (z.vomClient && z.ist("wl_surface", "destroy")) {
                ++flaechen;
                for (unsigned id : offen.take(z.id))
                    unbeantwortet
                        << QStringLiteral("wl_surface@%1: wl_callback@%2").arg(z.id).arg(id);
            }
        }
        qInfo("closed after %s steps and %s update requests and exposes; %d frame callbacks "
              "answered, %d surface(s) destroyed",
            qPrintable(zu.captured(1)), qPrintable(zu.captured(2)), rueckrufe, flaechen);
        // With every callback late, the frames may stop for the rest of the sweep (seen now and
        // then under load, in the sanitizer build more often): the close comes then after a
        // million steps, and no callback has been asked for since the last answer.
        QVERIFY2(rueckrufe >= 1, "no frame before the close");
        QVERIFY(flaechen >= 1);
        QVERIFY2(unbeantwortet.isEmpty(), qPrintable(unbeantwortet.join('\n')));
    }

    void schliessenBeendetJedenLauf()
    {
        Pult p;
        int schritte = 0, tiefste = 0;
        p.treiben(
            [&](int k) {
                schritte = k;
                tiefste = std::max(tiefste, p.f.tiefe());
                if (k == 50) { // a stop and a start in one pump: one sweep inside the other
                    klickPosten(p.knopf());
                    klickPosten(p.knopf());
                }
                if (k == 100)
                    QMetaObject::invokeMethod(&p.f, &QWidget::close, Qt::QueuedConnection);
            },
            10000); // should the close not end the sweeps
        const auto starten = [&] { klickPosten(p.knopf()); };
        QMetaObject::invokeMethod(&p.f, starten, Qt::QueuedConnection);
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(tiefste, 2);
        QCOMPARE(p.f.tiefe(), 0);
        QVERIFY(schritte <= 101);
        QVERIFY(!p.f.isVisible());
    }
};

// The child of einCommitJeTakt: a sweep of 150,000 steps in manual mode at 0.1 pixels a step,
// the markers on, on the compositor the parent started; its log marked on stderr.
int kindLauf(int argc, char *argv[])
{
    anwendungVorbereiten();
    QApplication app(argc, argv);
    zugangEinrichten();
    Form1 f;
    f.element<Regler>("sldZeitablenkung")->setzeWert(100); // before the window's first frame
    f.starten();
    if (!QTest::qWaitForWindowExposed(&f, 10000))
        return 2;
    // The compositor tells a window which output it is on (wl_surface.enter) only once it has
    // shown a frame of it, and Qt 6.11 then repaints the whole window: the sweep begins after
    // the compositor has shown three.
    {
        Anfragen gezeigt(f.windowHandle()); // gone before the sweep
        for (int i = 0; i < 3; ++i) {
            const int vorher = gezeigt.anzahl;
            f.windowHandle()->requestUpdate();
            if (!QTest::qWaitFor([&] { return gezeigt.anzahl > vorher; }, 10000))
                return 4;
        }
    }
    // Damage is given in the buffer, which holds Qt's own title bar and border too.
    const QMargins rand = f.windowHandle()->frameMargins();
    std::fprintf(stderr, "# rand %d %d\n", rand.left(), rand.top());
    auto *knopf = f.element<QPushButton>("cmdStartStop");
    int schritte = 0;
    f.setzeTreiber([&] {
        if (++schritte == 150000) {
            std::fprintf(stderr, "# halt\n"); // the stop's caption and final frame come after
            knopf->click();
        }
    });
    std::fprintf(stderr, "# lauf\n");
    knopf->click();
    return schritte >= 150000 ? 0 : 3;
}

// The child of schliessenOhneOffenenRueckruf: the program's window, on which a sweep runs until
// Qt has delivered 40 update requests and exposes to it, and which is then closed from within
// the sweep; "# zu", the steps and those events on stderr before the close.
int kindSchliessen(int argc, char *argv[])
{
    anwendungVorbereiten();
    QApplication app(argc, argv);
    zugangEinrichten();
    Form1 f;
    f.starten();
    // Every frame callback is late: Qt takes the window for hidden between its frames.
    if (!QTest::qWaitFor([&] { return f.windowHandle()->isExposed(); }, Belichtet))
        return 2;
    // A frame is painted in an update request, or in an expose where Qt took the window for
    // hidden until the callback came (which it tells by an expose too).
    struct Bilder : QObject
    {
        int anzahl = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            anzahl += e->type() == QEvent::UpdateRequest || e->type() == QEvent::Expose;
            return false;
        }
    } bilder;
    f.windowHandle()->installEventFilter(&bilder);
    // Should the frames stop coming, the close comes all the same (40 of them take some 50,000
    // to 200,000 steps on amd64, and fewer where the machine is slower).
    constexpr int GrenzeSchritte = 1000000;
    bool zu = false;
    int schritte = 0;
    f.setzeTreiber([&] {
        ++schritte;
        if ((bilder.anzahl >= 40 || schritte == GrenzeSchritte) && !zu) {
            zu = true;
            std::fprintf(stderr, "# zu %d %d\n", schritte, bilder.anzahl);
            QMetaObject::invokeMethod(&f, &QWidget::close, Qt::QueuedConnection);
        }
    });
    f.element<QPushButton>("cmdStartStop")->click(); // returns when the close has ended the sweep
    return zu && !f.isVisible() ? 0 : 3;
}

// The child of verloreneAnzeige: the program's window and a sweep that runs until the
// compositor goes; "# lauf" on stderr once it has run 1,000 steps.
int kindVerloren(int argc, char *argv[])
{
    anwendungVorbereiten();
    // The program's own start, whose run holds the end of a lost connection.
    const auto app = anwendungOeffnen(argc, argv);
    if (!app)
        return 5;
    zugangEinrichten();
    Form1 f;
    f.starten();
    if (!QTest::qWaitForWindowExposed(&f, 10000))
        return 2;
    int schritte = 0;
    f.setzeTreiber([&] {
        if (++schritte == 1000)
            std::fprintf(stderr, "# lauf\n");
    });
    f.element<QPushButton>("cmdStartStop")->click();
    return 3; // the sweep ended without the compositor's end
}

namespace {

// The test's process, while this one waits for it (main).
volatile sig_atomic_t s_test = 0;

void weiterreichen(int signal)
{
    if (s_test > 0)
        kill(pid_t(s_test), signal);
}

// The tests themselves, with stderr on `datei`.
int testen(int argc, char *argv[], int datei)
{
    dup2(datei, 2);
    close(datei);
    return testsAusfuehren<TstWayland>(argc, argv);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "--kind-lauf") == 0)
        return kindLauf(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--kind-verloren") == 0)
        return kindVerloren(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--kind-schliessen") == 0)
        return kindSchliessen(argc, argv);
    pruefstand::EigenerWeston weston;
    if (!weston.bereit()) {
        std::fprintf(stderr, "weston does not start (is it installed? Debian: weston)\n%s\n",
            weston.protokoll().constData());
        return 1;
    }
    qputenv("XDG_RUNTIME_DIR", weston.ordner());
    qputenv("WAYLAND_DISPLAY", weston.socket());
    qputenv("QT_QPA_PLATFORM", "wayland");
    qunsetenv("DISPLAY");

    // The tests run in a child whose stderr is a file, and anything the run time writes there
    // fails them. This process reads the file once the child has ended, however it ended: Qt
    // ends a client that the compositor cut off with _exit(), and an abort or a crash leaves no
    // chance to hand anything on from inside. A SIGTERM (a deadline) is passed on to the child.
    std::fflush(nullptr);
    char name[] = "/tmp/oszi-wayland-stderr-XXXXXX";
    const int datei = mkstemp(name);
    unlink(name); // nothing is left behind, however the processes end
    const pid_t test = fork();
    if (test < 0) {
        std::perror("tst_wayland: fork");
        return 1;
    }
    if (test == 0) {
        pruefstand::anDenStarterBinden(getppid());
        // exit(), not a return: the compositor's owner, in main's frame, is this process's parent.
        std::exit(testen(argc, argv, datei));
    }
    s_test = test;
    std::signal(SIGTERM, weiterreichen);
    std::signal(SIGINT, weiterreichen);
    int status = 0;
    while (waitpid(test, &status, 0) < 0 && errno == EINTR) { }
    s_test = 0;
    QByteArray geschrieben;
    char puffer[4096];
    for (ssize_t n; (n = pread(datei, puffer, sizeof puffer, geschrieben.size())) > 0;)
        geschrieben.append(puffer, int(n));
    close(datei);
    int rc = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (WIFSIGNALED(status))
        std::fprintf(stderr, "FAIL: the tests ended by signal %d\n", WTERMSIG(status));
    if (!geschrieben.isEmpty()) {
        std::fprintf(stderr, "FAIL: written on stderr on Wayland:\n%s\n", geschrieben.constData());
        rc = rc ? rc : 1;
    }
    if (rc != 0)
        std::fprintf(stderr, "weston's log:\n%s\n", weston.protokoll().constData());
    return rc;
}

#include "tst_wayland.moc"
