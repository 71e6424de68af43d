#include "weston.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pruefstand {

EigenerWeston::EigenerWeston()
{
    char vorlage[] = "/tmp/oszi-wayland-XXXXXX";
    if (!mkdtemp(vorlage))
        return;
    m_ordner = vorlage; // mkdtemp makes it 0700, as Wayland asks
    m_socket = "oszi-" + QByteArray::number(getpid());
    const std::string pfad = (m_ordner + "/" + m_socket).toStdString();
    // The headless output's frames: it finishes a frame 16 ms after it began to draw it, so
    // with the default repaint window of 7 ms a client that draws every frame gets a frame
    // callback every 26 ms. A window of 16 ms makes it a 60 Hz display.
    m_konfiguration = m_ordner + "/weston.ini";
    if (FILE *k = std::fopen(m_konfiguration.constData(), "w")) {
        std::fputs("[core]\nrepaint-window=16\n", k);
        std::fclose(k);
    }

    // The socket's file appears in the runtime folder with weston's bind: watched, not polled.
    const int beobachter = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(beobachter, m_ordner.constData(), IN_CREATE);
    m_protokoll = m_ordner + "/weston.log";
    // Its own runtime folder, and no display to be a client of.
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromLocal8Bit(m_ordner));
    umgebung.remove(QStringLiteral("WAYLAND_DISPLAY"));
    umgebung.remove(QStringLiteral("DISPLAY"));
    const QByteArray protokoll = m_protokoll;
    m_weston.starten(
        { "weston", "--backend=headless-backend.so", "--config=" + m_konfiguration, "--idle-time=0",
            "--socket=" + m_socket },
        [protokoll] {
            const int log = open(protokoll.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(log, 1);
            dup2(log, 2);
        },
        umgebung);
    // The socket's file exists from weston's bind on, but a client is refused until its listen,
    // which a loaded machine can hold back: ready is when a connection is taken. Until the file
    // is there its creation is waited for; from then on, between two tries, 10 ms.
    sockaddr_un adresse {};
    adresse.sun_family = AF_UNIX;
    if (pfad.size() >= sizeof adresse.sun_path) {
        close(beobachter);
        return;
    }
    std::memcpy(adresse.sun_path, pfad.c_str(), pfad.size() + 1);
    const auto nimmtAn = [&adresse] {
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool ja = s >= 0
            && ::connect(s, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse) == 0;
        if (s >= 0)
            close(s);
        return ja;
    };
    // At most 20 s: weston either takes a connection, or has ended.
    QElapsedTimer seit;
    seit.start();
    struct stat st;
    while (seit.elapsed() < 20000 && m_weston.laeuft()) {
        if (stat(pfad.c_str(), &st) == 0) {
            if (nimmtAn()) {
                m_bereit = true;
                break;
            }
            const timespec zehn { 0, 10 * 1000 * 1000 };
            nanosleep(&zehn, nullptr);
            continue;
        }
        pollfd p { beobachter, POLLIN, 0 };
        if (poll(&p, 1, 1000) > 0) {
            char puffer[4096];
            while (read(beobachter, puffer, sizeof puffer) < 0 && errno == EINTR) { }
        }
    }
    close(beobachter);
}

EigenerWeston::~EigenerWeston()
{
    m_weston.beenden();
    if (!m_ordner.isEmpty()) {
        unlink((m_ordner + "/" + m_socket).constData());
        unlink((m_ordner + "/" + m_socket + ".lock").constData());
        unlink(m_konfiguration.constData());
        unlink(m_protokoll.constData());
        rmdir(m_ordner.constData());
    }
}

QByteArray EigenerWeston::protokoll() const
{
    QFile f(QFile::decodeName(m_protokoll));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace pruefstand
