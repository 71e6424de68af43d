#pragma once

// A private Wayland compositor for a test: weston with its headless backend, on a socket of its
// own in a runtime folder of its own, started before the application object exists (so that Qt
// connects to it) and stopped when the test ends, or killed with the test should it die first.
// What weston writes is kept (protokoll()) for the test to show when it fails.
#include "kind.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class EigenerWeston
{
public:
    EigenerWeston()
    {
        char vorlage[] = "/tmp/oszi-wayland-XXXXXX";
        if (!mkdtemp(vorlage))
            return;
        m_laufzeit = vorlage; // mkdtemp makes it 0700, as Wayland asks
        m_socket = "oszi-" + QByteArray::number(getpid());
        const std::string pfad = (m_laufzeit + "/" + m_socket).toStdString();
        // The headless output's frames: it finishes a frame 16 ms after it began to draw it, so
        // with the default repaint window of 7 ms a client that draws every frame gets a frame
        // callback every 26 ms. A window of 16 ms makes it a 60 Hz display.
        m_konfiguration = m_laufzeit + "/weston.ini";
        if (FILE *k = std::fopen(m_konfiguration.constData(), "w")) {
            std::fputs("[core]\nrepaint-window=16\n", k);
            std::fclose(k);
        }

        // The socket appears in the runtime folder once weston listens: watched, not polled.
        const int beobachter = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(beobachter, m_laufzeit.constData(), IN_CREATE);
        m_protokoll = m_laufzeit + "/weston.log";
        const pid_t test = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            anDenTestBinden(test);
            setenv("XDG_RUNTIME_DIR", m_laufzeit.constData(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("DISPLAY");
            const int log = open(m_protokoll.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(log, 1);
            dup2(log, 2);
            const QByteArray socket = "--socket=" + m_socket;
            const QByteArray konfiguration = "--config=" + m_konfiguration;
            execlp("weston", "weston", "--backend=headless-backend.so", konfiguration.constData(),
                "--idle-time=0", socket.constData(), static_cast<char *>(nullptr));
            _exit(127);
        }
        struct stat st;
        // At most 20 waits of a second each: weston either listens, or has ended.
        for (int i = 0; i < 20 && m_pid > 0; ++i) {
            if (stat(pfad.c_str(), &st) == 0) {
                m_bereit = true;
                break;
            }
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            pollfd p { beobachter, POLLIN, 0 };
            if (poll(&p, 1, 1000) > 0) {
                char puffer[4096];
                while (read(beobachter, puffer, sizeof puffer) < 0 && errno == EINTR) { }
            }
        }
        close(beobachter);
    }
    ~EigenerWeston()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (!m_laufzeit.isEmpty()) {
            unlink((m_laufzeit + "/" + m_socket).constData());
            unlink((m_laufzeit + "/" + m_socket + ".lock").constData());
            unlink(m_konfiguration.constData());
            unlink(m_protokoll.constData());
            rmdir(m_laufzeit.constData());
        }
    }
    EigenerWeston(const EigenerWeston &) = delete;
    EigenerWeston &operator=(const EigenerWeston &) = delete;

    bool bereit() const { return m_bereit; }
    const QByteArray &laufzeit() const { return m_laufzeit; } // XDG_RUNTIME_DIR
    const QByteArray &socket() const { return m_socket; } // WAYLAND_DISPLAY
    // What weston has written so far.
    QByteArray protokoll() const
    {
        QByteArray text;
        if (FILE *f = std::fopen(m_protokoll.constData(), "r")) {
            char puffer[4096];
            for (size_t n; (n = std::fread(puffer, 1, sizeof puffer, f)) > 0;)
                text.append(puffer, qsizetype(n));
            std::fclose(f);
        }
        return text;
    }

private:
    pid_t m_pid = -1;
    bool m_bereit = false;
    QByteArray m_laufzeit;
    QByteArray m_socket;
    QByteArray m_konfiguration;
    QByteArray m_protokoll;
};
