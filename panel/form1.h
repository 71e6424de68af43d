#pragma once

// Form1, the oscilloscope's front panel.
//
// How the parts fit together: the form run time (Formular, platform/formular/) builds the
// window and its controls from Form1Layout() and raises Load. The beam state (Strahl) lives
// here, as long as the window. A click on "Start" runs the sweep loop (Strahllauf) inside
// cmdStartStop's Click handler; the loop talks to the window only through the narrow
// interface that Pultumfeld implements on the real controls, and pumps the window's events once a
// step, so every other handler here, including the stopping click, runs nested inside that
// pump, between two steps. The operating mode is held in no variable: it is the selected
// option button, asked afresh wherever it matters.

#include "formular.h"
#include "strahl.h"
#include "zugang.h"

#include <cstdint>
#include <memory>

class QCheckBox;
class QLabel;
class QRadioButton;

namespace oszi {

class Bildschirm;
class Marke;
class Regler;
class Schaltflaeche;

class Form1 : public Formular
{
    Q_OBJECT

public:
    // Sweeps nested inside each other's pump (a stop and a start handled in one pump) are
    // bounded at this depth; a start click at the bound resumes the innermost sweep.
    static constexpr int MaxTiefe = 64;

    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    Strahl &strahl() { return m_strahl; }
    // Sweeps now running, one inside the other's pump.
    int tiefe() const { return m_tiefe; }

    // Sets the vertical-deflection controls up for a mode; ReglerMax AmplitudeManuell.max stands
    // for manual.
    void BetriebsartEinstellen(bool FrequenzAktiv, bool AuslenkungAnzeigen, int ReglerOben,
        int ReglerHoehe, std::int16_t ReglerMax);

    // What the screen shows, in words, for a screen reader: the mode, the deflection or the
    // amplitude, a wave's period, the time base, and whether the beam runs. The screen's
    // accessible description; brought up to date when a control changes and when the sweep
    // starts or stops, never by a step.
    QString schirmBeschreibung() const;

protected:
    void laden() override;
    void closeEvent(QCloseEvent *event) override;

private:
    class Pultumfeld;

    void cmdStartStop_Click();
    void chkKoordAnzeigen_Click();
    void sldAmplitude_Change();
    void sldFrequenz_Change();
    void optManuell_Click(bool gewaehlt);
    void optSinus_Click(bool gewaehlt);
    void optRechteck_Click(bool gewaehlt);
    void optSaegezahn_Click(bool gewaehlt);
    void schirmBeschreiben();

    Strahl m_strahl;
    QCheckBox *const chkKoordAnzeigen;
    Regler *const sldZeitablenkung;
    QRadioButton *const optSaegezahn;
    QRadioButton *const optRechteck;
    QRadioButton *const optManuell;
    QRadioButton *const optSinus;
    Regler *const sldFrequenz;
    Regler *const sldAmplitude;
    Schaltflaeche *const cmdStartStop;
    Bildschirm *const Picture1;
    QLabel *const lblAuslenkung;
    QLabel *const lblAmplitude;
    Marke *const Shape2;
    Marke *const Shape1;
    Ansager m_ansager { *this }; // what a screen reader is told of the window as it changes
    std::unique_ptr<Pultumfeld> m_umfeld;
    int m_tiefe = 0;
    bool m_schliesst = false; // the window is closing: no sweep starts again
};

} // namespace oszi
