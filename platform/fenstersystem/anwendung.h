#pragma once

#include <memory>

class QApplication;

namespace oszi {

// The process-wide choices made before the application object exists: Qt's own event
// dispatcher rather than GLib's, unless the user has chosen (QT_NO_GLIB set, empty for GLib's),
// since the sweep pumps once a step and one pump call through Qt's dispatcher costs less.
// Every service the window uses (input methods, the accessibility bridge over D-Bus, timers,
// the window system) works with either; what only GLib's loop brings is the GTK platform
// theme's live changes (see the README).
void anwendungVorbereiten();

// Makes the application object on the display Qt chooses: Qt tries its platforms as it always
// does (the -platform and -display arguments, QT_QPA_PLATFORM, WAYLAND_DISPLAY, DISPLAY, the
// session type), and the program opens wherever a plain Qt window opens. Where Qt can open
// none, or the one it opened has no screen or too few colours for the window, one line goes to
// stderr, German and English, naming each platform tried with its display and what is wrong
// there, and the process ends with status 1: never by Qt's abort. Nothing is asked of a display
// before Qt has had its turn. What Qt and its libraries write while they open a display is held
// back and passed on once one is open, so that a failure prints the one line only.
// `argc` must live as long as the application.
std::unique_ptr<QApplication> anwendungOeffnen(int &argc, char **argv);

} // namespace oszi
