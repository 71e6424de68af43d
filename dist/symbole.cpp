// Writes the window's icon images as PNG files for the icon theme: the 32 x 32 and the
// 16 x 16 image in 16 colours, drawn by the same code as the window's icon.
#include "symbol.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s 32.png 16.png\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::vector<QImage> bilder = oszi::Form1SymbolBilder();
    const bool ok = bilder[1].save(QString::fromLocal8Bit(argv[1]), "PNG")
        && bilder[2].save(QString::fromLocal8Bit(argv[2]), "PNG");
    return ok ? 0 : 1;
}
