#pragma once

#include "taktgeber.h"
#include "uhr.h"

#include <array>
#include <cstddef>
#include <cstdint>

class QWindow;

namespace oszi {

// The display's pace for what the sweep changes in every step. The sweep runs thousands of
// steps a second; a repaint per step would cost far more than the step itself. What changes
// is recorded at once (the backing image, a marker's position) and handed to the widgets once
// per display frame, and at every stop.
//
// The frame comes in one of two ways, both without a timer (a pending timer makes every pump
// dearer) and without allocating:
// - from the window's update requests, where the window system delivers them at the
//   display's pace (on Wayland, after the compositor's frame callback): one request is
//   asked for when a change is pending, and its arrival makes the frame due;
// - otherwise from the clock, one frame per refresh period of the window's screen, on a
//   steady beat.
// While the window is not exposed (hidden, minimised) no frame is due; the changes wait, and
// where a request was on its way meanwhile, their frame is due as soon as the window shows.
class Anzeigetakt final : public Taktgeber
{
public:
    using Uhr = std::int64_t (*)(); // nanoseconds on a monotonic clock

    static constexpr double StandardTaktrate = 60; // Hz, until a screen reports its own

    explicit Anzeigetakt(Uhr uhr = &monotonNs);

    // The window whose display paces the frames; with `aufAnfrage` its update requests make
    // them, otherwise the clock does.
    void anbinden(QWindow *fenster, bool aufAnfrage);
    // The screen's refresh rate, frames per second (none or a nonsense value: 60).
    void setzeTaktrate(double hz);
    std::int64_t taktabstandNs() const { return m_abstandNs; }
    // The window's update request arrived. True if it was this pacer's, which is then its alone
    // (Fenstersystem::anfragenVerfolgen): the next frame is due. One it did not ask for is Qt's:
    // Qt paints and shows a frame for it, so the pacer's next frame waits for the next request,
    // which the window system sends after that frame was shown.
    bool anfrageEingetroffen()
    {
        m_angekommen = m_angefragt;
        return m_angefragt;
    }

    // The window is no longer exposed. A request on its way now may never arrive (Qt's Wayland
    // platform drops it when the frame callback it waited for came so late that it took the
    // window for hidden): the frame is then due as soon as the window shows again, and the
    // next one waits for that request, should it still come.
    void verdeckt();

    void vormerken(Nachziehbar *n) override;
    // True when a change is pending and its frame is due. Asks for the window's update
    // request when the frames come from there.
    bool faellig();
    // Hands every pending change to its widget now.
    void nachziehen();

private:
    std::array<Nachziehbar *, 8> m_offen {};
    std::size_t m_anzahl = 0;
    Uhr m_uhr;
    std::int64_t m_abstandNs;
    std::int64_t m_naechstesNs; // when the next frame of the steady beat is due
    QWindow *m_fenster = nullptr;
    bool m_aufAnfrage = false;
    bool m_angefragt = false; // an update request is on its way
    bool m_angekommen = false; // and it has arrived
    bool m_verdeckt = false; // and the window stopped being exposed meanwhile
};

} // namespace oszi
