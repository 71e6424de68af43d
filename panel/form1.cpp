#include "form1.h"

#include "bildschirm.h"
#include "form1_layout.h"
#include "marke.h"
#include "prozessor.h"
#include "regler.h"
#include "runden.h"
#include "schaltflaeche.h"
#include "strahllauf.h"
#include "symbol.h"
#include "wellen.h"
#include "zugang.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QRadioButton>

#include <cmath>

namespace oszi {

// The sweep's surroundings, on the real controls. Marker moves and lines reach the widgets
// at the display's pace; their positions and the backing image change at once.
class Form1::Pultumfeld final : public Umfeld
{
public:
    explicit Pultumfeld(Form1 &f)
        : m_f(f)
    {
    }

    bool gewaehlt(Welle welle) const override
    {
        switch (welle) {
        case Welle::Sinus:
            return m_f.optSinus->isChecked();
        case Welle::Rechteck:
            return m_f.optRechteck->isChecked();
        case Welle::Saegezahn:
            return m_f.optSaegezahn->isChecked();
        }
        return false;
    }
    std::int32_t amplitude() const override { return m_f.sldAmplitude->wert(); }
    std::int32_t zeitablenkung() const override { return m_f.sldZeitablenkung->wert(); }
    bool koordinatenAnzeigen() const override { return m_f.chkKoordAnzeigen->isChecked(); }
    void yMarkeBewegen(float links, float oben) override
    {
        m_f.Shape1->spaeterBewegen(links, oben);
    }
    void xMarkeBewegen(float links, float oben) override
    {
        m_f.Shape2->spaeterBewegen(links, oben);
    }
    void linieZeichnen(float x1, float y1, float x2, float y2) override
    {
        m_f.Picture1->linie(x1, y1, x2, y2);
    }
    void schirmLoeschen() override { m_f.Picture1->loeschen(); }
    void ereignissePumpen() override { m_f.pumpen(); }

private:
    Form1 &m_f;
};

Form1::Form1(QWidget *parent)
    : Formular(Form1Fenster, Form1Layout(), parent)
    , chkKoordAnzeigen(element<QCheckBox>("chkKoordAnzeigen"))
    , sldZeitablenkung(element<Regler>("sldZeitablenkung"))
    , optSaegezahn(element<QRadioButton>("optSaegezahn"))
    , optRechteck(element<QRadioButton>("optRechteck"))
    , optManuell(element<QRadioButton>("optManuell"))
    , optSinus(element<QRadioButton>("optSinus"))
    , sldFrequenz(element<Regler>("sldFrequenz"))
    , sldAmplitude(element<Regler>("sldAmplitude"))
    , cmdStartStop(element<Schaltflaeche>("cmdStartStop"))
    , Picture1(element<Bildschirm>("Picture1"))
    , lblAuslenkung(element<QLabel>("lblAuslenkung"))
    , lblAmplitude(element<QLabel>("lblAmplitude"))
    , Shape2(element<Marke>("Shape2"))
    , Shape1(element<Marke>("Shape1"))
    , m_umfeld(std::make_unique<Pultumfeld>(*this))
{
    setWindowIcon(Form1Symbol());

    connect(cmdStartStop, &Schaltflaeche::clicked, this, &Form1::cmdStartStop_Click);
    // The box's Click runs as the box flips, before Qt repaints the box itself: the markers
    // answer at once, and the box and the markers reach the screen together.
    connect(chkKoordAnzeigen, &QCheckBox::toggled, this, &Form1::chkKoordAnzeigen_Click);
    connect(sldAmplitude, &Regler::geaendert, this, &Form1::sldAmplitude_Change);
    connect(sldFrequenz, &Regler::geaendert, this, &Form1::sldFrequenz_Change);
    // An option's Click runs when it becomes the selected one, by the mouse or the keys; the
    // handlers ignore the option that lost the selection.
    connect(optManuell, &QRadioButton::toggled, this, &Form1::optManuell_Click);
    connect(optSinus, &QRadioButton::toggled, this, &Form1::optSinus_Click);
    connect(optRechteck, &QRadioButton::toggled, this, &Form1::optRechteck_Click);
    connect(optSaegezahn, &QRadioButton::toggled, this, &Form1::optSaegezahn_Click);

    // The screen's description follows the controls, after their handlers have run.
    for (Regler *r : { sldAmplitude, sldFrequenz, sldZeitablenkung })
        connect(r, &Regler::geaendert, this, &Form1::schirmBeschreiben);
    for (QRadioButton *o : { optManuell, optSinus, optRechteck, optSaegezahn })
        connect(o, &QRadioButton::toggled, this, [this](bool gewaehlt) {
            if (gewaehlt)
                schirmBeschreiben();
        });
    schirmBeschreiben();
}

Form1::~Form1() = default;

void Form1::laden()
{
    m_strahl.Angehalten = true;
    m_strahl.StrahlX = 0;
    m_strahl.StrahlY = static_cast<float>(Mittellinie);
    m_strahl.Zeit = 0;
    m_strahl.Periode = 10;
}

void Form1::cmdStartStop_Click()
{
    if (m_strahl.Angehalten) {
        if (m_schliesst)
            return;
        m_strahl.Angehalten = false;
        cmdStartStop->beschriften(QStringLiteral("Stopp!"));
        schirmBeschreiben();
        // Every open sweep is inside the pump of the one below it; at the bound the
        // innermost one, now in its pump, simply carries on.
        if (m_tiefe >= MaxTiefe)
            return;
        ++m_tiefe;
        Strahllauf(m_strahl, *m_umfeld, &schrittprofil());
        --m_tiefe;
        nachziehen();
        schirmBeschreiben();
    } else {
        m_strahl.Angehalten = true;
        cmdStartStop->beschriften(QStringLiteral("Start!"));
        schirmBeschreiben();
    }
}

QString Form1::schirmBeschreibung() const
{
    QStringList teile;
    for (const QRadioButton *o : { optManuell, optSinus, optRechteck, optSaegezahn })
        if (o->isChecked())
            teile << o->text();
    // The amplitude slider is named after the label shown under it.
    teile << QStringLiteral("%1 %2")
                 .arg(sldAmplitude->steuerelement()->accessibleName())
                 .arg(sldAmplitude->wert());
    if (!optManuell->isChecked()) {
        // The period in tenths, written with a decimal comma: 95 is "9,5", 100 is "10".
        const int v = sldFrequenz->wert();
        QString periode = QString::number(v / 10);
        if (v % 10 != 0)
            periode += QLatin1Char(',') + QString::number(v % 10);
        teile << QStringLiteral("Periode ") + periode;
    }
    const int zeitablenkung = sldZeitablenkung->wert();
    teile << (zeitablenkung == 0 ? QStringLiteral("Zeitablenkung Aus")
                                 : QStringLiteral("Zeitablenkung %1").arg(zeitablenkung));
    teile << (m_strahl.Angehalten ? QStringLiteral("Strahl steht")
                                  : QStringLiteral("Strahl läuft"));
    return teile.join(QStringLiteral(", "));
}

void Form1::schirmBeschreiben()
{
    m_ansager.koordinateAnsagen(*Shape1);
    m_ansager.koordinateAnsagen(*Shape2);
    const QString text = schirmBeschreibung();
    if (Picture1->accessibleDescription() == text)
        return;
    Picture1->setAccessibleDescription(text);
    m_ansager.beschreibungGeaendert(*Picture1);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Ends every running sweep, nested ones too, at the top of its next step; the
    // handlers return, and with them the application's event loop.
    m_schliesst = true;
    m_strahl.Angehalten = true;
    event->accept();
}

void Form1::chkKoordAnzeigen_Click()
{
    Shape1->setVisible(Shape1->isHidden());
    Shape2->setVisible(Shape2->isHidden());
}

void Form1::sldAmplitude_Change()
{
    m_strahl.StrahlY = static_cast<float>(sldAmplitude->wert());
    if (optManuell->isChecked() && m_strahl.Angehalten)
        Shape1->bewegen(MarkenSchiene, m_strahl.StrahlY + MarkenVersatz);
}

void Form1::sldFrequenz_Change()
{
    PeriodeWechseln(m_strahl, sldFrequenz->wert());
}

void Form1::BetriebsartEinstellen(bool FrequenzAktiv, bool AuslenkungAnzeigen, int ReglerOben,
    int ReglerHoehe, std::int16_t ReglerMax)
{
    sldFrequenz->steuerelement()->setEnabled(FrequenzAktiv);
    lblAuslenkung->setVisible(AuslenkungAnzeigen);
    lblAmplitude->setVisible(FrequenzAktiv);
    if (sldAmplitude->max() == AmplitudeManuell.max)
        sldAmplitude->setzeWert(
            runden(std::fabs(static_cast<float>(Mittellinie) - m_strahl.StrahlY)));
    if (ReglerMax == AmplitudeManuell.max)
        sldAmplitude->setzeWert(runden(m_strahl.StrahlY));
    sldAmplitude->setzeOben(static_cast<float>(ReglerOben));
    sldAmplitude->setzeHoehe(static_cast<float>(ReglerHoehe));
    sldAmplitude->setzeMax(ReglerMax);
}

void Form1::optManuell_Click(bool gewaehlt)
{
    if (gewaehlt)
        BetriebsartEinstellen(
            false, true, AmplitudeManuell.oben, AmplitudeManuell.hoehe, AmplitudeManuell.max);
}

void Form1::optSinus_Click(bool gewaehlt)
{
    if (gewaehlt)
        BetriebsartEinstellen(
            true, false, AmplitudeWelle.oben, AmplitudeWelle.hoehe, AmplitudeWelle.max);
}

void Form1::optRechteck_Click(bool gewaehlt)
{
    if (gewaehlt)
        BetriebsartEinstellen(
            true, false, AmplitudeWelle.oben, AmplitudeWelle.hoehe, AmplitudeWelle.max);
}

void Form1::optSaegezahn_Click(bool gewaehlt)
{
    if (gewaehlt)
        BetriebsartEinstellen(
            true, false, AmplitudeWelle.oben, AmplitudeWelle.hoehe, AmplitudeWelle.max);
}

} // namespace oszi
