#pragma once

// What the panel's sliders mean, as their descriptions tell a screen reader: one text a
// slider, and the amplitude slider's in manual mode and in a wave's (tst_zugang reads them in
// the process, tst_vorleser on the bus).
#include <QString>

inline const QString ZeitablenkungBeschreibung
    = QStringLiteral("0 links, Aus: der Strahl steht; bis 1000 rechts, Max: der schnellste Lauf");
inline const QString FrequenzBeschreibung = QStringLiteral(
    "Periode in Zehnteln: 1 oben, Max: die höchste Frequenz; bis 100 unten, Min: die niedrigste");
inline const QString AuslenkungBeschreibung
    = QStringLiteral("Höhe des Strahls in Bildpunkten: 0 oben, 250 Mittellinie, 500 unten");
inline const QString AmplitudeBeschreibung = QStringLiteral(
    "in Bildpunkten: 0 an der Mittellinie, keine Schwingung; bis 250 unten: bis an den Rand des "
    "Schirms");
