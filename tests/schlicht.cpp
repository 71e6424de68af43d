// The reference for where a Qt program opens: a plain window, built with the same Qt and no
// code of the program's. It shows itself, prints the platform Qt chose and ends; where Qt
// opens nothing it ends as Qt ends it.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget fenster;
    fenster.resize(200, 100);
    fenster.show();
    std::printf("%s\n", qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
