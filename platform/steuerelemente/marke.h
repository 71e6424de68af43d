#pragma once

#include "taktgeber.h"

#include <QWidget>

namespace oszi {

// A marker shows one coordinate of the beam along one edge of the screen: the coordinate is
// the marker's left (horizontal) or top (vertical) less the offset.
struct MarkenDaten
{
    Qt::Orientation achse = Qt::Horizontal;
    int versatz = 0;
};

// A shape control: a filled circle whose diameter is the smaller side of its box, centred
// in the box, black fill, outline in the text colour. Positions are window pixels; a
// fractional position is rounded half to even.
class Marke : public QWidget, public Nachziehbar
{
    Q_OBJECT

public:
    explicit Marke(Taktgeber &takt, QWidget *parent = nullptr);

    // Moves the top-left corner now.
    void bewegen(float links, float oben);
    // Sets the place now; the widget follows at the next frame (for the sweep's steps).
    void spaeterBewegen(float links, float oben);
    // Where the marker stands, or will stand at the next frame.
    QPoint ort() const { return m_ort; }

    // The coordinate the marker shows, read from where it stands on the screen now.
    void setzeSkala(const MarkenDaten &skala) { m_skala = skala; }
    int koordinate() const
    {
        return (m_skala.achse == Qt::Horizontal ? x() : y()) - m_skala.versatz;
    }

    void nachziehen() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Taktgeber &m_takt;
    QPoint m_ort;
    MarkenDaten m_skala;
};

} // namespace oszi
