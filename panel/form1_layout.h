#pragma once

#include "layout.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <span>

namespace oszi {

// The front panel's window and its 23 controls, in window pixels (the screen's lines in
// screen pixels).
extern const Fenster Form1Fenster;
std::span<const Element> Form1Layout();

// Screen point (x, y) lies at window point (x + 19, y + 17): inside Picture1's border.
inline constexpr QPoint SchirmImFenster { 19, 17 };

// The amplitude slider's two places, one per kind of mode. Beside the whole screen for the
// manual deflection (0 ... 500, one pixel a unit: value y beside screen row y); beside the
// screen's lower half for a wave's amplitude (0 ... 250). Its left edge and width stay.
struct AmplitudenLage
{
    int oben;
    int hoehe;
    std::int16_t max;
};
inline constexpr int AmplitudeLinks = 535;
inline constexpr int AmplitudeBreite = 32;
inline constexpr AmplitudenLage AmplitudeManuell { 4, 526, 500 };
inline constexpr AmplitudenLage AmplitudeWelle { 255, 274, 250 };
constexpr QRect amplitudenRechteck(const AmplitudenLage &lage)
{
    return QRect(AmplitudeLinks, lage.oben, AmplitudeBreite, lage.hoehe);
}

// A control's rectangle as the layout places it, window pixels (an empty one for an unknown
// name), and where a user clicks it: an option or the check box on its indicator, anything
// else in its middle.
QRect Form1Rechteck(const char *name);
QPoint Form1Klickpunkt(const char *name);

} // namespace oszi
