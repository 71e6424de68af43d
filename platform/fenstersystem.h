#pragma once

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace oszi {

// What the run time asks of the window system beyond what Qt offers. On X11 these talk to Qt's
// own X connection (fenstersystem_xcb.cpp), but for x11Fragen, which makes one of its own;
// built without xcb (fenstersystem_ohne.cpp), or running on another platform, they do
// nothing.

// Watches for the native window of `fenster` being destroyed by another client (X11's
// XDestroyWindow, which Qt does not report) and then calls `verloren`, for as long as the
// returned object lives.
class Fensterwaechter
{
public:
    virtual ~Fensterwaechter() = default;
};
std::unique_ptr<Fensterwaechter> fensterBewachen(
    const QWidget &fenster, std::function<void()> verloren);

// A key held down reaches the program as presses only, and one release at the end (XKB's
// detectable auto-repeat, for this client): the X server otherwise sends a release and a
// press for every repeat, and a pump that sees the release before its press arrives cannot
// tell the repeat from a real release. This is one half of "a held key is one click"; the
// other is the command button's record of the keys it holds (Schaltflaeche), which drops the
// repeated presses and covers the window systems without this flag.
void tastenwiederholungOhneLoslassen();

// Whether the key Qt calls `taste` (Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter) is held down on
// the keyboard now, wherever the focus is; nothing where the window system cannot say. The
// command button asks when it takes the focus (Schaltflaeche): a key that went down while
// another window or control had the focus is not its own.
std::optional<bool> tasteGedrueckt(int taste);

// Why the X display `anzeige` (DISPLAY's form) cannot be opened, asked on a connection of its
// own once Qt has given up on it (never before: a server started with -terminate would end
// with that connection, and one that resets when its last client leaves may refuse the next).
// Built without xcb, nothing is known.
struct X11Antwort
{
    enum Art {
        Unbekannt,
        Erreichbar, // the server accepts a connection
        // No server answers, or one answered and refused the client: libxcb then writes the
        // server's reason to stderr, and only then.
        Unerreichbar,
        KeinBildschirm, // the server has no screen of that number
        KeinName, // not a display name
    };
    Art art = Unbekannt;
    int bildschirm = 0; // the screen asked for
};
X11Antwort x11Fragen(const char *anzeige);

} // namespace oszi
