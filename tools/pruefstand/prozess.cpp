/*
 * Starts child processes, ties them to their starter, and ends and reaps them. A child comes
 * either from QProcess, through binden(), or from fork() and exec in Prozess; both run
 * anDenStarterBinden() in the child before the program is loaded. In Prozess, m_pid is positive
 * exactly while a child has not been reaped, and m_status keeps the wait status afterwards, so
 * warten() and beenden() can be called again. stapel() walks /proc and runs gdb through
 * ausfuehren().
 */
#include "prozess.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pruefstand {

namespace {

// Waits up to `fristMs` for `pid` to end, through a pidfd where the kernel offers one (Linux
// 5.3), else by asking every 10 ms; its wait status, or -1.
int endeAbwarten(pid_t pid, int fristMs)
{
    int status = 0;
    // Reaps a child that has already ended, so a `fristMs` of 0 serves as a plain query.
    if (waitpid(pid, &status, WNOHANG) == pid)
        return status;
#if defined(SYS_pidfd_open)
    // A pidfd becomes readable when its process ends, so poll() wakes at once; if the call fails,
    // the loop below takes over.
    const int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd p { fd, POLLIN, 0 };
        int r;
        while ((r = poll(&p, 1, fristMs)) < 0 && errno == EINTR) { }
        close(fd);
        if (r > 0 && waitpid(pid, &status, 0) == pid)
            return status;
        // One last look: the child may have ended just after poll() timed out.
        return waitpid(pid, &status, WNOHANG) == pid ? status : -1;
    }
#endif
    // Rounds up to whole steps: 25 ms sleeps three times, at 0, 10 and 20.
    for (int verstrichen = 0; verstrichen < fristMs; verstrichen += 10) {
        const timespec zehn { 0, 10 * 1000 * 1000 };
        nanosleep(&zehn, nullptr);
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
    }
    return -1;
}

// `pid` and every process below it, parents before their children, as /proc shows them now.
QList<pid_t> mitNachkommen(pid_t pid)
{
    QMultiMap<pid_t, pid_t> kinder;
    const QStringList eintraege = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &eintrag : eintraege) {
        bool zahl = false;
        const pid_t p = pid_t(eintrag.toInt(&zahl));
        if (!zahl)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
        // A process can end between the listing and this open; it is left out.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "PID (NAME) STATE PPID ...": the name may hold spaces and brackets.
        const QByteArray zeile = stat.readAll();
        // Cuts after the last bracket and the space behind it: "7 (a) b) S 3 ..." leaves "S 3
        // ...", so felder[1] is the parent, 3.
        const QList<QByteArray> felder = zeile.mid(zeile.lastIndexOf(')') + 2).split(' ');
        if (felder.size() > 1)
            kinder.insert(pid_t(felder[1].toInt()), p);
    }
    QList<pid_t> alle { pid };
    // The list grows while it is walked, which takes in grandchildren too; hence an index, since
    // appending can invalidate iterators.
    for (qsizetype i = 0; i < alle.size(); ++i)
        alle += kinder.values(alle[i]);
    return alle;
}

} // namespace

QString stapel(pid_t pid)
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    QString text;
    for (const pid_t p : mitNachkommen(pid)) {
        QFile befehl(QStringLiteral("/proc/%1/cmdline").arg(p));
        QByteArray zeile = befehl.open(QIODevice::ReadOnly) ? befehl.readAll() : QByteArray();
        // The kernel separates the arguments with NUL bytes.
        zeile.replace('\0', ' ');
        text += QStringLiteral("== Prozess %1: %2\n")
                    .arg(p)
                    .arg(QString::fromLocal8Bit(zeile.trimmed()));
        if (gdb.isEmpty()) {
            text += QStringLiteral("(kein gdb / no gdb: Debian's gdb gives the stacks)\n");
            continue;
        }
        // The process list was taken before the first gdb started, so no gdb appears in it. The 60
        // s hold for each process, not for the whole call.
        text += ausfuehren(gdb,
            { QStringLiteral("-nx"), QStringLiteral("-batch"), QStringLiteral("-p"),
                QString::number(p), QStringLiteral("-ex"), QStringLiteral("thread apply all bt") },
            60000)
                    .aus;
    }
    return text;
}

void anDenStarterBinden(pid_t starter)
{
    // Set before the parent is checked: the other way round, a starter dying in between would go
    // unnoticed. The kernel sends the signal when the thread that forked ends, so that thread has
    // to live as long as the child is needed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != starter)
        _exit(127); // the starter died before the line above
}

void binden(QProcess &p)
{
    // Read here, in the parent; inside the modifier getpid() would give the child's own number.
    const pid_t starter = getpid();
    p.setChildProcessModifier([starter] { anDenStarterBinden(starter); });
}

bool beenden(QProcess &p, int fristMs)
{
    if (p.state() == QProcess::NotRunning)
        return true;
    p.terminate();
    if (p.waitForFinished(fristMs))
        return true;
    p.kill();
    // SIGKILL cannot be caught or ignored, so this wait needs no deadline.
    p.waitForFinished(-1);
    return false;
}

Ergebnis ausfuehren(const QString &befehl, const QStringList &argumente, int fristMs,
    const QProcessEnvironment &umgebung)
{
    QProcess p;
    p.setProcessEnvironment(umgebung);
    p.setProcessChannelMode(QProcess::MergedChannels);
    binden(p);
    p.start(befehl, argumente);
    if (!p.waitForFinished(fristMs)) {
        // waitForFinished() is also false for a program that could not be started; the state, read
        // before beenden() changes it, tells the two apart.
        const bool lief = p.state() != QProcess::NotRunning;
        beenden(p);
        return { -1,
            (lief ? "timed out: " : "did not start: ") + befehl + "\n"
                + QString::fromLocal8Bit(p.readAll()) };
    }
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromLocal8Bit(p.readAll()) };
}

bool Prozess::starten(const QList<QByteArray> &argumente, const std::function<void()> &vorbereiten,
    const QProcessEnvironment &umgebung)
{
    // A child not yet reaped would be lost if m_pid were overwritten.
    if (argumente.isEmpty() || m_pid > 0)
        return false;
    // Made before the fork: the child only calls what is safe there.
    QList<const char *> argv;
    // argv only points into `argumente`, and envp into `eintraege`; both lists must stay unchanged
    // until exec. exec wants a null pointer at the end of each.
    for (const QByteArray &a : argumente)
        argv.append(a.constData());
    argv.append(nullptr);
    QList<QByteArray> eintraege;
    for (const QString &e : umgebung.toStringList())
        eintraege.append(e.toLocal8Bit());
    QList<const char *> envp;
    for (const QByteArray &e : eintraege)
        envp.append(e.constData());
    envp.append(nullptr);
    const pid_t starter = getpid();
    m_status = -1;
    m_pid = fork();
    if (m_pid == 0) {
        anDenStarterBinden(starter);
        if (vorbereiten)
            vorbereiten();
        execvpe(argv[0], const_cast<char *const *>(argv.data()),
            const_cast<char *const *>(envp.data()));
        // Reached only if exec failed. starten() has returned true in the parent by then; the
        // failure shows as wait status 32512 (127 << 8).
        _exit(127);
    }
    return m_pid > 0;
}

bool Prozess::laeuft()
{
    if (m_pid <= 0)
        return false;
    // Not a pure query: warten() reaps a child that has ended and stores its status.
    return warten(0) == -1;
}

int Prozess::warten(int fristMs)
{
    if (m_pid <= 0)
        return m_status;
    const int status = endeAbwarten(m_pid, fristMs);
    if (status != -1) {
        m_status = status;
        // Once reaped, the number may be given to another process, so it must not be signalled
        // again.
        m_pid = -1;
    }
    return status;
}

int Prozess::beenden(int fristMs)
{
    if (m_pid <= 0)
        return m_status;
    kill(m_pid, SIGTERM);
    if (warten(fristMs) == -1) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_status = status;
        m_pid = -1;
    }
    return m_status;
}

} // namespace pruefstand
