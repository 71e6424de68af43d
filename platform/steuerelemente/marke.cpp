/*
 * Keeps the marker's latest place in m_ort, moving there at once or when nachziehen() runs, where
 * the last place written wins.
 */
#include "marke.h"

#include "runden.h"

#include <QPainter>

#include <algorithm>

namespace oszi {

Marke::Marke(Taktgeber &takt, QWidget *parent)
    : QWidget(parent)
    , m_takt(takt)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Marke::bewegen(float links, float oben)
{
    m_ort = QPoint(runden(links), runden(oben));
    move(m_ort);
}

void Marke::spaeterBewegen(float links, float oben)
{
    m_ort = QPoint(runden(links), runden(oben));
    m_takt.vormerken(this);
}

void Marke::nachziehen()
{
    move(m_ort);
}

void Marke::paintEvent(QPaintEvent *)
{
    const int d = std::min(width(), height());
    // The outline adds a pixel, hence d - 1: a 9 x 7 box gives d = 7 and covers columns 1 to 7.
    const QRect kreis((width() - d) / 2, (height() - d) / 2, d - 1, d - 1);
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(Qt::black);
    p.drawEllipse(kreis);
}

} // namespace oszi
