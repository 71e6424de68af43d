#pragma once

// A private X server for a test: Xvfb on a free display, started before the application
// object exists (so that Qt connects to it) and stopped when the test ends, or killed with the
// test should it die first. What the server writes goes to the test's own stderr. Tests that
// run at once start their servers one after the other: two Xvfb looking for a free display at
// the same moment can both try the same one, and the loser removes the winner's socket.
#include "kind.h"

#include <QByteArray>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

class EigenerXServer
{
public:
    EigenerXServer()
    {
        const int sperre = open("/tmp/oszi-xvfb-start.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (sperre >= 0)
            flock(sperre, LOCK_EX); // released when the server has its display, below
        int rohr[2];
        if (pipe(rohr) != 0) {
            if (sperre >= 0)
                close(sperre);
            return;
        }
        const pid_t test = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            anDenTestBinden(test);
            close(rohr[0]);
            const QByteArray fd = QByteArray::number(rohr[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1024x768x24",
                "-nolisten", "tcp", static_cast<char *>(nullptr));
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
        if (sperre >= 0)
            close(sperre);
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
