#pragma once

#include "bildschirm.h"
#include "marke.h"
#include "regler.h"

#include <QColor>
#include <QLine>
#include <QRect>

namespace oszi {

// The data from which the form run time builds a window: one entry per control.
enum class Art {
    Kontrollkaestchen, // check box
    Regler, // slider
    Option, // option button; all of a window's options form one group
    Schaltflaeche, // command button
    Bildschirm, // picture box: the screen
    Linie, // line object of a picture box
    Rahmen, // frame; lies behind the controls over it and contains none
    Etikett, // label
    Figur, // shape: a circle marker
};

struct Eintrag
{
    const char *name;
    Art art;
    // Window pixels; a line gives its end points in its picture box's pixels instead.
    int links = 0;
    int oben = 0;
    int breite = 0;
    int hoehe = 0;
    const char *text = ""; // UTF-8
    int tab = -1; // place in the tab order; -1: none
    bool gewaehlt = false; // check box ticked, option selected
    bool sichtbar = true;
    bool zentriert = false;
    ReglerDaten regler = {};
    BildschirmDaten bildschirm = {};
    const char *in = nullptr; // a line: the picture box it belongs to
    QLine linie = {}; // a line: end points
    QRgb farbe = qRgb(0, 0, 0); // a line: colour
    const char *fuer = nullptr; // a label: the control it names for a screen reader
    const char *zugaenglich = nullptr; // a control without text: its name for a screen reader
    // A label: what the values of the control it names mean, for a screen reader (UTF-8).
    const char *beschreibung = nullptr;
    // An option: the frame it is read in by a screen reader, though it lies on the window.
    const char *gruppe = nullptr;
    MarkenDaten marke = {}; // a shape: the coordinate it shows
};

// Where a user clicks a control that fills rectangle r: an option or a check box on its
// indicator, anything else in its middle.
inline QPoint klickpunkt(Art art, const QRect &r)
{
    if (art == Art::Option || art == Art::Kontrollkaestchen)
        return QPoint(r.left() + 8, r.top() + r.height() / 2);
    return r.center();
}

struct Fenster
{
    const char *titel;
    int breite; // client area, pixels
    int hoehe;
};

} // namespace oszi
