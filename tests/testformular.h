#pragma once

// A small form of every kind of control the run time builds, for the tests of the run time: a
// screen with one line object, a command button, two options, a check box, a circle marker and a
// hidden label. It counts its Load events and its button's clicks.
#include "formular.h"

#include <QPushButton>

#include <array>

namespace testformular {

using namespace oszi;

inline const std::array<Eintrag, 8> testLayout { {
    { .name = "Schirm",
        .art = Art::Bildschirm,
        .links = 10,
        .oben = 10,
        .breite = 504,
        .hoehe = 504,
        .tab = 0,
        .bildschirm = { qRgb(0, 0, 0), qRgb(0, 255, 0), 2 } },
    { .name = "Waagrecht",
        .art = Art::Linie,
        .in = "Schirm",
        .linie = QLine(0, 250, 500, 250),
        .farbe = qRgb(128, 128, 128) },
    { .name = "Knopf",
        .art = Art::Schaltflaeche,
        .links = 530,
        .oben = 10,
        .breite = 100,
        .hoehe = 30,
        .text = "Drück",
        .tab = 1 },
    { .name = "optA",
        .art = Art::Option,
        .links = 530,
        .oben = 50,
        .breite = 80,
        .hoehe = 20,
        .text = "A",
        .tab = 2,
        .gewaehlt = true },
    { .name = "optB",
        .art = Art::Option,
        .links = 530,
        .oben = 75,
        .breite = 80,
        .hoehe = 20,
        .text = "B",
        .tab = 3 },
    { .name = "Kaestchen",
        .art = Art::Kontrollkaestchen,
        .links = 530,
        .oben = 100,
        .breite = 80,
        .hoehe = 20,
        .text = "Häkchen",
        .tab = 4,
        .gewaehlt = true },
    { .name = "Kreis", .art = Art::Figur, .links = 520, .oben = 262, .breite = 13, .hoehe = 11 },
    { .name = "Versteckt",
        .art = Art::Etikett,
        .links = 530,
        .oben = 130,
        .breite = 80,
        .hoehe = 17,
        .text = "Ätsch",
        .sichtbar = false },
} };

class TestFormular : public Formular
{
public:
    TestFormular()
        : Formular(Fenster { "Test", 640, 530 }, testLayout)
    {
        connect(element<QPushButton>("Knopf"), &QPushButton::clicked, this, [this] { ++klicks; });
    }
    int ladungen = 0;
    int klicks = 0;
    bool sichtbarBeimLaden = true;

protected:
    void laden() override
    {
        ++ladungen;
        sichtbarBeimLaden = isVisible();
    }
};

} // namespace testformular
