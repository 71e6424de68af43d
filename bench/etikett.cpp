// The floor of any Qt program with text: the smallest Qt window, of the oscilloscope's size,
// with one label; built with the same flags as the program, and started and measured the same
// way (bench/start.cpp). It makes the same choice of event dispatcher as the program: Qt's own
// unless the user has set QT_NO_GLIB.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    QWidget fenster;
    fenster.setFixedSize(700, 639);
    QLabel etikett(QStringLiteral("Oszilloskop"), &fenster);
    etikett.move(10, 10);
    fenster.show();
    return app.exec();
}
