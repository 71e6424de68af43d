#pragma once

#include "formular.h"

#include <QHash>

class QWidget;

namespace oszi {

class Marke;

// Tells Qt's accessibility what the run time's own widgets are to a screen reader: the form a
// window, the screen a graphic, a marker a label that reads the beam coordinate it shows after
// its name (Qt has no accessible interface for them), a slider one whose value a screen reader
// writes as the user's input (Regler::eingeben), and a frame the group of the options that are
// read in it (Eintrag::gruppe): they are its children in the accessible tree, top to bottom,
// though on the window they lie in front of it. Once per process, before the first form is
// made; later calls do nothing.
void zugangEinrichten();

// What a screen reader is told of one form as it changes, for as long as both live: a
// control's name or description that the run time changes, as it changes (the form's
// observer, Formular::beobachten), and a marker's coordinate where the form's owner asks.
// Qt 6.4's bridge to AT-SPI announces a changed name or description with a reference to the
// object in place of the text, which Orca cannot speak; this sends the change as AT-SPI
// defines it, with the text, from the bridge's own connection, so that it comes from the
// program's accessible objects. Where Qt's bridge sends the text itself (atspiSagtDenText,
// qtverhalten.h), or without a running bridge, it sends nothing.
class Ansager final : public Formularbeobachter
{
public:
    explicit Ansager(Formular &formular);
    ~Ansager();
    Ansager(const Ansager &) = delete;
    Ansager &operator=(const Ansager &) = delete;

    void nameGeaendert(QWidget &steuerelement) override;
    void beschreibungGeaendert(QWidget &steuerelement) override;

    // Tells a screen reader a marker's name if its coordinate has changed since it was last
    // told, so that a reader that keeps the names it has heard reads the new one. Called where
    // the panel is at rest, never in a sweep step.
    void koordinateAnsagen(Marke &m);

private:
    Formular &m_formular;
    QHash<const Marke *, int> m_angesagt; // the coordinate last told, by marker
};

} // namespace oszi
