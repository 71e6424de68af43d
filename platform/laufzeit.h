#pragma once

namespace oszi {

// The run time's process-wide choices, made before the application object exists: Qt's own
// event dispatcher rather than GLib's, unless the user has chosen (QT_NO_GLIB set, empty for
// GLib's), since the sweep pumps once a step and one pump call through Qt's dispatcher costs
// less. Every service the window uses (input methods, the accessibility bridge over D-Bus,
// timers, the window system) works with either; what only GLib's loop brings is the GTK
// platform theme's live changes (see the README).
void laufzeitVorbereiten();

} // namespace oszi
