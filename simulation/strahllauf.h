#pragma once

#include "strahl.h"
#include "wellen.h"

#include <cstdint>

namespace oszi {

// Constants of one sweep step.
inline constexpr double Vorschub = 0.001; // screen pixels per step per unit of the time base
inline constexpr std::int32_t RechterRand
    = SchirmSeite; // the beam wraps when x is greater than this
inline constexpr double Zeitschritt = 0.001; // time units per step
inline constexpr float MarkenSchiene = 520; // window pixels: left of Shape1, top of Shape2
inline constexpr float MarkenVersatz = 12; // window pixels added to the beam coordinate

// What the sweep needs from the window around it, and nothing more. The panel implements
// it on the real controls; a test implements it with a script. Every call of the sweep
// reads the controls again, so a handler that ran inside ereignissePumpen() takes effect
// in the next step.
class Umfeld
{
public:
    virtual ~Umfeld() = default;

    virtual bool gewaehlt(Welle welle) const = 0; // is this wave's option selected?
    virtual std::int32_t amplitude() const = 0; // sldAmplitude's value
    virtual std::int32_t zeitablenkung() const = 0; // sldZeitablenkung's value
    virtual bool koordinatenAnzeigen() const = 0; // chkKoordAnzeigen ticked?
    // The markers' new top-left corners, window pixels.
    virtual void yMarkeBewegen(float links, float oben) = 0; // Shape1
    virtual void xMarkeBewegen(float links, float oben) = 0; // Shape2
    // A line on the screen between two absolute points, screen pixels.
    virtual void linieZeichnen(float x1, float y1, float x2, float y2) = 0;
    virtual void schirmLoeschen() = 0;
    // Handles every waiting event; any handler may run in here and change the state.
    virtual void ereignissePumpen() = 0;
};

struct Schrittprofil;

// Runs the beam until `strahl.Angehalten` is true at the top of a step. Called with
// Angehalten false. Leaves the trace and the beam state as they are when it returns. In the
// benchmark's build the steps' parts are summed in `profil`, if given (schrittprofil.h).
void Strahllauf(Strahl &strahl, Umfeld &umfeld, Schrittprofil *profil = nullptr);

} // namespace oszi
