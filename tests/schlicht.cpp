// The reference for where a Qt program opens: a plain window, built with the same Qt and no
// code of the program's. Once its window is exposed it prints the platform Qt chose and ends
// at once, without taking the window down (how Qt takes a window down is not what the
// reference is for); where Qt opens nothing it ends as Qt ends it.
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

class Fenster : public QWidget
{
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Expose || e->type() == QEvent::UpdateRequest
            || e->type() == QEvent::Paint) {
            std::printf("%s\n", qPrintable(QGuiApplication::platformName()));
            std::fflush(stdout);
            _exit(0);
        }
        return QWidget::event(e);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Fenster fenster;
    fenster.resize(200, 100);
    fenster.show();
    return app.exec();
}
