#pragma once

// What the sweep's steps cost, part by part, measured inside the running sweep: the sweep and
// the pump take a timestamp at each of a step's measuring points and sum the parts in the
// profile they are handed (Strahllauf's, Formular's). Only the benchmark's build of the program
// (OSZI_SCHRITTMESSUNG, build-bench/) measures; in every other build a measuring point is
// nothing at all and the profile stays empty.
#include "uhr.h"

#include <cstdint>

namespace oszi {

enum class Messpunkt {
    Schritt, // the top of a step
    LinieVor,
    LinieNach,
    VerzoegerungVor,
    VerzoegerungNach,
    PumpeVor,
    PumpeNach,
    TaktVor, // inside the pump: the frame's hand-over to the widgets
    TaktNach,
};

#if defined(OSZI_SCHRITTMESSUNG)
inline constexpr bool Schrittmessung = true;
#else
inline constexpr bool Schrittmessung = false;
#endif

// Nanoseconds summed since the profile was last emptied (profil = {}), and how many were
// summed. A pump during which the window repainted carries a frame: whoever sees the repaint
// (its update request) sets `taktImGange`, and that pump counts apart.
struct Schrittprofil
{
    std::int64_t schritt = 0, linie = 0, verzoegerung = 0, pumpe = 0, pumpeMitTakt = 0;
    long schritte = 0, pumpen = 0, pumpenMitTakt = 0, takte = 0;
    bool taktImGange = false;

    void messen(Messpunkt punkt) noexcept
    {
        const std::int64_t t = monotonNs();
        switch (punkt) {
        case Messpunkt::Schritt:
            if (m_schrittAnfang) {
                schritt += t - m_schrittAnfang;
                ++schritte;
            }
            m_schrittAnfang = t;
            break;
        case Messpunkt::LinieVor:
        case Messpunkt::VerzoegerungVor:
        case Messpunkt::PumpeVor:
            m_vor = t;
            break;
        case Messpunkt::LinieNach:
            linie += t - m_vor;
            break;
        case Messpunkt::VerzoegerungNach:
            verzoegerung += t - m_vor;
            break;
        case Messpunkt::PumpeNach:
            if (taktImGange) {
                pumpeMitTakt += t - m_vor;
                ++pumpenMitTakt;
                taktImGange = false;
            } else {
                pumpe += t - m_vor;
                ++pumpen;
            }
            break;
        case Messpunkt::TaktVor:
            break;
        case Messpunkt::TaktNach:
            ++takte;
            break;
        }
    }

private:
    std::int64_t m_schrittAnfang = 0; // 0: no step begun since the profile was emptied
    std::int64_t m_vor = 0; // the start of the part being measured
};

#if defined(OSZI_SCHRITTMESSUNG)
#define OSZI_MESSPUNKT(profil, punkt)                                                              \
    do {                                                                                           \
        if (profil)                                                                                \
            (profil)->messen(::oszi::Messpunkt::punkt);                                            \
    } while (false)
#else
#define OSZI_MESSPUNKT(profil, punkt) static_cast<void>(profil)
#endif

} // namespace oszi
