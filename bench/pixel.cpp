// After a sweep and its final frame the window shows exactly the backing image: the window's
// pixels as the window system has them (a grab; none on Wayland) against the screen's image.
#include "bildschirm.h"
#include "form1.h"
#include "messen.h"
#include "regler.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>

namespace messen {

void pixel(oszi::Form1 &f, Lauf &l)
{
    using namespace oszi;
    if (l.wayland)
        return;
    auto *knopf = f.element<QPushButton>("cmdStartStop");
    auto *schirm = f.element<Bildschirm>("Picture1");
    f.element<QRadioButton>("optSaegezahn")->click();
    f.element<Regler>("sldZeitablenkung")->setzeWert(700);
    long schritte = 0;
    f.setzeSchrittHaken([&] {
        if (++schritte == 80000)
            knopf->click();
    });
    knopf->click();
    f.setzeSchrittHaken({});

    auto unterschiede = [&](long *gruen) {
        const QImage fenster
            = f.screen()->grabWindow(f.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const qreal dpr = fenster.devicePixelRatio();
        const QImage &bild = schirm->puffer();
        const QPoint ecke
            = schirm->mapTo(&f, QPoint(Bildschirm::Einfassung, Bildschirm::Einfassung));
        long anders = 0;
        *gruen = 0;
        for (int y = 0; y < Bildschirm::Flaeche; ++y)
            for (int x = 0; x < Bildschirm::Flaeche; ++x) {
                QRgb soll = bild.pixel(int(x * dpr), int(y * dpr)) & 0xffffff;
                if (x == Mittellinie || y == Mittellinie)
                    soll = 0x808080; // the crosshair, an object over the drawing
                const QRgb ist = fenster.pixel(int((ecke.x() + x) * dpr), int((ecke.y() + y) * dpr))
                    & 0xffffff;
                anders += soll != ist;
                *gruen += soll == 0x00ff00;
            }
        return anders;
    };
    // The final frame has been handed over; the window system shows it once the events that
    // carry it are through: at most 100 pumps.
    long gruen = 0, anders = unterschiede(&gruen);
    for (int i = 0; i < 100 && anders; ++i) {
        QCoreApplication::processEvents();
        anders = unterschiede(&gruen);
    }
    std::printf("\nWindow against backing image after a sweep: %ld of 250000 pixels differ (%ld "
                "pixels of trace)\n",
        anders, gruen);
    if (anders)
        ++l.fehler;
}

} // namespace messen
