#pragma once

#include <QEvent>

#include <cmath>
#include <optional>

class QByteArray;
class QPixmap;
class QString;
class QStyle;
class QWidget;
class QWindow;

namespace oszi {

// How Qt behaves beyond its documented API, wherever the run time relies on it: each place is
// reached through here, or marked here, with what Qt does, the versions checked (Qt 6.4.2 of
// Debian 12, 6.8.2 of Debian 13, 6.11.2 of unstable; alike on all three unless said) and the
// test that pins it. Those tests carry the ctest label qt-verhalten (tests/CMakeLists.txt):
// on a new Qt, `ctest -L qt-verhalten` says what changed. Where the versions differ, the
// difference is decided here at run time, for a package built on one Qt runs on a newer one.
//
// Marked here, relied on where they are:
// - A lost display: Qt 6.4's and 6.8's X11 platform end the process with libc's exit(1),
//   6.11's asks the application to exit, where exit() emits aboutToQuit at once (6.4's emits
//   it only as its loop returns; Formular). The Wayland platform of all three ends the process
//   with _exit after its warning (waylandVerbindungVerloren), from either of its two reading
//   threads on 6.4 and 6.8. Pinned by tst_x11::verloreneAnzeige, tst_wayland::verloreneAnzeige.
// - Keys reach the focus widget of a window that is not active, before the window system says
//   the window has the focus (Schaltflaeche::keyPressEvent). Pinned by tst_tasten.
// - Qt's xcb platform selects on its window the structure, focus and crossing events and hands
//   each to the native event filters, a DestroyNotify too, which it does not report itself
//   (ZerstoerungsWaechter, ZeigerfokusWaechter, fenstersystem_xcb.cpp). Pinned by
//   tst_x11::zerstoertesFensterBeendetDasProgramm and tst_tasten.
// - Qt's xcb platform ignores a FocusIn of detail NotifyPointer (the focus PointerRoot over
//   the window; ZeigerfokusWaechter, fenstersystem_xcb.cpp). Pinned by tst_tasten.
// - Qt's xcb platform opens the display of its -display argument, else DISPLAY, and refuses a
//   screen number the server does not have, which libxcb up to 1.15 takes (anzeigeVon and
//   fragen, fenstersystem_xcb.cpp). Pinned by tst_anzeigen.
// - A platform that gives up with a fatal message of its own while Qt opens it (eglfs and
//   minimalegl without a device) is named then by QGuiApplication::platformName(), or else was
//   the last one Qt named trying (plattformVersuch; anwendung.cpp's message handler). Pinned by
//   tst_anzeigen (eglfs and minimalegl without a device).
// - Qt's Wayland library's screen and round trip, found by their symbols' names
//   (QtWaylandClient::QWaylandScreen's virtual table and display(),
//   QWaylandDisplay::forceRoundTrip), bring the connection to rest before Qt stops its reading
//   threads (rundreiseVorDemEnde, fenstersystem_wayland.cpp). Pinned by tst_wayland and
//   tst_hidpi_weston_1.5, which end by themselves, under load in scripts/belastung.
// - Qt's Wayland platform gives the compositor the application's desktop file name as the
//   window's app id (xdg_toplevel.set_app_id; app/main.cpp) and the widget's size limits as
//   the toplevel's, none as 0 (set_min_size, set_max_size; Fenstersystem::groesseFestlegen,
//   fenstersystem_wayland.cpp). Pinned by tst_wayland::dasProgrammBeimKompositor.
// - Qt's Wayland platform takes a window for hidden while the frame callback it waits for is
//   late (100 ms, QT_WAYLAND_FRAME_CALLBACK_TIMEOUT), and when the callback comes delivers no
//   update request that was pending meanwhile: the frame pacer does not wait for one it asked
//   for before the window was hidden (Anzeigetakt::faellig). Pinned by
//   tst_wayland::nachDemKlickZeichnetDerLauf (every callback late).
// - QLoggingCategory::installFilter: Qt 6.11 runs the new filter over every category before it
//   returns the one it replaces, so a filter that calls the one before it takes that one
//   first (anwendungOeffnen). Pinned by tst_anzeigen (the user's rules for qt.qpa shown as
//   they say).
// - The icon's own engine (panel/symbol.cpp): Qt's pixmap engine puts every image it hands out
//   into the pixmap cache, whose flush timer then stays pending, and a pending timer costs every
//   pump. What the icon hands out is pinned by tst_form1::symbol; Qt's part by no test (the
//   timer's cost is the benchmark's).
// - Qt's xcb connection selects XKB's NewKeyboardNotify and MapNotify, which tell the key
//   lookup of a new keyboard mapping (Tastenbelegung, fenstersystem_xcb.cpp). Pinned by
//   tst_tasten (a key mapped anew).
// - Qt's AT-SPI bridge gives AT-SPI a grouping as a panel and a list as a list, publishes the
//   Action interface for every object with an action interface, and gives every object with
//   a value the actions Increase and Decrease (Gruppe, MarkenZugang, zugang.cpp). Pinned by
//   tst_vorleser (the tree as Orca reads it).
// - Qt's own environment variables: QT_FATAL_WARNINGS ends the process at a warning when set to
//   anything but 0, and only at one its category lets through (warnungenTodlich,
//   anwendung.cpp; pinned by tst_anzeigen, warnings made fatal); QT_NO_GLIB has Qt take its own
//   event dispatcher rather than GLib's (anwendungVorbereiten; pinned by tst_formular);
//   QT_WAYLAND_RECONNECT has the Wayland platform connect again rather than end the process
//   (ausgabeNachDemStart; pinned by no test); QT_LINUX_ACCESSIBILITY_ALWAYS_ON has the AT-SPI
//   bridge start without asking the bus whether a screen reader runs (the benchmark's and the
//   test environment's accessibility bus; pinned by tst_vorleser).
// - Fusion draws an option through the proxy's drawControl for its label, but in the contents
//   rectangle of its own subElementRect, not the proxy's; 6.11's starts that rectangle a pixel
//   nearer the indicator than 6.4's and 6.8's (KnappeBeschriftung::drawControl and
//   subElementRect). Pinned by tst_form1::optionstextImEigenenRechteck.
// - Qt's own event dispatcher reads the clock once more a pump while any timer is pending, and
//   no more for a second; Fusion's drawing and a loaded QPixmap go through the pixmap cache,
//   whose flush timer is then pending for 30 s or more; Qt hands out timer ids from 1 on, a
//   freed one first (6.4.2, 6.11.2). The benchmark relies on all three to measure what a
//   pending timer costs a pump (bench/zeitgeber.cpp, which fails its run where a timer it
//   did not start is pending); pinned by no test, the figure is the benchmark's.

// Whether Qt's AT-SPI bridge announces a changed accessible name or description with the
// text itself. Qt 6.4 sends a reference to the object in its place, which Orca cannot speak,
// and the program sends the text itself; from Qt 6.5 on the bridge sends the text (6.8.2,
// 6.11.2), and a second announcement would double it. Pinned by tst_vorleser (each change
// heard once).
bool atspiSagtDenText();

// Where the program announces a change itself (Qt 6.4): the connection that Qt's AT-SPI
// bridge opens to the accessibility bus, which Qt names "a11y", the object path under which
// the bridge publishes an accessible object, by its QAccessible::uniqueId, and the path of
// the application's own object. Pinned by tst_vorleser (on 6.4.2: each change heard once,
// with its text; the tree read by those paths on all three).
QString atspiVerbindung();
QString atspiPfad(unsigned id);
QString atspiAnwendungspfad();

// Whether an event loop that has returned `rueckgabe` from exec() found the application told
// to exit: Qt's QEventLoop::exec() returns -1 at once then, without delivering an event
// (6.4.2, 6.8.2, 6.11.2). Pinned by tst_formular::beendenImLauf.
inline bool beendenAngefangen(int rueckgabe)
{
    return rueckgabe < 0;
}

// The logging category in which Qt names each platform plugin it tries ("Attempting to load
// Qt platform plugin", a debug message) and each it could not load ("Could not load" and
// "Could not find the Qt platform plugin", warnings). Pinned by tst_anzeigen.
extern const char PlattformKategorie[];

// The platform that Qt's message `text` of that category names, if it names one; `gefunden`
// is false where Qt found no such plugin ("Could not find"). The name
// stands in quotes: in "Attempting to load Qt platform plugin "xcb" with arguments ..." with
// its quotes and backslashes escaped, in "Could not load the Qt platform plugin "xcb" in ""
// even though it was found." and "Could not find the Qt platform plugin "bogus" in """ as it
// is, quotes in it included (6.4.2, 6.8.2, 6.11.2). Pinned by tst_anzeigen.
std::optional<QByteArray> plattformVersuch(const QString &text, bool &gefunden);

// Whether Qt's fatal message `text` is its own word that it could open no platform at all,
// rather than a platform's own reason for giving up (6.4.2, 6.8.2, 6.11.2). Pinned by
// tst_anzeigen.
bool qtGibtAuf(const QString &text);

// Whether Qt's warning `text` is its Wayland platform's word that the connection to the
// compositor broke (the same in 6.4.2, 6.8.2 and 6.11.2), after which Qt ends the process.
// Pinned by tst_wayland::verloreneAnzeige.
bool waylandVerbindungVerloren(const QString &text);

// Whether the window is maximised or full screen, as its QWindow has it. Qt 6.11 delivers the
// size of a new state to the widget, entering the state and leaving it, before the widget's
// own windowState() follows, while its QWindow has the state already; 6.4 and 6.8 change both
// first. Pinned by tst_wayland::maximiertUndVollbild.
bool maximiertOderVollbild(const QWidget &fenster);

// Whether Qt's Wayland platform tells the compositor a window's new geometry only while the
// window is exposed, and never again once it is: a window whose frame callback is late counts as
// hidden (above), so that a maximise or full screen the compositor configures meanwhile keeps
// the old geometry, and the compositor ends the program at its next commit, which has the new
// size (weston: "does not match the configured maximized state"). Qt 6.4.2 does so; 6.8.2 and
// 6.11.2 tell it whether exposed or not; the versions between are taken as 6.4. Pinned by
// tst_wayland::maximiertUndVollbild (every callback late).
bool waylandGroesseNurBelichtet();
// Has Qt tell the compositor the geometry of `fenster` anew: a geometry request that differs
// from the window's own only in its place reaches Qt's Wayland window, which keeps a toplevel
// window's place (a client has none) and sends the geometry it has (6.4.2).
void waylandGroesseNachreichen(QWindow &fenster);

// Whether Qt's Wayland platform may destroy a window's frame callback twice as it hides the
// window: the window's reset (at every hide, so at a close and at the widget's destruction)
// destroys a callback not yet answered, and the thread that reads the frame callbacks destroys
// it as the compositor's answer comes, neither under a lock; an answer taken while the main
// thread resets the window ends the process in the Wayland library ("wl_proxy_unref: Assertion
// 'proxy->refcount > 0' failed"). Qt 6.4.2 does so; 6.8.2 and 6.11.2 take a lock on both sides;
// the versions between are taken as 6.4. Where it does, the window waits for the answer before
// Qt hides it, with Qt's own wait for the frame callback
// (QtWaylandClient::QWaylandWindow::waitForFrameSync, found by its symbol's name), which returns
// once the reading thread has destroyed the callback and let go of it; it runs on the QWindow's
// visibleChanged(false), which Qt emits before it hides the native window, and nothing commits a
// frame in between (ohneOffenenRueckruf, Fenstersystem::anfragenVerfolgen,
// fenstersystem_wayland.cpp). Pinned by tst_wayland::schliessenOhneOffenenRueckruf (every
// callback late; skipped where Qt takes the lock).
bool waylandRueckrufDoppeltZerstoert();

// Whether `event` is the one in which Qt repaints a window's widgets: the native window's
// update request, which Qt forwards from the QWindow to its top-level widget, and in whose
// delivery to that widget every widget's due change is painted (6.4.2, 6.8.2, 6.11.2). Kept
// from the QWindow, it reaches no widget (the frame pacer's, UpdateAnfragen,
// fenstersystem_wayland.cpp); seen at the top-level widget, it tells of a frame being painted
// (the benchmark's bench/scheibe.cpp). Pinned by tst_anzeigetakt::widgetsMalenInDerAnfrage and
// tst_wayland::einCommitJeTakt.
inline bool malAnfrage(const QEvent &event)
{
    return event.type() == QEvent::UpdateRequest;
}

// The whole device pixel on which Qt puts a widget's edge that falls at `geraetepixel` (its
// window coordinate times the device pixel ratio): rounded half up, as Qt's painter clips a
// widget and its backing store places it (6.4.2, 6.8.2, 6.11.2). This is the one rounding of
// the program that is not runden()'s: an edge the program draws on the device grid meets a
// widget's only where it is rounded as Qt rounds it (Bildschirm::aufGeraetepixel). Pinned by
// tst_hidpi_1.5, tst_hidpi_xvfb_1.5 and tst_hidpi_weston_1.5 (einfassungAufGanzenGeraetepixeln: at
// ratio 1.5 the drawing area's left edge falls on 28.5, which Qt puts at 29, and no device pixel of
// the box is left unpainted).
inline double qtKante(double geraetepixel)
{
    return std::floor(geraetepixel + 0.5);
}

// Whether `stil` is Qt's Fusion style, by its name (QStyle::name(), "fusion" in any case).
// Pinned by tst_form1::linienWieImLayout (the tests run with Fusion).
bool fusion(const QStyle &stil);

// The image from which Qt's Fusion style draws a frame's line (a resource of Qt's, the same
// in 6.4.2, 6.8.2 and 6.11.2), or a null pixmap where this Qt has none, and the margins that
// Fusion draws it with (FusionRahmenAbstand pixels on every side). Fusion places the line below
// the frame's title by a margin that Qt 6.8 changed (the line two pixels higher than on 6.4);
// the run time draws it where 6.4 does for the panel's 11-pixel font: the image from
// FusionRahmenlinie pixels below the frame's top (its line is the image's second row).
// Pinned by tst_form1::linienWieImLayout.
const QPixmap &fusionRahmen();
inline constexpr int FusionRahmenlinie = 17;
inline constexpr int FusionRahmenAbstand = 6;

} // namespace oszi
