#pragma once

class QPixmap;
class QString;
class QWidget;

namespace oszi {

// Where the run time depends on how Qt behaves beyond its documented API, and that behaviour
// differs between Qt versions, the difference is decided here, at run time: a package built
// on one Qt runs on a newer one. Each was checked on Qt 6.4.2 (Debian 12), 6.8.2 (Debian 13)
// and 6.11.2 (unstable); the test named pins it. The other places that rely on Qt's own
// behaviour, the same on all three, say so where they are:
// - the frame pacer's update requests kept from Qt's widgets (UpdateAnfragen,
//   fenstersystem_wayland.cpp; tst_wayland::einCommitJeTakt),
// - the platforms Qt tried, read from its "qt.qpa.plugin" messages ("Attempting to load Qt
//   platform plugin", "Could not load" and "Could not find the Qt platform plugin", the name
//   in quotes), and its abort as the end of a failed start (anwendung.cpp; tst_anzeigen),
// - a lost display: Qt 6.4's and 6.8's X11 platform end the process with libc's exit(1),
//   6.11's asks the application to exit, where exit() emits aboutToQuit at once (6.4's emits
//   it only as its loop returns; Formular; tst_x11::verloreneAnzeige), and the Wayland
//   platform of all three ends the process with _exit after its warning, from either of its
//   two reading threads on 6.4 and 6.8 (waylandVerbindungVerloren, anwendung.cpp),
// - the icon's own engine, for Qt's pixmap engine would scale the images (symbol.cpp;
//   tst_installation),
// - keys reaching the focus widget of a window that is not active (Schaltflaeche; tst_tasten),
// - AT-SPI's object path and Qt's bus connection named "a11y" (zugang.cpp; tst_vorleser),
// - Qt's Wayland library's round trip and screen, found by their symbols' names, to bring the
//   connection to rest before Qt stops its reading threads (fenstersystem_wayland.cpp;
//   tst_hidpi_weston_* and tst_wayland end by themselves, under load in scripts/belastung).

// Whether Qt's AT-SPI bridge announces a changed accessible name or description with the
// text itself. Qt 6.4 sends a reference to the object in its place, which Orca cannot speak,
// and the program sends the text itself; from Qt 6.5 on the bridge sends the text, and a
// second announcement would double it. Pinned by tst_vorleser (each change heard once).
bool atspiSagtDenText();

// Whether an event loop that has returned `rueckgabe` from exec() found the application told
// to exit: Qt's QEventLoop::exec() returns -1 at once then, without delivering an event.
// Pinned by tst_formular::beendenImLauf.
inline bool beendenAngefangen(int rueckgabe)
{
    return rueckgabe < 0;
}

// Whether Qt's fatal message `text` is its own word that it could open no platform at all
// ("This application failed to start because no Qt platform plugin could be initialized."),
// rather than a platform's own reason for giving up. Pinned by tst_anzeigen.
bool qtGibtAuf(const QString &text);

// Whether Qt's warning `text` is its Wayland platform's word that the connection to the
// compositor broke ("The Wayland connection broke. Did the Wayland compositor die?", the same
// in 6.4, 6.8 and 6.11), after which Qt ends the process. Pinned by
// tst_wayland::verloreneAnzeige.
bool waylandVerbindungVerloren(const QString &text);

// Whether the window is maximised or full screen, as its QWindow has it. Qt 6.11 delivers the
// size of a new state to the widget, entering the state and leaving it, before the widget's
// own windowState() follows, while its QWindow has the state already; 6.4 and 6.8 change both
// first. Pinned by tst_wayland::maximiertUndVollbild.
bool maximiertOderVollbild(const QWidget &fenster);

// The image from which Qt's Fusion style draws a frame's line (a resource of Qt's, the same
// in 6.4, 6.8 and 6.11), or a null pixmap where this Qt has none. Fusion places the line below
// the frame's title by a margin that Qt 6.8 changed (the line two pixels higher than on 6.4);
// the run time draws it where 6.4 does for the panel's 11-pixel font: the image from
// FusionRahmenlinie pixels below the frame's top (its line is the image's second row).
// Pinned by tst_form1::linienWieImLayout.
const QPixmap &fusionRahmen();
inline constexpr int FusionRahmenlinie = 17;

} // namespace oszi
