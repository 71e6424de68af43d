#include "anwendung.h"
#include "form1.h"
#include "prozessor.h"
#include "zugang.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// A processor on which the beam would come out other than built is refused first, in one line.
void prozessorFragen(int, char **, char **)
{
    if (const int status = oszi::prozessorPruefen(oszi::prozessorGenuegt(), stderr))
        std::_Exit(status);
}

// On x86-32 the question comes before any library initialises itself: ELF runs the program's
// preinit functions first. Debian's Qt for i386 is built for SSE2 and, while it loads, aborts
// on a processor without it with a line of its own, before main.
#if defined(__i386__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((section(".preinit_array"), used)) void (*prozessorZuerst)(int, char **, char **)
    = prozessorFragen;
#endif

} // namespace

int main(int argc, char *argv[])
{
    prozessorFragen(argc, argv, nullptr);
    oszi::anwendungVorbereiten();
    // Where Qt opens no display, the user has been told why in one line.
    const auto app = oszi::anwendungOeffnen(argc, argv);
    if (!app)
        return 1;
    QApplication::setApplicationName(QStringLiteral("oszilloskop"));
    // The desktop file's name: the shell finds the program's name and icon by it (on Wayland it
    // is the window's app id, qtverhalten.h).
    QGuiApplication::setDesktopFileName(QStringLiteral(OSZI_APP_ID));

    oszi::zugangEinrichten();
    oszi::Form1 fenster;
    fenster.starten();
    return app->exec();
}
