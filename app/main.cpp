#include "anwendung.h"
#include "form1.h"
#include "prozessor.h"
#include "zugang.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // A processor on which the beam would come out other than built is refused first, in one
    // line, before Qt is touched.
    if (const int status = oszi::prozessorPruefen(oszi::prozessorGenuegt(), stderr))
        return status;
    oszi::anwendungVorbereiten();
    // Where Qt opens no display, the user has been told why in one line.
    const auto app = oszi::anwendungOeffnen(argc, argv);
    if (!app)
        return 1;
    QApplication::setApplicationName(QStringLiteral("oszilloskop"));
    // The desktop file's name: the shell finds the program's name and icon by it (on Wayland it
    // is the window's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(OSZI_APP_ID));

    oszi::zugangEinrichten();
    oszi::Form1 fenster;
    fenster.starten();
    return app->exec();
}
