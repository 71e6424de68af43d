#pragma once

// The processes a test, the benchmark or a script starts (an X server, a compositor, a bus, the
// program): each is tied to the process that starts it, so that it ends with it (it gets
// SIGTERM when its starter dies, a timeout or a crash included, and does not live on under
// init), and is ended with SIGTERM first, so that it can clean up after itself (Xvfb its
// socket and lock file), with a deadline after which it is killed.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>

namespace pruefstand {

// How long a child has to end after SIGTERM before it is killed.
inline constexpr int EndeFristMs = 10000;

// In the child between fork() and exec(): it gets SIGTERM when `starter` ends. Ends the child
// at once if the starter has ended already.
void anDenStarterBinden(pid_t starter);

// A child that QProcess starts, tied to this process.
void binden(QProcess &p);
// Ends a child that QProcess started: SIGTERM, `fristMs` to end, then SIGKILL. True if it had
// ended or ended on SIGTERM.
bool beenden(QProcess &p, int fristMs = EndeFristMs);

// A program run to its end, tied to this process, its output and errors merged; ended (as
// above) if it is not done within `fristMs`.
struct Ergebnis
{
    int rc = -1; // its exit status; -1 if it did not end by itself or crashed
    QString aus; // standard output and standard error, merged
};
Ergebnis ausfuehren(const QString &befehl, const QStringList &argumente, int fristMs = 240000,
    const QProcessEnvironment &umgebung = QProcessEnvironment::systemEnvironment());

// Every thread's stack of `pid` and of each process below it (gdb's backtraces, one block a
// process), for a process that hangs; a line saying why where gdb cannot give them.
QString stapel(pid_t pid);

// A child started with fork() and exec(), for what must start before Qt's application object
// exists or needs its file descriptors set up before exec (an X server, a compositor).
class Prozess
{
public:
    Prozess() = default;
    ~Prozess() { beenden(); }
    Prozess(const Prozess &) = delete;
    Prozess &operator=(const Prozess &) = delete;

    // Starts `argumente[0]`, looked up in PATH, with the environment `umgebung` (made before
    // the fork); `vorbereiten` runs in the child before exec and may only call what is
    // async-signal-safe (dup2, close, open): no setenv, no allocation.
    bool starten(const QList<QByteArray> &argumente, const std::function<void()> &vorbereiten = {},
        const QProcessEnvironment &umgebung = QProcessEnvironment::systemEnvironment());
    pid_t pid() const { return m_pid; }
    // Whether it has not ended yet.
    bool laeuft();
    // Waits up to `fristMs` for it to end by itself; its wait status, or -1 if it still runs.
    int warten(int fristMs);
    // SIGTERM, `fristMs` to end, then SIGKILL; its wait status (-1 if it never ran).
    int beenden(int fristMs = EndeFristMs);

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

} // namespace pruefstand
