/*
 * Times slices of the running sweep on the front panel. A slice resets the pump count and the step
 * profile, then clicks Start and stays inside that click until the driver, called at every pump,
 * clicks the same button at the last step. The figures are differences between readings taken
 * around the click.
 */
#include "scheibe.h"

#include "form1.h"
#include "qtverhalten.h"
#include "regler.h"
#include "verzoegerung.h"

#include <QEvent>
#include <QPushButton>
#include <QRadioButton>

namespace bench {

void sinusEinstellen(oszi::Form1 &f)
{
    f.element<QRadioButton>("optSinus")->click();
    f.element<oszi::Regler>("sldAmplitude")->setzeWert(200);
    f.element<oszi::Regler>("sldZeitablenkung")->setzeWert(1000);
}

void manuellEinstellen(oszi::Form1 &f)
{
    f.element<QRadioButton>("optManuell")->click();
    f.element<oszi::Regler>("sldZeitablenkung")->setzeWert(10);
}

long schritteProScheibe()
{
    const std::int64_t t0 = monotonNs();
    for (int i = 0; i < 2000; ++i)
        oszi::Verzoegerung();
    // If the 2000 delays take 2 ms, 60 ms hold 60000 steps; delays slower than 60 µs each get the
    // minimum of 1000.
    return std::max(1000L, long(2000 * 60e6 / double(monotonNs() - t0)));
}

// Marks the pumps in which the window repaints (an update request reaches it).
class Scheibentreiber::Merker final : public QObject
{
public:
    explicit Merker(oszi::Schrittprofil &profil)
        : m_profil(profil)
    {
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (oszi::malAnfrage(*e))
            m_profil.taktImGange = true;
        // The event goes on to the window, which still has to repaint.
        return false;
    }

private:
    oszi::Schrittprofil &m_profil;
};

Scheibentreiber::Scheibentreiber(oszi::Form1 &f)
    : m_f(f)
    , m_merker(new Merker(f.schrittprofil()))
{
    f.installEventFilter(m_merker);
    // Counts every pump, in a slice and out of it (the loops that pump pay for the driver as
    // the sweep does), and ends the slice at its last step.
    auto *knopf = f.element<QPushButton>("cmdStartStop");
    f.setzeTreiber([this, knopf] {
        // The increment stands first so that pumps outside a slice run it too.
        if (++m_pumpen == m_schritte && m_scheibeLaeuft)
            knopf->click();
    });
}

Scheibentreiber::~Scheibentreiber()
{
    m_f.removeEventFilter(m_merker);
    delete m_merker;
    // The driver captures this object, so it must not outlast it.
    m_f.setzeTreiber({});
}

Scheibe Scheibentreiber::scheibe(long schritte)
{
    auto *knopf = m_f.element<QPushButton>("cmdStartStop");
    // Needs at least 1: the count is raised before the comparison, so 0 would never match.
    m_schritte = schritte;
    m_pumpen = 0;
    m_scheibeLaeuft = true;
    m_f.schrittprofil() = {};
    const long allok0 = allokationenBisher();
    const double cpu0 = prozessCpuSekunden();
    const std::int64_t a = monotonNs();
    knopf->click();
    const double s = double(monotonNs() - a) / 1e9;
    const double cpu = prozessCpuSekunden() - cpu0;
    m_scheibeLaeuft = false;
    const long pumpen = m_pumpen;
    Scheibe e;
    e.profil = m_f.schrittprofil();
    e.allokationenProSchritt = double(allokationenBisher() - allok0) / double(pumpen);
    e.tempo = { double(pumpen) / s, double(pumpen) / cpu };
    return e;
}

} // namespace bench
