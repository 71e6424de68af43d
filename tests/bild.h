#pragma once

// Pixels of grabbed windows and backing images, compared by colour alone.
#include <QImage>
#include <QRect>

inline constexpr QRgb Gruen = 0x00ff00, Grau = 0x808080, Schwarz = 0;

// The pixel's colour without its alpha.
inline QRgb farbe(const QImage &bild, int x, int y)
{
    return bild.pixel(x, y) & 0xffffff;
}

inline QRgb farbe(const QColor &c)
{
    return c.rgb() & 0xffffff;
}

inline bool gruen(const QImage &bild, int x, int y)
{
    return farbe(bild, x, y) == Gruen;
}

// Green pixels in `bereich` (the whole image if it is empty).
inline int gruenePixel(const QImage &bild, QRect bereich = {})
{
    if (bereich.isEmpty())
        bereich = bild.rect();
    int n = 0;
    for (int y = bereich.top(); y <= bereich.bottom(); ++y)
        for (int x = bereich.left(); x <= bereich.right(); ++x)
            n += gruen(bild, x, y);
    return n;
}
