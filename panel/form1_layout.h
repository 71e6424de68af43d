#pragma once

#include "bildschirm.h"
#include "layout.h"
#include "strahl.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <span>

namespace oszi {

// The front panel's window and its 23 elements, 21 controls and the screen's two lines, in
// window pixels (the lines in screen pixels).
extern const Fenster Form1Fenster;
std::span<const Eintrag> Form1Layout();

// Picture1's top-left corner in the window; the screen's drawing area lies inside its border,
// so screen point (x, y) lies at window point (x + 19, y + 17).
inline constexpr QPoint Picture1Ort { 17, 15 };
inline constexpr QPoint SchirmImFenster
    = Picture1Ort + QPoint(Bildschirm::Einfassung, Bildschirm::Einfassung);

// The amplitude slider's two places, one per kind of mode. Beside the whole screen for the
// manual deflection (0 ... 500, one pixel a unit: value y beside screen row y); beside the
// screen's lower half for a wave's amplitude (0 ... 250). Its left edge and width stay.
struct AmplitudenOrt
{
    int oben;
    int hoehe;
    std::int16_t max;
};
inline constexpr int AmplitudeLinks = 535;
inline constexpr int AmplitudeBreite = 32;
inline constexpr AmplitudenOrt AmplitudeManuell { 4, 526, SchirmSeite };
inline constexpr AmplitudenOrt AmplitudeWelle { 255, 274, Mittellinie };
constexpr QRect amplitudenRechteck(const AmplitudenOrt &ort)
{
    return QRect(AmplitudeLinks, ort.oben, AmplitudeBreite, ort.hoehe);
}

// A control's rectangle as the layout places it, window pixels (an empty one for an unknown
// name), and where a user clicks it (klickpunkt).
QRect Form1Rechteck(const char *name);
QPoint Form1Klickpunkt(const char *name);

} // namespace oszi
