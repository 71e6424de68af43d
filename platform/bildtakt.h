#pragma once

#include <QElapsedTimer>

#include <array>
#include <cstddef>

namespace oszi {

// Something whose change reaches the screen at the display's pace rather than at once.
class Nachziehbar
{
public:
    virtual void nachziehen() = 0; // bring the widget up to date with what was set
protected:
    ~Nachziehbar() = default;
};

// The display's pace for what the sweep changes in every step. The sweep runs thousands of
// steps a second; a repaint per step would cost far more than the step itself. What changes
// is recorded at once (the backing image, a marker's position) and handed to the widgets
// about 60 times a second, and at every stop.
class Bildtakt
{
public:
    static constexpr qint64 BildabstandMs = 16;

    Bildtakt() { m_uhr.start(); }

    // Registers a pending change; cheap, allocates nothing, idempotent until the next frame.
    void vormerken(Nachziehbar *n);
    // True when a frame is due (about 16 ms since the last).
    bool faellig() const { return m_uhr.elapsed() >= BildabstandMs; }
    // Hands every pending change to its widget now.
    void nachziehen();

private:
    std::array<Nachziehbar *, 8> m_offen {};
    std::size_t m_anzahl = 0;
    QElapsedTimer m_uhr;
};

} // namespace oszi
