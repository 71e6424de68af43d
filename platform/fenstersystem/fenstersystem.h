#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

class QSize;
class QWidget;
class QWindow;

namespace oszi {

// What is wrong with a display, or what it is called, in both languages.
struct Befund
{
    std::string deutsch, englisch;
};

// What the start knows of a display Qt did not open: the command line as it was before Qt took
// its own arguments from it, and what each window system noted before Qt tried it
// (Fenstersystem::vormerken).
struct Startangaben
{
    QList<QByteArray> argumente;
    // The local sockets of the displays named that existed before Qt tried them.
    QList<QByteArray> vorhandeneSockets;
};

// Watches a window for as long as it lives: for its being destroyed by another client
// (fensterBewachen), for the pointer's keyboard focus (zeigerfokusBewachen).
class Fensterwaechter
{
public:
    virtual ~Fensterwaechter() = default;
};

// What the run time asks of the window system beyond what Qt offers, one implementation a
// platform: X11 through Qt's own xcb connection (fenstersystem_xcb.cpp), Wayland
// (fenstersystem_wayland.cpp), and none, this class's own answers, for every other platform
// and for a build without the one Qt opened (CMakeLists.txt). Nothing else in the program asks
// which platform it runs on.
class Fenstersystem
{
public:
    // The window system of the platform Qt has opened (none before Qt has opened one).
    static const Fenstersystem &offenes();
    // The one for Qt's platform plugin `plattform` ("xcb", "wayland", "wayland-egl"), or none's.
    static const Fenstersystem &fuer(const QByteArray &plattform);

    virtual ~Fenstersystem() = default;

    // The window's size. On most window systems it is held to `groesse` (no resizing, no
    // maximise button). A Wayland compositor that maximises the window or shows it full screen
    // gives it that state's size and ends a client that keeps another: there the window has no
    // size limits, takes those states' size with the panel in its top-left corner, and is
    // brought back to `groesse` outside them; a size it took while Qt counted it hidden is told
    // to the compositor again as it shows again (qtverhalten.h).
    virtual void groesseFestlegen(QWidget &fenster, QSize groesse) const;

    // Calls `verloren` when the native window of `fenster` is destroyed by another client
    // (X11's XDestroyWindow, which Qt does not report), for as long as the returned object lives;
    // nullptr where no other client can.
    virtual std::unique_ptr<Fensterwaechter> fensterBewachen(
        const QWidget &fenster, std::function<void()> verloren) const;

    // Whether the window's update requests come at the display's pace (Wayland's frame
    // callbacks), so that the frame pacer can take its frames from them. Where they do,
    // `eingetroffen` is called as each arrives at `fenster`; one it returns true for is the
    // pacer's and is kept from Qt's widgets, which would repaint every control for it. Where
    // Qt may destroy an unanswered frame callback twice as it hides the window, the window then
    // waits before it is hidden for the compositor's answer to its last frame (qtverhalten.h).
    virtual bool anfragenVerfolgen(QWindow &fenster, std::function<bool()> eingetroffen) const;

    // Calls `geaendert(true)` when the window `fenster` takes the keyboard without Qt making
    // it the active window, and `geaendert(false)` when it loses it again, for as long as the
    // returned object lives: on X11 with the input focus at PointerRoot (no window manager, as
    // under xinit or in a kiosk) the keys go to the window under the pointer, which Qt does not
    // count as focused. nullptr where the window system has no such focus.
    virtual std::unique_ptr<Fensterwaechter> zeigerfokusBewachen(
        const QWidget &fenster, std::function<void(bool)> geaendert) const;

    // A key held down reaches the program as presses only, and one release at the end (XKB's
    // detectable auto-repeat, for this client): the X server otherwise sends a release and a
    // press for every repeat, and a pump that sees the release before its press arrives cannot
    // tell the repeat from a real release. The command button drops the repeated presses
    // (Schaltflaeche).
    virtual void tastenwiederholungOhneLoslassen() const;

    // Which of the keys Qt calls `tasten` (Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter) are
    // held down on the keyboard now, wherever the focus is: bit i for tasten[i], none for a key
    // the window system does not know; nothing where it cannot say. One question for them all
    // (X11: one request, the keys' codes known from the keyboard mapping). The command button
    // asks when it takes the focus (Schaltflaeche).
    virtual std::optional<unsigned> tastenGedrueckt(std::span<const int> tasten) const;

    // Notes in `start`, before Qt tries any platform, what may be gone once Qt has given up
    // (a display's socket, which an X server started with -terminate removes as it ends with
    // Qt's connection). It asks no display.
    static void vormerken(Startangaben &start);

    // Why Qt could not open this window system's display for the platform `plattform`, asked
    // once Qt has given up on it (never before: an X server started with -terminate would end
    // with the question's connection, and one that resets when its last client leaves may
    // refuse the next). A question to a display takes at most a second, writes nothing and
    // cannot keep the process from ending; where no reason can be found, the answer says so.
    virtual Befund warumNicht(const QByteArray &plattform, const Startangaben &start) const;

    // The display Qt opened for `plattform`, named for a message about it ("the X display :1").
    virtual Befund anzeigeName(const QByteArray &plattform, const Startangaben &start) const;

    // Whether this one serves Qt's platform plugin `plattform`.
    virtual bool bedient(const QByteArray &plattform) const;

protected:
    // This window system's part of vormerken().
    virtual void vorDemOeffnen(Startangaben &start) const;
    Fenstersystem() = default;
};

} // namespace oszi
