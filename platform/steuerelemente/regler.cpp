#include "regler.h"

#include "prozessor.h"
#include "runden.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace oszi {

namespace {
constexpr double GestrecktEinzug = 10; // margin of a stretched track, pixels
constexpr int RillenBreite = 4;
constexpr int StrichLaenge = 4;
} // namespace

// The control itself: Qt's slider with the program's drawing, mouse handling, held value and
// silent writes. Only Regler reaches it as a QSlider.
class Regler::Schieber final : public QSlider
{
public:
    Schieber(Regler &regler, const ReglerDaten &d, QWidget *fenster);

    std::int32_t wert() const { return m_wert; }
    void setzeWert(std::int32_t wert);
    void setzeMin(std::int32_t min);
    void setzeMax(std::int32_t max);
    int daumenMitte() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The range changed: the held value is shown once it fits, a value outside it follows the
    // thumb.
    void bereichGeaendert();
    // Widget pixels along the track: the margin at each end, and the value a place stands for.
    double einzug() const;
    std::int32_t wertAnStelle(double stelle) const;
    static constexpr int DaumenLaenge = 11; // pixels along the track

    // A drag ends with its release, and also when the slider is disabled or hidden under it
    // (Qt then drops the release) or a move arrives with the left button up.
    void ziehenBeenden();
    void wertGeaendert(int wert);
    double stelle(double wert) const;
    double laenge() const;
    double entlang(const QPointF &p) const;

    Regler &m_regler;
    const Bahn m_bahn;
    std::int32_t m_wert = 0;
    bool m_haelt = false; // m_wert was written above the maximum and waits for it
    bool m_schreibt = false; // the program is writing: no notification
    bool m_zieht = false;
    double m_griffVersatz = 0;
};

Regler::Regler(const ReglerDaten &daten, QWidget *fenster)
    : m_schieber(new Schieber(*this, daten, fenster))
{
    setParent(m_schieber);
}

Regler *Regler::von(const QWidget *w)
{
    return w ? w->findChild<Regler *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget *Regler::steuerelement() const
{
    return m_schieber;
}
std::int32_t Regler::wert() const
{
    return m_schieber->wert();
}
std::int32_t Regler::daumenWert() const
{
    return m_schieber->value();
}
void Regler::setzeWert(std::int32_t wert)
{
    m_schieber->setzeWert(wert);
}
void Regler::eingeben(std::int32_t wert)
{
    if (!m_schieber->isEnabled())
        return;
    // QSlider keeps the value within its range; the notification comes from its change.
    m_schieber->setValue(wert);
}
std::int32_t Regler::min() const
{
    return m_schieber->minimum();
}
void Regler::setzeMin(std::int32_t min)
{
    m_schieber->setzeMin(min);
}
std::int32_t Regler::max() const
{
    return m_schieber->maximum();
}
void Regler::setzeMax(std::int32_t max)
{
    m_schieber->setzeMax(max);
}
void Regler::setzeOben(float oben)
{
    m_schieber->move(m_schieber->x(), runden(oben));
}
void Regler::setzeHoehe(float hoehe)
{
    m_schieber->resize(m_schieber->width(), runden(hoehe));
}
Qt::Orientation Regler::ausrichtung() const
{
    return m_schieber->orientation();
}
int Regler::pfeilSchritt() const
{
    return m_schieber->singleStep();
}
int Regler::seitenSchritt() const
{
    return m_schieber->pageStep();
}
QSlider::TickPosition Regler::striche() const
{
    return m_schieber->tickPosition();
}
int Regler::strichAbstand() const
{
    return m_schieber->tickInterval();
}
int Regler::daumenMitte() const
{
    return m_schieber->daumenMitte();
}

Regler::Schieber::Schieber(Regler &regler, const ReglerDaten &d, QWidget *fenster)
    : QSlider(d.ausrichtung, fenster)
    , m_regler(regler)
    , m_bahn(d.bahn)
{
    // Our vertical sliders have their minimum at the top, so Down and Page Down move the
    // thumb down, towards the maximum.
    setInvertedControls(d.ausrichtung == Qt::Vertical);
    setTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSingleStep(d.pfeilSchritt);
    setPageStep(d.seitenSchritt);
    setTickInterval(d.strichAbstand);
    setTickPosition(d.striche);
    setzeMin(d.min);
    setzeMax(d.max);
    setzeWert(d.wert);
    connect(this, &QAbstractSlider::valueChanged, this, &Schieber::wertGeaendert);
}

void Regler::Schieber::wertGeaendert(int wert)
{
    if (m_schreibt)
        return;
    m_wert = wert;
    m_haelt = false;
    emit m_regler.geaendert();
}

void Regler::Schieber::setzeWert(std::int32_t wert)
{
    m_wert = wert;
    m_haelt = wert > maximum() || wert < minimum();
    m_schreibt = true;
    setValue(wert);
    m_schreibt = false;
}

void Regler::Schieber::setzeMin(std::int32_t min)
{
    m_schreibt = true;
    setMinimum(min);
    bereichGeaendert();
}

void Regler::Schieber::setzeMax(std::int32_t max)
{
    m_schreibt = true;
    setMaximum(max);
    bereichGeaendert();
}

void Regler::Schieber::bereichGeaendert()
{
    if (m_wert <= maximum() && m_wert >= minimum()) {
        m_haelt = false;
        setValue(m_wert);
    } else if (!m_haelt) {
        // A lowered range takes the thumb with it, as on any slider.
        m_wert = value();
    }
    m_schreibt = false;
    update();
}

double Regler::Schieber::laenge() const
{
    return orientation() == Qt::Vertical ? height() : width();
}

double Regler::Schieber::einzug() const
{
    if (m_bahn == Bahn::EinPixelProEinheit)
        return (laenge() - (maximum() - minimum())) / 2.0;
    return GestrecktEinzug;
}

double Regler::Schieber::stelle(double wert) const
{
    const double spanne = maximum() - minimum();
    if (spanne <= 0)
        return einzug();
    return einzug() + (wert - minimum()) * (laenge() - 2 * einzug()) / spanne;
}

int Regler::Schieber::daumenMitte() const
{
    return runden(stelle(value()));
}

std::int32_t Regler::Schieber::wertAnStelle(double p) const
{
    const double bahn = laenge() - 2 * einzug();
    if (bahn <= 0)
        return minimum();
    const double w = minimum() + (p - einzug()) * (maximum() - minimum()) / bahn;
    return std::clamp(runden(w), minimum(), maximum());
}

double Regler::Schieber::entlang(const QPointF &p) const
{
    return orientation() == Qt::Vertical ? p.y() : p.x();
}

void Regler::Schieber::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || maximum() == minimum()) {
        event->ignore();
        return;
    }
    event->accept();
    // The pixel under the mouse covers the interval [p, p + 1); its centre is p + 0.5.
    const double p = std::floor(entlang(event->position()));
    const int mitte = daumenMitte();
    ziehenBeenden(); // whatever came before, a press starts afresh
    if (std::abs(p - mitte) <= DaumenLaenge / 2) {
        m_zieht = true;
        m_griffVersatz = p - mitte;
        setSliderDown(true);
        triggerAction(SliderMove);
    } else {
        triggerAction(p < mitte ? SliderPageStepSub : SliderPageStepAdd);
    }
}

void Regler::Schieber::mouseMoveEvent(QMouseEvent *event)
{
    if (m_zieht && !(event->buttons() & Qt::LeftButton))
        ziehenBeenden();
    if (!m_zieht) {
        event->ignore();
        return;
    }
    event->accept();
    const double p = std::floor(entlang(event->position()));
    setSliderPosition(wertAnStelle(p - m_griffVersatz));
}

void Regler::Schieber::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_zieht || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    ziehenBeenden();
}

void Regler::Schieber::ziehenBeenden()
{
    if (!m_zieht)
        return;
    m_zieht = false;
    setSliderDown(false);
}

void Regler::Schieber::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        ziehenBeenden();
    QSlider::changeEvent(event);
}

void Regler::Schieber::hideEvent(QHideEvent *event)
{
    ziehenBeenden();
    QSlider::hideEvent(event);
}

void Regler::Schieber::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    p.fillRect(rect(), pal.window());

    const bool senkrecht = orientation() == Qt::Vertical;
    const int quer = senkrecht ? width() : height();
    // Cross-axis layout: ticks along one or both long edges, the groove in the middle.
    const bool nurLinks = tickPosition() == TicksLeft;
    const int rillenMitte = nurLinks ? quer / 2 + 2 : quer / 2;
    const int bahnAnfang = runden(einzug());
    const int bahnEnde = runden(laenge() - einzug());

    auto rechteck = [&](int entlangVon, int entlangBis, int querVon, int querBis) {
        return senkrecht ? QRect(QPoint(querVon, entlangVon), QPoint(querBis, entlangBis))
                         : QRect(QPoint(entlangVon, querVon), QPoint(entlangBis, querBis));
    };
    auto linie = [&](int entlang, int querVon, int querBis) {
        if (senkrecht)
            p.drawLine(querVon, entlang, querBis, entlang);
        else
            p.drawLine(entlang, querVon, entlang, querBis);
    };

    // Groove, sunken.
    const QRect rille = rechteck(
        bahnAnfang, bahnEnde, rillenMitte - RillenBreite / 2, rillenMitte + RillenBreite / 2 - 1);
    p.fillRect(rille, pal.base());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(rille.topLeft(), senkrecht ? rille.bottomLeft() : rille.topRight());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(senkrecht ? rille.topRight() : rille.bottomLeft(), rille.bottomRight());

    // Ticks.
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const int abstand = tickInterval() > 0 ? tickInterval() : pageStep();
    const int halbDicke = 8; // half the thumb's cross size
    for (int w = minimum(); abstand > 0; w += abstand) {
        const int s = runden(stelle(std::min(w, maximum())));
        linie(s, rillenMitte - halbDicke - 2 - StrichLaenge, rillenMitte - halbDicke - 3);
        if (!nurLinks)
            linie(s, rillenMitte + halbDicke + 3, rillenMitte + halbDicke + 2 + StrichLaenge);
        if (w >= maximum())
            break;
    }

    // Thumb: a raised block centred on its value's pixel.
    const int mitte = daumenMitte();
    const QRect daumen = rechteck(mitte - DaumenLaenge / 2, mitte + DaumenLaenge / 2,
        rillenMitte - halbDicke, rillenMitte + halbDicke - 1);
    p.fillRect(daumen, pal.button());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(daumen.topLeft(), daumen.topRight());
    p.drawLine(daumen.topLeft(), daumen.bottomLeft());
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(daumen.bottomLeft(), daumen.bottomRight());
    p.drawLine(daumen.topRight(), daumen.bottomRight());
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    if (senkrecht)
        linie(mitte, daumen.left() + 3, daumen.right() - 3);
    else
        linie(mitte, daumen.top() + 3, daumen.bottom() - 3);

    if (hasFocus()) {
        QStyleOptionFocusRect fokus;
        fokus.initFrom(this);
        fokus.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fokus, &p, this);
    }
}

} // namespace oszi
