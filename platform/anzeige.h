#pragma once

#include <string>

namespace oszi {

// Whether the program can show its window where the environment sends it, asked before the
// application object exists: Qt itself only aborts when no X server or Wayland compositor
// answers, and dies by a signal drawing on an X display of 8 bits. Follows Qt's own choice of
// platform (QT_QPA_PLATFORM, else the session type, else X11) and tries each platform of a list
// as Qt does. Returns an empty string when a platform is usable (or is not one this checks),
// else one line, German and English, saying what is wrong.
std::string anzeigeFehler();

} // namespace oszi
