#include "anzeige.h"
#include "form1.h"
#include "laufzeit.h"

#include <QApplication>

#include <cstdio>
#include <string>

int main(int argc, char *argv[])
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // No server or compositor where the environment points, or a display the window cannot be
    // drawn at: Qt would abort or crash; the user is told what is wrong instead.
    if (const std::string fehler = oszi::anzeigeFehler(); !fehler.empty()) {
        std::fprintf(stderr, "oszilloskop: %s\n", fehler.c_str());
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
