/*
 * Keeps the trace in a backing image and copies it to the widget at the display's pace. linie and
 * loeschen change the image at once and note the changed area; Bildtakt later calls nachziehen,
 * which asks Qt for a repaint of that area. The image is in device pixels, the noted area in
 * screen pixels, and the widget adds Rand around both. Fixed lines are kept apart from the image
 * and drawn over it at each repaint, so clearing leaves them standing.
 */
#include "bildschirm.h"

#include "strich.h"

#include <QPaintEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace oszi {

Bildschirm::Bildschirm(Bildtakt &takt, QWidget *parent)
    : QWidget(parent)
    , m_takt(takt)
{
    setAttribute(Qt::WA_StaticContents);
    // Qt then erases nothing beforehand, so paintEvent must cover every exposed pixel itself.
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

// Wipes the trace, since the image holds the old colour in its pixels.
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

// Keeps one bounding rectangle: (0, 0, 10, 10) and (90, 90, 10, 10) become (0, 0, 100, 100).
void Bildschirm::vormerken(const QRect &flaeche)
{
    m_offen |= flaeche;
    m_takt.vormerken(this);
}

void Bildschirm::linie(float x1, float y1, float x2, float y2)
{
    const qreal dpr = m_bild.devicePixelRatio();
    const QRect geaendert = strichZeichnen(
        m_bild, QPointF(x1, y1) * dpr, QPointF(x2, y2) * dpr, m_strichbreite * dpr, m_vordergrund);
    // The conversion below rounds outwards: at ratio 2, device columns 3 to 7 span 1.5 to 4, so
    // screen columns 1 to 3 are repainted.
    if (geaendert.isEmpty())
        return;
    // Back to screen pixels, the widget's units.
    vormerken(dpr == 1 ? geaendert
                       : QRectF(QPointF(geaendert.topLeft()) / dpr, QSizeF(geaendert.size()) / dpr)
                             .toAlignedRect());
}

void Bildschirm::loeschen()
{
    m_bild.fill(m_hintergrund);
    vormerken(QRect(0, 0, Flaeche, Flaeche));
}

void Bildschirm::nachziehen()
{
    const QRect offen = m_offen & QRect(0, 0, Flaeche, Flaeche);
    m_offen = QRect();
    if (!offen.isEmpty())
        update(offen.translated(Rand, Rand));
}

void Bildschirm::paintEvent(QPaintEvent *event)
{
    // The window may have moved to a screen of another pixel ratio.
    if (!qFuzzyCompare(devicePixelRatioF(), m_bild.devicePixelRatio()))
        bildAnlegen(devicePixelRatioF());

    QPainter p(this);
    const QRect flaeche(Rand, Rand, Flaeche, Flaeche);
    if (!flaeche.contains(event->rect()))
        qDrawWinPanel(&p, rect(), palette(), true);

    const QRect ziel = event->rect() & flaeche;
    if (ziel.isEmpty())
        return;
    const qreal dpr = m_bild.devicePixelRatio();
    // The source is counted in image pixels: at ratio 2, an area starting 10 pixels into the
    // screen is read from 20.
    const QRectF quelle(
        QPointF(ziel.topLeft() - flaeche.topLeft()) * dpr, QSizeF(ziel.size()) * dpr);
    p.drawImage(QRectF(ziel), m_bild, quelle);

    // An object's line runs through the centres of its pixels: the line along y = 250 covers
    // screen row 250 [250, 251) at every pixel ratio.
    p.setClipRect(ziel);
    // Follows the clip, because ziel is in widget coordinates and would otherwise be shifted too.
    p.translate(Rand + 0.5, Rand + 0.5);
    for (const Objekt &o : m_objekte) {
        p.setPen(QPen(o.farbe, 1, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(QLineF(o.linie));
    }
}

} // namespace oszi
