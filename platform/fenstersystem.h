#pragma once

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace oszi {

// What the run time asks of the window system beyond what Qt offers. On X11 both talk to Qt's
// own X connection (fenstersystem_xcb.cpp); built without xcb (fenstersystem_ohne.cpp), or
// running on another platform, they do nothing.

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
// command button asks when it takes the focus back (Schaltflaeche): a key pressed or released
// while another window had the focus never reached it.
std::optional<bool> tasteGedrueckt(int taste);

// Before the application exists, on a connection of its own: the colour depth of the X
// display `anzeige` (DISPLAY's form), 0 where it cannot be asked (built without xcb), or -1
// when no X server answers there.
int x11Farbtiefe(const char *anzeige);

} // namespace oszi
