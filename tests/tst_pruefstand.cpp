// The test environment's children: an X server does not outlive the process that started it,
// however that ends, nor leave its socket behind (killed, it would); a child that ignores SIGTERM
// is killed once its deadline has passed; a command that outlives oszi_pruefstand's deadline
// has every thread's stack printed and is ended; a child gets the environment it is given;
// libwayland's log is read in each of its forms, across midnight too.
#include "prozess.h"
#include "waylandlog.h"
#include "xserver.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The command that hangs, in two threads, each in a function of its own (not the same code,
// which the linker could fold into one).
[[gnu::noinline]] void haengenImNebenfaden()
{
    for (;;)
        sleep(1000);
}

[[gnu::noinline]] void haengenImHauptfaden()
{
    for (;;)
        pause();
}

// Whether a process can be traced here: not under qemu's user-mode emulation, which has no
// ptrace at all.
bool verfolgbar()
{
    errno = 0;
    ptrace(PTRACE_PEEKDATA, getppid(), nullptr, nullptr);
    return errno != ENOSYS;
}

} // namespace

class TstPruefstand : public QObject
{
    Q_OBJECT

private slots:
    // The starter killed with SIGKILL (as a test that times out is): the server is told by the
    // kernel, ends and removes its socket. (A server that chose its display, -displayfd, keeps
    // no lock file.)
    void xServerEndetMitSeinemStarter()
    {
        QProcess starter;
        pruefstand::binden(starter);
        QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
        u.insert("OSZI_XSERVER_HALTEN", "1");
        starter.setProcessEnvironment(u);
        starter.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(starter.waitForReadyRead(30000));
        const QByteArray anzeige = starter.readLine().trimmed();
        QVERIFY2(anzeige.startsWith(':'), anzeige.constData());
        const QByteArray nummer = anzeige.mid(1);
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(nummer);
        QVERIFY(QFile::exists(socket));
        starter.kill();
        QVERIFY(starter.waitForFinished(10000));
        // Generous: on a loaded machine (three releases' suites side by side) the server took
        // 24 s to end.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(socket), 120000);
    }

    void kindEndetAufSigtermOderNachFrist_data()
    {
        QTest::addColumn<QString>("befehl");
        QTest::addColumn<int>("signal");
        QTest::newRow("endet auf SIGTERM") << QStringLiteral("exec sleep 600") << SIGTERM;
        // An ignored signal stays ignored across exec.
        QTest::newRow("taub für SIGTERM")
            << QStringLiteral("trap '' TERM; exec sleep 600") << SIGKILL;
    }
    void kindEndetAufSigtermOderNachFrist()
    {
        QFETCH(QString, befehl);
        QFETCH(int, signal);
        pruefstand::Prozess kind;
        QVERIFY(kind.starten({ "sh", "-c", befehl.toUtf8() }));
        // Started: sh has replaced itself with sleep once /proc names it so.
        const QString name = QStringLiteral("/proc/%1/comm").arg(kind.pid());
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QFile f(name);
                return f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "sleep";
            }(),
            10000);
        QVERIFY(kind.laeuft());
        const int status = kind.beenden(500);
        QVERIFY(!kind.laeuft());
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signal);
    }

    // Under a deadline of 2 s: a command that hangs past it has the stacks of both its threads
    // printed and is ended, the tool's status 124; one that ends before it keeps its own
    // status, and nothing is printed.
    void fristZeigtDieStapelUndBeendet_data()
    {
        QTest::addColumn<QString>("modus");
        QTest::addColumn<int>("rc");
        QTest::newRow("hängt") << QStringLiteral("--haengen") << 124;
        QTest::newRow("endet vorher") << QStringLiteral("--enden") << 3;
    }
    void fristZeigtDieStapelUndBeendet()
    {
        QFETCH(QString, modus);
        QFETCH(int, rc);
        const pruefstand::Ergebnis e = pruefstand::ausfuehren(QStringLiteral(OSZI_PRUEFSTAND),
            { QStringLiteral("frist:2"), QStringLiteral("--"),
                QCoreApplication::applicationFilePath(), modus },
            120000);
        QCOMPARE(e.rc, rc);
        const bool haengt = rc == 124;
        // Under qemu's user-mode emulation no process can be traced, and so no stack be had:
        // the command is ended all the same.
        if (!haengt || verfolgbar()) {
            QVERIFY2(e.aus.contains("haengenImHauptfaden") == haengt, qPrintable(e.aus));
            QVERIFY2(e.aus.contains("haengenImNebenfaden") == haengt, qPrintable(e.aus));
        } else {
            qInfo("no stacks here: processes cannot be traced");
        }
        QVERIFY2(e.aus.contains("the command still runs after 2 s, its stacks:") == haengt,
            qPrintable(e.aus));
        // The command itself is gone: the pid it printed names no process.
        const qsizetype stelle = e.aus.indexOf("pid ");
        QVERIFY2(stelle >= 0, qPrintable(e.aus));
        const int pid = e.aus.mid(stelle + 4).section('\n', 0, 0).toInt();
        QVERIFY(pid > 0);
        QVERIFY(!QFile::exists(QStringLiteral("/proc/%1").arg(pid)));
    }

    // A command that a signal ends, having written nothing: the tool's status is 128 + the
    // signal's number, and its one line says which signal it was; a command that exits keeps
    // its status and gets no line.
    void signalDesBefehlsGenannt_data()
    {
        QTest::addColumn<QString>("befehl");
        QTest::addColumn<int>("rc");
        QTest::addColumn<QString>("aus");
        QTest::newRow("SIGTERM") << QStringLiteral("kill -TERM $$") << 143
                                 << QStringLiteral("oszi_pruefstand: der Befehl endete durch "
                                                   "Signal 15 / the command was ended by signal "
                                                   "15 (TERM)\n");
        // Not a signal that dumps core: qemu's user-mode emulation would add a line of its own.
        QTest::newRow("SIGKILL") << QStringLiteral("kill -KILL $$") << 137
                                 << QStringLiteral("oszi_pruefstand: der Befehl endete durch "
                                                   "Signal 9 / the command was ended by signal "
                                                   "9 (KILL)\n");
        QTest::newRow("exit 3") << QStringLiteral("exit 3") << 3 << QString();
    }
    void signalDesBefehlsGenannt()
    {
        QFETCH(QString, befehl);
        QFETCH(int, rc);
        QFETCH(QString, aus);
        const pruefstand::Ergebnis e = pruefstand::ausfuehren(
            QStringLiteral(OSZI_PRUEFSTAND), { QStringLiteral("--"), "sh", "-c", befehl }, 60000);
        QCOMPARE(e.rc, rc);
        QCOMPARE(e.aus, aus);
    }

    // A child started with fork and exec has the environment made for it before the fork:
    // what it adds, without what it takes away, and the rest of this process's.
    void kindHatSeineUmgebung()
    {
        qputenv("OSZI_GEERBT", "auch");
        qputenv("OSZI_WEG", "noch da");
        QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
        u.insert(QStringLiteral("OSZI_NEU"), QStringLiteral("ja"));
        u.remove(QStringLiteral("OSZI_WEG"));
        pruefstand::Prozess kind;
        QVERIFY(kind.starten({ "sh", "-c",
                                 "test \"$OSZI_NEU\" = ja && test \"$OSZI_GEERBT\" = auch"
                                 " && test -z \"${OSZI_WEG+x}\"" },
            {}, u));
        const int status = kind.warten(60000);
        qunsetenv("OSZI_GEERBT");
        qunsetenv("OSZI_WEG");
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // libwayland's log lines, up to 1.22, from 1.23 on and from 1.26 on (the time of day,
    // which passes midnight here); what is no such line is left out.
    void waylandLogGelesen()
    {
        const QList<pruefstand::WaylandZeile> z = pruefstand::waylandLog(QStringLiteral(
            "[1234567.890]  -> wl_surface@20.commit()\n"
            "[1234568.125] {Default Queue}  -> wl_surface#20.damage_buffer(0, 0, 700, 15)\n"
            "oszilloskop: kein Protokoll\n"
            "[23:59:59.999500] {Default Queue} wl_callback#31.done(4711)\n"
            "[00:00:00.016250] {Default Queue}  -> wl_surface#20.frame(new id wl_callback#32)\n"
            "[00:00:01.500000] {Default Queue} wl_display#1.delete_id(31)"));
        const struct
        {
            double ms;
            bool vomClient;
            const char *schnittstelle;
            unsigned id;
            const char *nachricht, *argumente;
        } soll[] = {
            { 1234567.890, true, "wl_surface", 20, "commit", "" },
            { 1234568.125, true, "wl_surface", 20, "damage_buffer", "0, 0, 700, 15" },
            { 86399999.5, false, "wl_callback", 31, "done", "4711" },
            { 86400016.25, true, "wl_surface", 20, "frame", "new id wl_callback#32" },
            { 86401500.0, false, "wl_display", 1, "delete_id", "31" },
        };
        QCOMPARE(z.size(), qsizetype(std::size(soll)));
        for (qsizetype i = 0; i < z.size(); ++i) {
            QCOMPARE(z[i].ms, soll[i].ms);
            QCOMPARE(z[i].vomClient, soll[i].vomClient);
            QCOMPARE(z[i].schnittstelle, QString::fromLatin1(soll[i].schnittstelle));
            QCOMPARE(z[i].id, soll[i].id);
            QCOMPARE(z[i].nachricht, QString::fromLatin1(soll[i].nachricht));
            QCOMPARE(z[i].argumente, QString::fromLatin1(soll[i].argumente));
        }
        QCOMPARE(z[1].zahlen(), (QList<int> { 0, 0, 700, 15 }));
    }
};

int main(int argc, char *argv[])
{
    // The starter of the first test: a server, its display on stdout, then nothing until the
    // end.
    if (qEnvironmentVariableIsSet("OSZI_XSERVER_HALTEN")) {
        pruefstand::EigenerXServer x;
        std::printf("%s\n", x.anzeige().constData());
        std::fflush(stdout);
        for (;;)
            pause();
    }
    // The commands of the deadline's test.
    if (argc == 2
        && (std::strcmp(argv[1], "--haengen") == 0 || std::strcmp(argv[1], "--enden") == 0)) {
        std::printf("pid %d\n", int(getpid()));
        std::fflush(stdout);
        if (std::strcmp(argv[1], "--enden") == 0)
            return 3;
        std::thread neben(haengenImNebenfaden);
        haengenImHauptfaden();
    }
    QCoreApplication app(argc, argv);
    TstPruefstand test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pruefstand.moc"
