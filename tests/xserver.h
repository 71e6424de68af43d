#pragma once

// A private X server for a test: Xvfb on a free display, started before the application
// object exists (so that Qt connects to it) and stopped when the test ends, or killed with the
// test should it die first. What the server writes goes to the test's own stderr.
#include "kind.h"

#include <QByteArray>
#include <QList>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

class EigenerXServer
{
public:
    // `bildschirm`: Xvfb's screen, width x height x depth. `weitere`: Xvfb's other options;
    // by default -noreset, since otherwise the server resets whenever its last client goes
    // (the program a test has just ended), and a program started in that moment can fail to
    // connect.
    explicit EigenerXServer(
        const char *bildschirm = "1024x768x24", const QList<QByteArray> &weitere = { "-noreset" })
    {
        int rohr[2];
        if (pipe(rohr) != 0)
            return;
        // Made before the fork: the child only calls what is safe there.
        const QByteArray fd = QByteArray::number(rohr[1]);
        QList<const char *> argumente { "Xvfb", "-displayfd", fd.constData(), "-screen", "0",
            bildschirm, "-nolisten", "tcp" };
        for (const QByteArray &w : weitere)
            argumente.append(w.constData());
        argumente.append(nullptr);
        const pid_t test = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            anDenTestBinden(test);
            close(rohr[0]);
            execvp("Xvfb", const_cast<char *const *>(argumente.data()));
            _exit(127);
        }
        close(rohr[1]);
        char puffer[32] = {};
        ssize_t n = 0, gelesen;
        while (n < ssize_t(sizeof puffer) - 1
            && (gelesen = read(rohr[0], puffer + n, sizeof puffer - 1 - n)) > 0) {
            n += gelesen;
            if (puffer[n - 1] == '\n')
                break;
        }
        close(rohr[0]);
        if (n > 0)
            m_anzeige = ":" + QByteArray(puffer, int(n)).trimmed();
    }
    ~EigenerXServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    EigenerXServer(const EigenerXServer &) = delete;
    EigenerXServer &operator=(const EigenerXServer &) = delete;

    // ":N", or empty if the server did not start.
    const QByteArray &anzeige() const { return m_anzeige; }

private:
    pid_t m_pid = -1;
    QByteArray m_anzeige;
};
