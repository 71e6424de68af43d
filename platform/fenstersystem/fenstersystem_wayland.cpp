// The window system on Wayland: the window's size as a compositor sets it, the frames from the
// compositor's frame callbacks (on Qt 6.4 the last one's answer waited for before the window is
// hidden), a round trip to the compositor before Qt closes the connection, and the compositor's
// socket asked whether anything listens there when Qt could not open it.
#include "fenstersystem.h"

#include "qtverhalten.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace oszi {

namespace {

// Where Qt tells the compositor a new geometry of the window only while the window is exposed
// (qtverhalten.h): a size that the window took while it was not is told again as it shows
// again, before Qt paints it there (its expose), or before any frame that comes first.
class GroesseNachreichen final : public QObject
{
public:
    explicit GroesseNachreichen(QWindow &fenster)
        : QObject(&fenster)
        , m_fenster(fenster)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        const bool belichtet = event->type() == QEvent::Expose && m_fenster.isExposed();
        if (event->type() == QEvent::Resize && !m_fenster.isExposed())
            m_veraltet = true;
        else if (m_veraltet && (belichtet || malAnfrage(*event)))
            waylandGroesseNachreichen(m_fenster);
        // A window hidden again before its expose came has it told once more at the next.
        if (belichtet)
            m_veraltet = false;
        return false;
    }

private:
    QWindow &m_fenster;
    bool m_veraltet = false;
};

// Where Qt may destroy a window's pending frame callback twice as it hides the window
// (qtverhalten.h): waits, before Qt hides `fenster`, until the compositor has answered the frame
// callback of the window's last frame and Qt's thread that reads the answers has let go of it,
// with Qt's own wait for it. Between that and the hide nothing commits a frame, which would ask
// for another: no event is delivered, and a window that is no longer visible commits none. A
// compositor may not answer a window it does not show (minimised, on another workspace), or
// not yet: the wait ends after RueckrufFrist, a second, long past the few frames in which a
// compositor answers a window it shows, even on a loaded machine, and short enough for a close
// of a window that is not shown to go unnoticed; the hide goes on then as before.
constexpr int RueckrufFrist = 1000; // ms
void ohneOffenenRueckruf(QWindow &fenster)
{
    const void *plattform = fenster.handle();
    void *bibliothek
        = plattform ? dlopen("libQt6WaylandClient.so.6", RTLD_LAZY | RTLD_NOLOAD) : nullptr;
    if (!bibliothek)
        return;
    using Warten = bool (*)(void *, int);
    const auto *tabelle = static_cast<void *const *>(
        dlsym(bibliothek, "_ZTVN15QtWaylandClient17QWaylandShmWindowE"));
    const auto warten = reinterpret_cast<Warten>(
        dlsym(bibliothek, "_ZN15QtWaylandClient14QWaylandWindow16waitForFrameSyncEi"));
    if (tabelle && warten) {
        // The platform window is the QPlatformWindow part of Qt's Wayland window, which is a
        // QObject first: the whole window lies the part's offset to the top (its virtual
        // table's, in the C++ ABI) away, and is Qt's window of a raster surface where its own
        // virtual table is that class's (past the offset and the type).
        const auto *teil = *static_cast<const std::ptrdiff_t *const *>(plattform);
        void *ganz = const_cast<char *>(static_cast<const char *>(plattform)) + teil[-2];
        if (*static_cast<void *const *const *>(ganz) == tabelle + 2)
            warten(ganz, RueckrufFrist);
    }
    dlclose(bibliothek);
}

// Keeps the window at the panel's size outside maximised and full screen: a drag on the
// window's edge, or leaving the state, brings it back.
class FesteGroesse final : public QObject
{
public:
    FesteGroesse(QWidget &fenster, QSize groesse)
        : QObject(&fenster)
        , m_groesse(groesse)
    {
    }
    bool eventFilter(QObject *objekt, QEvent *event) override
    {
        auto *fenster = static_cast<QWidget *>(objekt);
        if (event->type() == QEvent::Resize && fenster->size() != m_groesse
            && !maximiertOderVollbild(*fenster))
            fenster->resize(m_groesse);
        // The native window exists once the widget is shown (a new one if Qt made it anew).
        if (event->type() == QEvent::Show && waylandGroesseNurBelichtet()) {
            QWindow *nativ = fenster->windowHandle();
            if (nativ && nativ != m_nativ) {
                m_nativ = nativ;
                nativ->installEventFilter(new GroesseNachreichen(*nativ));
            }
        }
        return false;
    }

private:
    QSize m_groesse;
    QPointer<QWindow> m_nativ;
};

// Hands the native window's update requests to the frame pacer; one it asked for is kept from
// Qt's widgets: the frame then repaints only what the pacer hands on, the trace and the
// markers, and reaches the display as one commit.
class UpdateAnfragen final : public QObject
{
public:
    UpdateAnfragen(QWindow &fenster, std::function<bool()> eingetroffen)
        : QObject(&fenster)
        , m_eingetroffen(std::move(eingetroffen))
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        return malAnfrage(*event) && m_eingetroffen();
    }

private:
    std::function<bool()> m_eingetroffen;
};

// Qt reads its Wayland connection in two threads of its own, one for the main queue (the
// main thread prepares each of its reads) and one for the frame callbacks, and stops both as
// the application is destroyed. Should the first be stopped while a read the main thread
// prepared for it is still pending, which a loaded machine makes likely (Qt 6.11: the thread
// has not yet woken for it), it ends without cancelling the read, and the second then waits
// in its own read for the first's for ever: the process never ends. A round trip to the
// compositor first, on the main thread, has both threads read and the first wait for the main
// thread's next preparation, which no longer comes: then both stop cleanly. Qt offers no API
// for the round trip before 6.5; its Wayland library's own functions are found by name where
// the library is loaded (qtverhalten.h), and nothing is done where they are not there.
void rundreiseVorDemEnde()
{
    const QScreen *monitor = QGuiApplication::primaryScreen();
    void *bibliothek
        = monitor ? dlopen("libQt6WaylandClient.so.6", RTLD_LAZY | RTLD_NOLOAD) : nullptr;
    if (!bibliothek)
        return;
    using Anzeige = void *(*)(const void *);
    using Rundreise = void (*)(void *);
    const auto *tabelle
        = static_cast<void *const *>(dlsym(bibliothek, "_ZTVN15QtWaylandClient14QWaylandScreenE"));
    const auto anzeige = reinterpret_cast<Anzeige>(
        dlsym(bibliothek, "_ZNK15QtWaylandClient14QWaylandScreen7displayEv"));
    const auto rundreise = reinterpret_cast<Rundreise>(
        dlsym(bibliothek, "_ZN15QtWaylandClient15QWaylandDisplay14forceRoundTripEv"));
    // Only a screen of Qt's Wayland connection (its virtual table's, past the offset and the
    // type), not the placeholder Qt has while the compositor shows no output.
    const void *handle = monitor->handle();
    if (tabelle && anzeige && rundreise && handle
        && *static_cast<void *const *const *>(handle) == tabelle + 2) {
        if (void *verbindung = anzeige(handle))
            rundreise(verbindung);
    }
    dlclose(bibliothek);
}

// Once per application, when its first window is set up on Wayland; Qt calls it as the
// application is destroyed, before its platform goes.
void vorDemEndeVormerken()
{
    static std::once_flag einmal;
    std::call_once(einmal, [] { qAddPostRoutine(rundreiseVorDemEnde); });
}

class Wayland final : public Fenstersystem
{
public:
    bool bedient(const QByteArray &plattform) const override
    {
        // Qt's Wayland platforms: "wayland", and one for each kind of graphics
        // ("wayland-egl", "wayland-brcm").
        return plattform.startsWith("wayland");
    }

    void groesseFestlegen(QWidget &fenster, QSize groesse) const override
    {
        // Qt would hold the window to its maximum size, where a client must take the
        // compositor's (Qt's own title bar offers maximise, a shortcut can ask); the limits
        // reach the compositor as the toplevel's (qtverhalten.h).
        Fenstersystem::groesseFestlegen(fenster, groesse);
        vorDemEndeVormerken();
        fenster.setMinimumSize(0, 0);
        fenster.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        fenster.installEventFilter(new FesteGroesse(fenster, groesse));
    }

    bool anfragenVerfolgen(QWindow &fenster, std::function<bool()> eingetroffen) const override
    {
        fenster.installEventFilter(new UpdateAnfragen(fenster, std::move(eingetroffen)));
        // Qt emits it before it hides the native window, which it may make anew at the next
        // show: the QWindow stays.
        if (waylandRueckrufDoppeltZerstoert())
            QObject::connect(
                &fenster, &QWindow::visibleChanged, &fenster, [&fenster](bool sichtbar) {
                    if (!sichtbar)
                        ohneOffenenRueckruf(fenster);
                });
        return true;
    }

    Befund warumNicht(const QByteArray &, const Startangaben &) const override;
};

Befund Wayland::warumNicht(const QByteArray &, const Startangaben &) const
{
    const QByteArray uebergeben = qgetenv("WAYLAND_SOCKET");
    if (!uebergeben.isEmpty())
        // Handed over by the compositor that started the program.
        return { "keine Wayland-Verbindung über WAYLAND_SOCKET=" + uebergeben.toStdString(),
            "no Wayland connection through WAYLAND_SOCKET=" + uebergeben.toStdString() };
    // Where libwayland looks: WAYLAND_DISPLAY, "wayland-0" by default, in XDG_RUNTIME_DIR
    // unless it is a path.
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    const std::string herkunft
        = name.isEmpty() ? std::string("wayland-0") : "WAYLAND_DISPLAY=" + name.toStdString();
    if (name.isEmpty())
        name = "wayland-0";
    QByteArray pfad = name;
    if (!name.startsWith('/')) {
        const QByteArray ordner = qgetenv("XDG_RUNTIME_DIR");
        if (ordner.isEmpty())
            return { "kein Wayland-Compositor unter " + herkunft
                    + ", da XDG_RUNTIME_DIR nicht gesetzt ist",
                "no Wayland compositor at " + herkunft + ", as XDG_RUNTIME_DIR is not set" };
        pfad = ordner + '/' + name;
    }
    // Qt has given up on it: a connection of our own tells whether anything listens there. It
    // does not wait: a compositor whose queue of connections is full listens all the same.
    bool erreicht = false;
    sockaddr_un adresse {};
    adresse.sun_family = AF_UNIX;
    if (size_t(pfad.size()) < sizeof adresse.sun_path) {
        std::memcpy(adresse.sun_path, pfad.constData(), size_t(pfad.size()));
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        erreicht = s >= 0
            && (::connect(s, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse) == 0
                || errno == EAGAIN);
        if (s >= 0)
            close(s);
    }
    if (!erreicht)
        return { "kein Wayland-Compositor unter " + herkunft,
            "no Wayland compositor at " + herkunft };
    return { "der Wayland-Compositor unter " + herkunft
            + " antwortet, doch Qt konnte ihn nicht öffnen",
        "the Wayland compositor at " + herkunft + " answers, but Qt could not open it" };
}

} // namespace

const Fenstersystem &waylandFenstersystem()
{
    static const Wayland wayland;
    return wayland;
}

} // namespace oszi
