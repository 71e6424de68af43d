/*
 * Each step sets the beam's y from the selected wave, draws from the previous position, moves x
 * on, then delays, pumps events and advances time. Handlers run inside the pump and share the
 * state, so a stop made there still lets Zeit take one more step.
 */
#include "strahllauf.h"

#include "prozessor.h"
#include "runden.h"
#include "schrittprofil.h"
#include "verzoegerung.h"
#include "wellen.h"

namespace oszi {

void Strahllauf(Strahl &s, Umfeld &u, Schrittprofil *profil)
{
    // The start of the line drawn in the current step: the previous step's beam position.
    double AltX = s.StrahlX;
    float AltY = s.StrahlY;

    while (!s.Angehalten) {
        OSZI_MESSPUNKT(profil, Schritt);
        // With no wave selected StrahlY keeps its value, so a y set by a handler is drawn.
        if (u.gewaehlt(Welle::Sinus))
            s.StrahlY = SinusY(s.Zeit, s.Periode, u.amplitude());
        if (u.gewaehlt(Welle::Rechteck))
            s.StrahlY = RechteckY(s.Zeit, s.Periode, u.amplitude());
        if (u.gewaehlt(Welle::Saegezahn))
            s.StrahlY = SaegezahnY(s.Zeit, s.Periode, u.amplitude());

        if (u.koordinatenAnzeigen()) {
            if (runden(AltY) != runden(s.StrahlY))
                u.yMarkeBewegen(MarkenSchiene, s.StrahlY + MarkenVersatz);
            if (runden(AltX) != runden(s.StrahlX))
                u.xMarkeBewegen(static_cast<float>(MarkenVersatz + s.StrahlX), MarkenSchiene);
        }

        OSZI_MESSPUNKT(profil, LinieVor);
        u.linieZeichnen(static_cast<float>(AltX), AltY, static_cast<float>(s.StrahlX), s.StrahlY);
        OSZI_MESSPUNKT(profil, LinieNach);
        AltX = s.StrahlX;
        AltY = s.StrahlY;

        // At 1000 the beam moves 1 pixel a step; at 0 x stands still while Zeit runs on.
        const double d = static_cast<double>(u.zeitablenkung()) * Vorschub;
        s.StrahlX = s.StrahlX + d;
        if (s.StrahlX > RechterRand) {
            s.StrahlX = 0;
            // Otherwise the next line would run back across the whole screen.
            AltX = 0;
            u.schirmLoeschen();
        }

        OSZI_MESSPUNKT(profil, VerzoegerungVor);
        Verzoegerung();
        OSZI_MESSPUNKT(profil, VerzoegerungNach);
        OSZI_MESSPUNKT(profil, PumpeVor);
        u.ereignissePumpen();
        OSZI_MESSPUNKT(profil, PumpeNach);
        s.Zeit = s.Zeit + Zeitschritt;
    }
}

} // namespace oszi
