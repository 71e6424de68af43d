/*
 * Works out which platforms Qt will try and probes X11 and Wayland for each until one is usable.
 * The two probes share one convention with anzeigeFehler: an empty string means no objection, any
 * other text is the finished message. Everything is read from the environment at the time of the
 * call, and no state is kept between calls.
 */
#include "anzeige.h"

#include "fenstersystem.h"

#include <QByteArray>
#include <QList>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace oszi {

namespace {

// The lowest depth the window is drawn at; below it Qt's drawing has no format to work in.
constexpr int MindestFarbtiefe = 15;

std::string x11Fehler()
{
    const QByteArray anzeige = qgetenv("DISPLAY");
    if (anzeige.isEmpty())
        return "keine grafische Anzeige (DISPLAY ist nicht gesetzt) / no display (DISPLAY is "
               "not set)";
    const int tiefe = x11Farbtiefe(anzeige.constData());
    if (tiefe < 0)
        return "kein X-Server unter DISPLAY=" + anzeige.toStdString()
            + " / no X server at DISPLAY=" + anzeige.toStdString();
    // A depth of 8 is refused and 24 passes. A depth of 0 passes as well: only a negative answer
    // counts as no server.
    if (tiefe > 0 && tiefe < MindestFarbtiefe)
        return "die X-Anzeige " + anzeige.toStdString() + " hat " + std::to_string(tiefe)
            + " Bit Farbtiefe, das Fenster braucht mindestens " + std::to_string(MindestFarbtiefe)
            + " / the X display " + anzeige.toStdString() + " has a colour depth of "
            + std::to_string(tiefe) + " bits, the window needs at least "
            + std::to_string(MindestFarbtiefe);
    return {};
}

std::string waylandFehler()
{
    // Where libwayland looks: WAYLAND_DISPLAY, "wayland-0" by default, in XDG_RUNTIME_DIR
    // unless it is a path.
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = "wayland-0";
    QByteArray pfad = name;
    // With XDG_RUNTIME_DIR=/run/user/1000, "wayland-0" becomes /run/user/1000/wayland-0. An
    // absolute name is used as it stands and needs no runtime directory.
    if (!name.startsWith('/')) {
        const QByteArray laufzeit = qgetenv("XDG_RUNTIME_DIR");
        if (laufzeit.isEmpty())
            return "kein Wayland-Compositor: XDG_RUNTIME_DIR ist nicht gesetzt / no Wayland "
                   "compositor: XDG_RUNTIME_DIR is not set";
        pfad = laufzeit + '/' + name;
    }
    sockaddr_un adresse {};
    adresse.sun_family = AF_UNIX;
    bool erreicht = false;
    // Strictly less, because memcpy brings no terminator: the byte left over from the zeroed
    // structure ends the path. A path that does not fit is not tried and counts as unreachable.
    if (size_t(pfad.size()) < sizeof adresse.sun_path) {
        std::memcpy(adresse.sun_path, pfad.constData(), size_t(pfad.size()));
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Connecting, rather than looking for the file, also catches a socket left behind by a
        // compositor that has ended.
        erreicht = s >= 0
            && connect(s, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse) == 0;
        if (s >= 0)
            close(s);
    }
    if (!erreicht)
        return "kein Wayland-Compositor unter WAYLAND_DISPLAY=" + name.toStdString()
            + " / no Wayland compositor at WAYLAND_DISPLAY=" + name.toStdString();
    return {};
}

} // namespace

std::string anzeigeFehler()
{
    QByteArray plattformen = "xcb";
    const QByteArray sitzung = qgetenv("XDG_SESSION_TYPE");
    // Lower case, so that a value like "ubuntu:GNOME" matches "gnome" below.
    const QByteArray desktop
        = qgetenv("XDG_CURRENT_DESKTOP").toLower() + qgetenv("XDG_SESSION_DESKTOP").toLower();
    // Qt 6.4 follows a Wayland session, but not GNOME's, where it stays with X11.
    if (sitzung == "wayland" && !desktop.contains("gnome"))
        plattformen = "wayland";
    // A variable that is set but empty leaves the session's choice in force.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        plattformen = qgetenv("QT_QPA_PLATFORM");

    std::string erster;
    for (const QByteArray &eintrag : plattformen.split(';')) {
        // A platform's name may carry options after a colon ("xcb:…").
        const QByteArray plattform = eintrag.split(':').first().trimmed();
        std::string fehler;
        if (plattform == "xcb")
            fehler = x11Fehler();
        else if (plattform.startsWith("wayland"))
            fehler = waylandFehler();
        else
            return {}; // offscreen, vnc, …: Qt reports on them itself
        if (fehler.empty())
            return {};
        // The first failure is kept, as it concerns the platform preferred most. With
        // "wayland;xcb", no compositor and a working X server, the second round returns empty and
        // this text is dropped.
        if (erster.empty())
            erster = fehler;
    }
    return erster;
}

} // namespace oszi
