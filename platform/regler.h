#pragma once

#include <QSlider>

#include <cstdint>

namespace oszi {

// The slider control of the front panel, drawn by the program itself so that the thumb
// stands exactly where the panel needs it.
//
// Semantics the panel relies on, which plain QSlider does not give:
// - geaendert() is raised for moves by the user only (drag, a click on the track, keys, the
//   wheel); a value or maximum written by the program raises nothing.
// - A value written above the current maximum is held and shown once the maximum is raised
//   to cover it; wert() returns the value last written or set by the user.
// - Min is at the left end (horizontal) or at the top end (vertical); the keys move the thumb
//   the way they point.
// Positions along the track are widget pixels; the thumb's centre for value v lies at
// rand() + (v - min) * (length - 2 * rand()) / (max - min).
class Regler : public QSlider
{
    Q_OBJECT

public:
    // How the track fills the slider's length.
    enum class Spur {
        Gestreckt, // the whole length less a margin for the thumb
        EinPixelProEinheit, // inset by half of (length - (max - min)) at each end: one pixel a unit
    };

    explicit Regler(Qt::Orientation ausrichtung, QWidget *parent = nullptr);

    // The value and the range are written through these only; value() is the thumb's place,
    // which differs from wert() while a value waits for a higher maximum.
    std::int32_t wert() const { return m_wert; }
    void setzeWert(std::int32_t wert);
    std::int32_t min() const { return minimum(); }
    void setzeMin(std::int32_t min);
    std::int32_t max() const { return maximum(); }
    void setzeMax(std::int32_t max);
    // Window pixels, rounded half to even to whole pixels.
    void setzeOben(float oben);
    void setzeHoehe(float hoehe);

    void setzeSpur(Spur spur);
    // The ticks: along both long edges (QSlider::TicksBothSides) or only the left or upper one
    // (QSlider::TicksLeft, the same as TicksAbove); Qt's tickPosition() reads them back.

    // The thumb's centre, widget pixels along the track (y for vertical, x for horizontal).
    int daumenMitte() const;

signals:
    void geaendert(); // the user moved the thumb; read wert()

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Qt's writers of the value and the range would bypass the held value and the silent
    // program write.
    using QAbstractSlider::setMaximum;
    using QAbstractSlider::setMinimum;
    using QAbstractSlider::setRange;
    using QAbstractSlider::setSliderPosition;
    using QAbstractSlider::setValue;

    // The range changed: the held value is shown once it fits, a value outside it follows the
    // thumb.
    void bereichGeaendert();
    // Widget pixels along the track: the margin at each end, and the value a place stands for.
    double rand() const;
    std::int32_t wertAnStelle(double stelle) const;
    static constexpr int DaumenLaenge = 11; // pixels along the track

    // A drag ends with its release, and also when the slider is disabled or hidden under it
    // (Qt then drops the release) or a move arrives with the left button up.
    void ziehenBeenden();
    void wertGeaendert(int wert);
    double stelle(double wert) const;
    double laenge() const;
    double entlang(const QPointF &p) const;

    std::int32_t m_wert = 0;
    bool m_haelt = false; // m_wert was written above the maximum and waits for it
    bool m_schreibt = false; // the program is writing: no notification
    bool m_zieht = false;
    double m_griffVersatz = 0;
    Spur m_spur = Spur::Gestreckt;
};

} // namespace oszi
