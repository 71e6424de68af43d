#pragma once

#include <memory>

class QApplication;

namespace oszi {

// The process-wide choices made before the application object exists: stdin, stdout and
// stderr open (each one the program was started without is /dev/null, so that no file the
// program opens takes its number); SIGPIPE ignored; Qt's own event dispatcher rather than
// GLib's, unless the user has chosen (QT_NO_GLIB set, empty for GLib's), since the sweep pumps
// once a step and one pump call through Qt's dispatcher costs less. Every service the window
// uses (input methods, the accessibility bridge over D-Bus, timers, the window system) works
// with either; what only GLib's loop brings is the GTK platform theme's live changes (see
// docs/leistung.md).
void anwendungVorbereiten();

// Makes the application object on the display Qt chooses: Qt tries its platforms as it always
// does (the -platform and -display arguments, QT_QPA_PLATFORM, WAYLAND_DISPLAY, DISPLAY, the
// session type), and the program opens wherever a plain Qt window opens. What Qt and the
// libraries write meanwhile reaches stderr as it comes, as a plain Qt window's does, and so
// do the diagnostics the user asked for; a library or a signal that ends the process ends it
// as it would end a plain window. Where Qt can open none, or the one it opened has no screen or
// too few colours for the window, one line goes to stderr in place of Qt's own words that it
// gives up, German and English, naming each platform tried once with what is wrong there (or
// that a platform's own words above say it), and the process ends with status 1: never by
// Qt's abort. Nothing is asked of a display before Qt has had its turn. `argc` must live as
// long as the application.
std::unique_ptr<QApplication> anwendungOeffnen(int &argc, char **argv);

} // namespace oszi
