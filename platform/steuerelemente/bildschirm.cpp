#include "bildschirm.h"

#include "prozessor.h"
#include "qtverhalten.h"
#include "runden.h"
#include "strich.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace oszi {

Bildschirm::Bildschirm(Taktgeber &takt, QWidget *parent)
    : QWidget(parent)
    , m_takt(takt)
{
    setAttribute(Qt::WA_StaticContents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    bildAnlegen(devicePixelRatioF());
}

void Bildschirm::bildAnlegen(qreal dpr)
{
    QImage neu(QSize(Flaeche, Flaeche) * dpr, QImage::Format_RGB32);
    neu.setDevicePixelRatio(dpr);
    neu.fill(m_hintergrund);
    if (!m_bild.isNull()) {
        // Carry the trace over to the new resolution.
        QPainter p(&neu);
        p.drawImage(QRectF(0, 0, Flaeche, Flaeche), m_bild);
    }
    m_bild = neu;
}

void Bildschirm::setzeHintergrund(QColor farbe)
{
    m_hintergrund = farbe;
    loeschen();
}

void Bildschirm::setzeVordergrund(QColor farbe)
{
    m_vordergrund = farbe.rgb();
}

void Bildschirm::setzeStrichbreite(int breite)
{
    m_strichbreite = breite;
}

void Bildschirm::objektHinzufuegen(QLine linie, QColor farbe)
{
    m_objekte.push_back({ linie, farbe });
    update();
}

void Bildschirm::aenderungMerken(const QRect &flaeche)
{
    m_offen |= flaeche;
    m_takt.vormerken(this);
}

void Bildschirm::linie(float x1, float y1, float x2, float y2)
{
    const qreal dpr = m_bild.devicePixelRatio();
    const QRect geaendert = strichZeichnen(
        m_bild, QPointF(x1, y1) * dpr, QPointF(x2, y2) * dpr, m_strichbreite * dpr, m_vordergrund);
    if (geaendert.isEmpty())
        return;
    // Back to screen pixels, the widget's units.
    aenderungMerken(dpr == 1
            ? geaendert
            : QRectF(QPointF(geaendert.topLeft()) / dpr, QSizeF(geaendert.size()) / dpr)
                  .toAlignedRect());
}

void Bildschirm::loeschen()
{
    m_bild.fill(m_hintergrund);
    aenderungMerken(QRect(0, 0, Flaeche, Flaeche));
}

void Bildschirm::nachziehen()
{
    const QRect offen = m_offen & QRect(0, 0, Flaeche, Flaeche);
    m_offen = QRect();
    if (!offen.isEmpty())
        update(offen.translated(Einfassung, Einfassung));
}

void Bildschirm::paintEvent(QPaintEvent *event)
{
    // The window may have moved to a screen of another pixel ratio.
    if (!qFuzzyCompare(devicePixelRatioF(), m_bild.devicePixelRatio()))
        bildAnlegen(devicePixelRatioF());

    QPainter p(this);
    const QRect flaeche(Einfassung, Einfassung, Flaeche, Flaeche);
    if (!flaeche.contains(event->rect()))
        einfassungZeichnen(p);

    const QRect ziel = event->rect() & flaeche;
    if (ziel.isEmpty())
        return;
    // The whole image, one image pixel to one device pixel on the window's grid (the paint
    // event's region clips it to what is due); at a fractional ratio the drawing area starts
    // and ends on the same whole device pixels as the border and the crosshair.
    p.drawImage(aufGeraetepixel(Einfassung, Einfassung, Einfassung + Flaeche, Einfassung + Flaeche),
        m_bild);

    p.setClipRect(ziel);
    objekteZeichnen(p);
}

QRectF Bildschirm::aufGeraetepixel(qreal links, qreal oben, qreal rechts, qreal unten) const
{
    const qreal dpr = devicePixelRatioF();
    const QPointF ort = QPointF(mapTo(window(), QPoint(0, 0)));
    // Rounded as Qt rounds the widget's own edges (qtKante), the border meets the box's edge.
    auto geraet = [dpr](qreal fensterpixel) { return qtKante(fensterpixel * dpr); };
    return QRectF(QPointF(geraet(ort.x() + links), geraet(ort.y() + oben)) / dpr,
        QPointF(geraet(ort.x() + rechts), geraet(ort.y() + unten)) / dpr)
        .translated(-ort);
}

void Bildschirm::einfassungZeichnen(QPainter &p) const
{
    // The sunken two-pixel border of a picture box, in the colours of a sunken Windows panel:
    // outside dark at the top and left, light at the bottom and right; inside shadow and
    // midlight. Each of its pixel rows and columns covers whole device pixels of the window, so
    // that at every ratio it is two pixels wide and leaves no device pixel unpainted between
    // itself, the window around it and the drawing area.
    const QPalette &pal = palette();
    const qreal b = width(), h = height();
    auto fuellen = [&](qreal x0, qreal y0, qreal x1, qreal y1, const QColor &c) {
        p.fillRect(aufGeraetepixel(x0, y0, x1, y1), c);
    };
    // The outer ring reaches past the widget's edges: on the device grid they may lie inside a
    // pixel, which Qt then gives to the widget, and the clip keeps the rest out.
    fuellen(-1, -1, 1, h - 1, pal.dark().color());
    fuellen(-1, -1, b - 1, 1, pal.dark().color());
    fuellen(-1, h - 1, b + 1, h + 1, pal.light().color());
    fuellen(b - 1, -1, b + 1, h + 1, pal.light().color());
    fuellen(1, 1, 2, h - 2, pal.shadow().color());
    fuellen(1, 1, b - 2, 2, pal.shadow().color());
    fuellen(1, h - 2, b - 1, h - 1, pal.midlight().color());
    fuellen(b - 2, 1, b - 1, h - 1, pal.midlight().color());
}

void Bildschirm::objekteZeichnen(QPainter &p) const
{
    // An object's line covers the screen pixels from its first point to its last. Along a row or
    // a column it is drawn in whole device pixels: as many as the largest whole number not above
    // the pixel ratio (at least one), centred on the screen row or column, never blended. The
    // device pixel grid of the window is d = (widget pixel + the widget's place) * ratio.
    const qreal dpr = devicePixelRatioF();
    const int dicke = std::max(1, int(std::floor(dpr)));
    const QPointF ort = QPointF(mapTo(window(), QPoint(0, 0)));
    const QPointF flaeche
        = ort + QPointF(Einfassung, Einfassung); // the drawing area's origin in the window
    auto geraet = [dpr](qreal fensterpixel) { return runden(fensterpixel * dpr); };
    auto mitte = [dpr, dicke](qreal fensterpixel) {
        return runden((fensterpixel + 0.5) * dpr - dicke / 2.0);
    };
    for (const Objekt &o : m_objekte) {
        const QLine &l = o.linie;
        const int x0 = std::min(l.x1(), l.x2()), x1 = std::max(l.x1(), l.x2());
        const int y0 = std::min(l.y1(), l.y2()), y1 = std::max(l.y1(), l.y2());
        QRect d; // device pixels of the window
        if (y0 == y1) {
            const int z = mitte(flaeche.y() + y0);
            d = QRect(QPoint(geraet(flaeche.x() + x0), z),
                QPoint(geraet(flaeche.x() + x1 + 1) - 1, z + dicke - 1));
        } else if (x0 == x1) {
            const int s = mitte(flaeche.x() + x0);
            d = QRect(QPoint(s, geraet(flaeche.y() + y0)),
                QPoint(s + dicke - 1, geraet(flaeche.y() + y1 + 1) - 1));
        } else {
            p.setPen(QPen(o.farbe, 1, Qt::SolidLine, Qt::SquareCap));
            p.drawLine(QLineF(l).translated(Einfassung + 0.5, Einfassung + 0.5));
            continue;
        }
        const QRectF widget(QPointF(d.left() / dpr, d.top() / dpr) - ort,
            QPointF((d.right() + 1) / dpr, (d.bottom() + 1) / dpr) - ort);
        p.fillRect(widget, o.farbe);
    }
}

} // namespace oszi
