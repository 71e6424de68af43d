#pragma once

#include "anzeigetakt.h"
#include "layout.h"
#include "regler.h"
#include "schrittprofil.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace oszi {

class Fensterwaechter;

// Who follows what the form's controls are to a screen reader (the accessibility layer): told
// when the run time has changed a control's accessible name (a label naming it shown again, a
// command button's new caption) or its description.
class Formularbeobachter
{
public:
    virtual void nameGeaendert(QWidget &steuerelement) = 0;
    virtual void beschreibungGeaendert(QWidget &steuerelement) = 0;

protected:
    ~Formularbeobachter() = default;
};

// The form run time: builds a fixed-size window and its controls from a layout, raises the
// window's Load event once before any handler can see an event, shows the window, and
// offers the event pump that the sweep calls once per step. The application asked to exit
// while the window is shown is a close of the window.
//
// Controls are reachable by their layout name (element<T>(name); a slider as its Regler). Tab moves
// through the controls in the layout's tab order, skipping what cannot take the focus (labels, the
// frame, disabled or hidden controls) and stopping once in the option group, at the
// selected option.
class Formular : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SchriftPixel = 11;

    Formular(const Fenster &fenster, std::span<const Eintrag> layout, QWidget *parent = nullptr);
    ~Formular() override;

    // Raises Load, shows the window and puts the focus on the first control of the tab order.
    void starten();

    template <class T> T *element(const char *name) const
    {
        if constexpr (std::is_same_v<T, Regler>)
            return Regler::von(m_elemente.value(name));
        else
            return qobject_cast<T *>(m_elemente.value(name));
    }

    // The event pump: delivers every waiting event (input, posted events, repaints), each
    // handler to its end, then returns. Re-entrant: a handler it calls may pump again.
    // When a display frame is due it first hands the screen's and the markers' changes to
    // the widgets.
    void pumpen();
    // Brings the screen and the markers up to date now (at the end of a sweep).
    void nachziehen() { m_takt.nachziehen(); }

    // A driver that acts inside a running sweep (the tests, the benchmark, the random-input
    // test): called at the start of every pump, before the events are delivered.
    void setzeTreiber(std::function<void()> treiber) { m_treiber = std::move(treiber); }

    // The one who follows this form's accessible names and descriptions, or nullptr.
    void beobachten(Formularbeobachter *beobachter) { m_beobachter = beobachter; }

    // The parts of the sweep's steps, in the benchmark's build (schrittprofil.h): the pump
    // counts the frames it hands over here, and the sweep that pumps is handed it too.
    Schrittprofil &schrittprofil() { return m_profil; }

    // The tab order's controls, by place.
    const std::vector<QWidget *> &tabFolge() const { return m_tabFolge; }

    // For a screen reader: the frame an option is read in (Eintrag::gruppe), or nullptr, and
    // the options read in a frame, top to bottom. An option holds its frame's name in this
    // property.
    static constexpr const char *GruppenEigenschaft = "oszi_gruppe";
    QWidget *gruppeVon(const QWidget *w) const;
    QList<QWidget *> mitglieder(const QWidget *gruppe) const;

protected:
    virtual void laden() = 0; // the window's Load event
    // The window system destroyed the window from outside (another X client can): a close
    // that nobody can refuse. Every sweep ends and the application with it.
    void fensterVerloren();
    // Tab and Shift+Tab, and the focus's move away from a control that is disabled or hidden:
    // the next control of the tab order that can take the focus.
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(
        QObject *objekt, QEvent *event) override; // the labels' visibility, the window's exposure

private:
    // The application is to exit: the window is closed, so that every sweep ends at its next
    // step and the application's event loop returns with the code it was given.
    void beendenVerlangt();
    void taktrateVerfolgen(QScreen *monitor); // the frames follow this screen's refresh
    QWidget *erzeugen(const Eintrag &e);
    bool nimmtFokus(QWidget *w) const;
    void namenNachEtikett(QWidget *etikett);

    QHash<QByteArray, QWidget *> m_elemente;
    QHash<QWidget *, QWidget *> m_benanntes; // label -> the control it names
    QHash<QWidget *, QString> m_bedeutung; // label -> what the values of its control mean
    std::vector<QWidget *> m_tabFolge;
    Anzeigetakt m_takt;
    QStyle *m_stil = nullptr; // owned as a child object
    std::function<void()> m_treiber;
    Schrittprofil m_profil;
    bool m_geladen = false;
    QWindow *m_fenster = nullptr; // the native window, once shown
    QMetaObject::Connection m_taktrate;
    bool m_bewacht = false; // the window system watches the window
    unsigned m_pumpen = 0;
    bool m_beendet = false; // the application's exit has closed the window
    static constexpr unsigned BeendenPruefen = 256; // pumps between two checks for an exit
    std::unique_ptr<Fensterwaechter> m_waechter;
    Formularbeobachter *m_beobachter = nullptr;
};

} // namespace oszi
