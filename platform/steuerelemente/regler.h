#pragma once

#include <QObject>
#include <QSlider>

#include <cstdint>

class QWidget;

namespace oszi {

// How a slider's track fills its length.
enum class Bahn {
    Gestreckt, // the whole length less a margin for the thumb
    EinPixelProEinheit, // inset by half of (length - (max - min)) at each end: one pixel a unit
};

// A slider's settings, as the layout gives them.
struct ReglerDaten
{
    Qt::Orientation ausrichtung = Qt::Horizontal;
    int min = 0;
    int max = 10;
    int wert = 0;
    int pfeilSchritt = 1; // an arrow key
    int seitenSchritt = 1; // Page Up/Down, a click on the track
    // Ticks along both long edges, or only the left or upper one (QSlider::TicksLeft, the same
    // as TicksAbove).
    QSlider::TickPosition striche = QSlider::TicksBothSides;
    int strichAbstand = 1;
    Bahn bahn = Bahn::Gestreckt;
};

// The slider control of the front panel, drawn by the program itself so that the thumb
// stands exactly where the panel needs it.
//
// Semantics the panel relies on, which plain QSlider does not give:
// - geaendert() is raised for moves by the user only (drag, a click on the track, keys, the
//   wheel); a value or range written by the program raises nothing.
// - A value written above the current maximum is held and shown once the maximum is raised
//   to cover it; wert() returns the value last written or set by the user.
// - Min is at the left end (horizontal) or at the top end (vertical); the keys move the thumb
//   the way they point.
// Positions along the track are widget pixels; the thumb's centre for value v lies at
// margin + (v - min) * (length - 2 * margin) / (max - min).
//
// The value, the range and the steps are written through this class only: the control on the
// panel (steuerelement()) is a plain QWidget to the rest of the program, for its place, its
// focus, its enabled state and the events it receives. For a screen reader and Qt's style it
// is a QSlider.
class Regler : public QObject
{
    Q_OBJECT

public:
    Regler(const ReglerDaten &daten, QWidget *fenster);
    // The slider whose control is `w`, or nullptr.
    static Regler *von(const QWidget *w);

    QWidget *steuerelement() const;

    // The value last written or set by the user; daumenWert() is the value the thumb stands
    // at, which differs from it while a written value waits for a higher maximum.
    std::int32_t wert() const;
    std::int32_t daumenWert() const;
    void setzeWert(std::int32_t wert);
    std::int32_t min() const;
    void setzeMin(std::int32_t min);
    std::int32_t max() const;
    void setzeMax(std::int32_t max);
    // A value the user gives other than by the mouse or the keys (a screen reader writing it):
    // taken as the user's move, to the nearest end of the range if outside it, with the
    // notification if the thumb moves. A disabled slider takes none.
    void eingeben(std::int32_t wert);
    // Window pixels, rounded half to even to whole pixels.
    void setzeOben(float oben);
    void setzeHoehe(float hoehe);

    // The settings it was built with.
    Qt::Orientation ausrichtung() const;
    int pfeilSchritt() const;
    int seitenSchritt() const;
    QSlider::TickPosition striche() const;
    int strichAbstand() const;

    // The thumb's centre, widget pixels along the track (y for vertical, x for horizontal).
    int daumenMitte() const;

signals:
    void geaendert(); // the user moved the thumb; read wert()

private:
    class Schieber;
    Schieber *const m_schieber; // owns this object as its child
};

} // namespace oszi
