#include "form1.h"
#include "laufzeit.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // On X11 and Wayland a session names its display; without one Qt would only abort.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("oszilloskop: keine grafische Anzeige gefunden (DISPLAY ist nicht gesetzt).\n"
                   "oszilloskop: no display found (DISPLAY is not set).\n",
            stderr);
        return 1;
    }
#endif
    oszi::laufzeitVorbereiten();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("oszilloskop"));
    // The desktop file's name: the shell finds the program's name and icon by it (on Wayland it
    // is the window's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(OSZI_APP_ID));

    oszi::Form1 fenster;
    fenster.starten();
    return app.exec();
}
