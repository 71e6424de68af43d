/*
 * Describes the front panel as a constant table, one row per element, and answers where a named
 * row places its control. Form1Layout hands out the whole table; Form1Rechteck and Form1Klickpunkt
 * look a row up through finden and turn it into a rectangle through rechteck. Nothing here reads a
 * live widget, so the answers stay the same while the window runs. Places that other code needs
 * too, such as AmplitudeManuell and Picture1Ort, come from constants in the headers.
 */
#include "form1_layout.h"

#include "strahllauf.h"

#include <array>
#include <cstring>

namespace oszi {

// The size has to hold the rows below: Label3 reaches 656 + 33 = 689 across and chkKoordAnzeigen
// 600 + 25 = 625 down. The extern declaration in the header gives this const external linkage;
// without it the name would be private to this file.
const Fenster Form1Fenster { "Oszilloskop", 700, 639 };

namespace {

constexpr auto Beide = QSlider::TicksBothSides;
// For sldAmplitude, which stands to the right of the screen, so its ticks face the rows they
// measure.
constexpr auto Links = QSlider::TicksLeft; // ticks on the left of a vertical slider

// qRgb sets the alpha to 255, so these colours are opaque.
constexpr QRgb Gruen = qRgb(0, 255, 0);
constexpr QRgb Schwarz = qRgb(0, 0, 0);
constexpr QRgb Grau = qRgb(128, 128, 128);

// One control a row, as the layout reads.
// clang-format off
const std::array<Eintrag, 23> layout{{
    {.name = "chkKoordAnzeigen", .art = Art::Kontrollkaestchen, .links = 32, .oben = 600,
     .breite = 137, .hoehe = 25, .text = "Koordinaten anzeigen", .tab = 15, .gewaehlt = true},
    {.name = "sldZeitablenkung", .art = Art::Regler, .links = 24, .oben = 536, .breite = 489,
     .hoehe = 41, .tab = 13,
     .regler = {Qt::Horizontal, 0, 1000, 10, 1, 100, Beide, 100, Bahn::Gestreckt}},
    {.name = "optSaegezahn", .art = Art::Option, .links = 584, .oben = 120, .breite = 81,
     .hoehe = 19, .text = "Sägezahn", .tab = 7,
     .gruppe = "Frame1"},
    {.name = "optRechteck", .art = Art::Option, .links = 584, .oben = 88, .breite = 81,
     .hoehe = 27, .text = "Rechteck", .tab = 6,
     .gruppe = "Frame1"},
    {.name = "optManuell", .art = Art::Option, .links = 584, .oben = 40, .breite = 81,
     .hoehe = 21, .text = "manuell", .tab = 5, .gewaehlt = true,
     .gruppe = "Frame1"},
    {.name = "optSinus", .art = Art::Option, .links = 584, .oben = 64, .breite = 80,
     .hoehe = 23, .text = "Sinus", .tab = 4,
     .gruppe = "Frame1"},
    {.name = "sldFrequenz", .art = Art::Regler, .links = 608, .oben = 168, .breite = 42,
     .hoehe = 359, .tab = 3,
     .regler = {Qt::Vertical, 1, 100, 100, 1, 10, Beide, 10, Bahn::Gestreckt}},
    // Its travel runs beside the screen's rows, one pixel per unit: value y beside row y.
    {.name = "sldAmplitude", .art = Art::Regler, .links = AmplitudeLinks,
     .oben = AmplitudeManuell.oben, .breite = AmplitudeBreite, .hoehe = AmplitudeManuell.hoehe,
     .tab = 2,
     .regler = {Qt::Vertical, 0, AmplitudeManuell.max, Mittellinie, 1, 50, Links, 50,
                Bahn::EinPixelProEinheit}},
    {.name = "cmdStartStop", .art = Art::Schaltflaeche, .links = 536, .oben = 568,
     .breite = 147, .hoehe = 37, .text = "Start", .tab = 1},
    // The screen: its drawing area inside a border.
    {.name = "Picture1", .art = Art::Bildschirm, .links = Picture1Ort.x(),
     .oben = Picture1Ort.y(), .breite = SchirmSeite + 2 * Bildschirm::Einfassung,
     .hoehe = SchirmSeite + 2 * Bildschirm::Einfassung, .tab = 0, .bildschirm = {Schwarz, Gruen, 2},
     .zugaenglich = "Bildschirm"},
    {.name = "Line2", .art = Art::Linie, .in = "Picture1",
     .linie = QLine(Mittellinie, 0, Mittellinie, SchirmSeite), .farbe = Grau},
    {.name = "Line1", .art = Art::Linie, .in = "Picture1",
     .linie = QLine(0, Mittellinie, SchirmSeite, Mittellinie), .farbe = Grau},
    {.name = "Frame1", .art = Art::Rahmen, .links = 576, .oben = 16, .breite = 105,
     .hoehe = 129, .text = "Vertikalablenkung", .tab = 8},
    {.name = "Label6", .art = Art::Etikett, .links = 488, .oben = 576, .breite = 25,
     .hoehe = 17, .text = "Max", .tab = 18},
    {.name = "Label1", .art = Art::Etikett, .links = 24, .oben = 576, .breite = 25,
     .hoehe = 17, .text = "Aus", .tab = 17},
    {.name = "lblAuslenkung", .art = Art::Etikett, .links = 520, .oben = 536, .breite = 65,
     .hoehe = 17, .text = "Auslenkung", .tab = 16, .zentriert = true, .fuer = "sldAmplitude",
     .beschreibung = "Höhe des Strahls in Bildpunkten: 0 oben, 250 Mittellinie, 500 unten"},
    {.name = "Label5", .art = Art::Etikett, .links = 224, .oben = 584, .breite = 89,
     .hoehe = 17, .text = "Zeitablenkung", .tab = 14, .zentriert = true,
     .fuer = "sldZeitablenkung",
     .beschreibung = "0 links, Aus: der Strahl steht; bis 1000 rechts, Max: der schnellste Lauf"},
    {.name = "Label4", .art = Art::Etikett, .links = 656, .oben = 176, .breite = 25,
     .hoehe = 17, .text = "Max", .tab = 12},
    {.name = "Label3", .art = Art::Etikett, .links = 656, .oben = 504, .breite = 33,
     .hoehe = 17, .text = "Min", .tab = 11},
    {.name = "Label2", .art = Art::Etikett, .links = 601, .oben = 536, .breite = 57,
     .hoehe = 17, .text = "Frequenz", .tab = 10, .zentriert = true, .fuer = "sldFrequenz",
     .beschreibung = "Periode in Zehnteln: 1 oben, Max: die höchste Frequenz; "
                     "bis 100 unten, Min: die niedrigste"},
    {.name = "lblAmplitude", .art = Art::Etikett, .links = 523, .oben = 536, .breite = 57,
     .hoehe = 17, .text = "Amplitude", .tab = 9, .sichtbar = false, .zentriert = true,
     .fuer = "sldAmplitude",
     .beschreibung = "in Bildpunkten: 0 an der Mittellinie, keine Schwingung; "
                     "bis 250 unten: bis an den Rand des Schirms"},
    // The markers start where the sweep puts them for the beam at (0, Mittellinie).
    {.name = "Shape2", .art = Art::Figur, .links = int(MarkenVersatz), .oben = int(MarkenSchiene),
     .breite = 13, .hoehe = 11,
     .zugaenglich = "x-Koordinate",
     .marke = {Qt::Horizontal, int(MarkenVersatz)}},
    {.name = "Shape1", .art = Art::Figur, .links = int(MarkenSchiene),
     .oben = int(MarkenVersatz) + Mittellinie, .breite = 13, .hoehe = 11,
     .zugaenglich = "y-Koordinate",
     .marke = {Qt::Vertical, int(MarkenVersatz)}},
}};
// clang-format on

} // namespace

// The span borrows the static table and copies nothing. Its order matters to a reader working in
// one pass: Picture1 comes before the two lines that name it, but the four option rows come before
// Frame1, the group they name.
std::span<const Eintrag> Form1Layout()
{
    return layout;
}

namespace {
// Compares characters, not pointers, so a name built at run time matches too; case counts. The
// first match wins, so a second row of the same name would never be found. The name must not be
// null, as strcmp reads it.
const Eintrag *finden(const char *name)
{
    for (const Eintrag &e : layout)
        if (std::strcmp(e.name, name) == 0)
            return &e;
    // Both callers test for this null before they use the row.
    return nullptr;
}
// The row holds a width and a height, not a far corner. sldFrequenz (608, 168, 42, 359) gives a
// QRect whose right() is 649 and bottom() 526, one less than the sums.
QRect rechteck(const Eintrag &e)
{
    return QRect(e.links, e.oben, e.breite, e.hoehe);
}
} // namespace

// For sldAmplitude this is always the manual place, (535, 4, 32, 526), even while a wave mode has
// the slider beside the lower half; amplitudenRechteck(AmplitudeWelle) gives that other place.
QRect Form1Rechteck(const char *name)
{
    const Eintrag *e = finden(name);
    return e ? rechteck(*e) : QRect();
}

// The row's kind goes along with its rectangle, as klickpunkt takes both. An unknown name gives
// QPoint(), which is (0, 0) and looks like a real point, whereas Form1Rechteck's empty rectangle
// can be told apart.
QPoint Form1Klickpunkt(const char *name)
{
    const Eintrag *e = finden(name);
    return e ? klickpunkt(e->art, rechteck(*e)) : QPoint();
}

} // namespace oszi
