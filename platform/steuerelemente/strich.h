#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

namespace oszi {

// A straight line of the given width with square ends, written straight into a 32-bit image:
// the pixels whose centres lie inside the rectangle that runs from a to b, extended by half
// the width at both ends and on both sides (centres on the rectangle's top or left edge
// count, on its bottom or right edge they do not). Coordinates and width are image pixels.
// A line of length 0 is a square of the width, centred on its point. Returns the pixels
// touched (empty if none).
QRect strichZeichnen(QImage &bild, QPointF a, QPointF b, qreal breite, QRgb farbe);

} // namespace oszi
