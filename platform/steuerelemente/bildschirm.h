#pragma once

#include "strahl.h"
#include "taktgeber.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <vector>

namespace oszi {

// The screen's settings in the layout.
struct BildschirmDaten
{
    QRgb hintergrund = qRgb(0, 0, 0);
    QRgb vordergrund = qRgb(0, 0, 0);
    int strichbreite = 1;
};

// The picture box that is the instrument's screen: a 2-pixel sunken border around the
// drawing area. Drawing takes screen pixels (strahl.h) and goes into a persistent backing
// image at once; the widget shows it at the display's pace (Anzeigetakt), so a line per sweep
// step costs no repaint. Lines added as objects (the crosshair) are drawn over the trace on
// every paint and are never erased by loeschen().
class Bildschirm : public QWidget, public Nachziehbar
{
    Q_OBJECT

public:
    static constexpr int Einfassung = 2; // border width, pixels
    static constexpr int Flaeche = SchirmSeite; // drawing area, screen pixels a side

    explicit Bildschirm(Taktgeber &takt, QWidget *parent = nullptr);

    void setzeHintergrund(QColor farbe);
    void setzeVordergrund(QColor farbe);
    void setzeStrichbreite(int breite);
    // An object of the screen: a 1-pixel line between two screen points.
    void objektHinzufuegen(QLine linie, QColor farbe);

    // A straight line between two absolute screen points in the fore colour and draw width.
    void linie(float x1, float y1, float x2, float y2);
    // Erases the drawing to the back colour; the objects stay.
    void loeschen();

    // The drawing itself, in device pixels (devicePixelRatio() as the widget's). A copy of
    // it is a snapshot: later drawing does not reach it.
    const QImage &bild() const { return m_bild; }

    void nachziehen() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Objekt
    {
        QLine linie;
        QColor farbe;
    };

    void bildAnlegen(qreal dpr);
    void objekteZeichnen(QPainter &p) const;
    void einfassungZeichnen(QPainter &p) const;
    // Pixels [links, rechts) x [oben, unten) of this widget as whole device pixels of the
    // window, each edge rounded half up as Qt rounds the widget's own, back in widget pixels.
    QRectF aufGeraetepixel(qreal links, qreal oben, qreal rechts, qreal unten) const;
    void aenderungMerken(const QRect &flaeche);

    Taktgeber &m_takt;
    QImage m_bild; // Format_RGB32, written directly: one line a sweep step, no painter
    QColor m_hintergrund = Qt::black;
    QRgb m_vordergrund = qRgb(0, 255, 0); // the trace's colour, as written into the image
    int m_strichbreite = 1;
    QRect m_offen; // screen pixels drawn but not yet handed to the widget
    std::vector<Objekt> m_objekte;
};

} // namespace oszi
