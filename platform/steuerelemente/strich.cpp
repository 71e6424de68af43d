#include "strich.h"

#include "prozessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace oszi {

namespace {

// ceil for the coordinates of an image (well inside int), without a call into libm: the
// line is drawn once a sweep step.
inline int aufrunden(qreal v)
{
    const int g = int(v); // towards zero
    return g < v ? g + 1 : g;
}

// Whole pixels whose centres p + 0.5 lie in [von, bis).
inline int erstesPixel(qreal von)
{
    return aufrunden(von - 0.5);
}
inline int letztesPixel(qreal bis)
{
    return aufrunden(bis - 0.5) - 1;
}

} // namespace

QRect strichZeichnen(QImage &bild, QPointF a, QPointF b, qreal breite, QRgb farbe)
{
    const qreal h = breite / 2;
    qreal dx = b.x() - a.x(), dy = b.y() - a.y();
    const qreal laenge = std::sqrt(dx * dx + dy * dy);
    if (laenge > 0) {
        dx /= laenge;
        dy /= laenge;
    } else {
        dx = 1;
        dy = 0;
    }

    const int hoehe = bild.height(), breiteBild = bild.width();
    uchar *const bits = bild.bits();
    const qsizetype proBildzeile = bild.bytesPerLine();
    auto bildzeileFuellen = [&](int y, int s0, int s1) {
        auto *z = reinterpret_cast<QRgb *>(bits + y * proBildzeile);
        std::fill(z + s0, z + s1 + 1, farbe);
    };

    if (dx == 0 || dy == 0) {
        // Along an axis the line is a plain rectangle.
        const int s0 = std::max(0, erstesPixel(std::min(a.x(), b.x()) - h));
        const int s1 = std::min(breiteBild - 1, letztesPixel(std::max(a.x(), b.x()) + h));
        const int z0 = std::max(0, erstesPixel(std::min(a.y(), b.y()) - h));
        const int z1 = std::min(hoehe - 1, letztesPixel(std::max(a.y(), b.y()) + h));
        if (s0 > s1 || z0 > z1)
            return {};
        for (int y = z0; y <= z1; ++y)
            bildzeileFuellen(y, s0, s1);
        return QRect(QPoint(s0, z0), QPoint(s1, z1));
    }

    // A rotated rectangle: its corners in order around it, and for each edge its y range,
    // the x at the range's top and the slope dx/dy (no edge is horizontal here).
    const qreal nx = -dy * h, ny = dx * h;
    const qreal ax = a.x() - dx * h, ay = a.y() - dy * h;
    const qreal bx = b.x() + dx * h, by = b.y() + dy * h;
    const qreal ex[4] = { ax + nx, bx + nx, bx - nx, ax - nx };
    const qreal ey[4] = { ay + ny, by + ny, by - ny, ay - ny };
    qreal kOben[4], kUnten[4], kX[4], kSteigung[4];
    for (int k = 0; k < 4; ++k) {
        const int m = (k + 1) & 3;
        const bool abwaerts = ey[k] < ey[m];
        const int o = abwaerts ? k : m, u = abwaerts ? m : k;
        kOben[k] = ey[o];
        kUnten[k] = ey[u];
        kX[k] = ex[o];
        kSteigung[k] = (ex[u] - ex[o]) / (ey[u] - ey[o]);
    }
    const qreal oben = std::min({ ey[0], ey[1], ey[2], ey[3] });
    const qreal unten = std::max({ ey[0], ey[1], ey[2], ey[3] });
    const int z0 = std::max(0, erstesPixel(oben));
    const int z1 = std::min(hoehe - 1, letztesPixel(unten));

    int links = breiteBild, rechts = -1, bildzeileOben = -1, bildzeileUnten = -1;
    for (int y = z0; y <= z1; ++y) {
        const qreal yc = y + 0.5;
        qreal xmin = std::numeric_limits<qreal>::max(), xmax = -xmin;
        for (int k = 0; k < 4; ++k) {
            if (yc < kOben[k] || yc > kUnten[k])
                continue;
            const qreal x = kX[k] + (yc - kOben[k]) * kSteigung[k];
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
        }
        if (xmin > xmax)
            continue;
        const int s0 = std::max(0, erstesPixel(xmin));
        const int s1 = std::min(breiteBild - 1, letztesPixel(xmax));
        if (s0 > s1)
            continue;
        bildzeileFuellen(y, s0, s1);
        links = std::min(links, s0);
        rechts = std::max(rechts, s1);
        if (bildzeileOben < 0)
            bildzeileOben = y;
        bildzeileUnten = y;
    }
    if (rechts < links)
        return {};
    return QRect(QPoint(links, bildzeileOben), QPoint(rechts, bildzeileUnten));
}

} // namespace oszi
