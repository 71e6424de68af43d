#include "formular.h"

#include "bildschirm.h"
#include "fenstersystem.h"
#include "knappebeschriftung.h"
#include "marke.h"
#include "qtverhalten.h"
#include "regler.h"
#include "schaltflaeche.h"
#include "schrittprofil.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace oszi {

Formular::Formular(const Fenster &fenster, std::span<const Eintrag> layout, QWidget *parent)
    : QWidget(parent)
{
    // No maximise button; minimise and close remain.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8(fenster.titel));
    Fenstersystem::offenes().groesseFestlegen(*this, QSize(fenster.breite, fenster.hoehe));
    // The layout is in pixels and was drawn for an 11-pixel interface font; the window takes
    // the system's interface font family at that size, and every control inherits it.
    QFont schrift = font();
    schrift.setPixelSize(SchriftPixel);
    setFont(schrift);

    m_stil = new KnappeBeschriftung;
    m_stil->setParent(this);
    // Where Qt tells of an exit at once (from 6.11 on, whose X11 platform asks for one when its
    // connection to the server breaks), the pump's own check need not wait.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Formular::beendenVerlangt);

    std::vector<std::pair<int, QWidget *>> tab;
    for (const Eintrag &e : layout) {
        QWidget *w = erzeugen(e);
        if (!w)
            continue;
        w->setObjectName(QString::fromLatin1(e.name));
        m_elemente.insert(e.name, w);
        if (e.tab >= 0)
            tab.emplace_back(e.tab, w);
        if (e.zugaenglich)
            w->setAccessibleName(QString::fromUtf8(e.zugaenglich));
    }
    for (const Eintrag &e : layout) {
        if (e.fuer)
            if (QWidget *ziel = m_elemente.value(e.fuer)) {
                QWidget *etikett = m_elemente.value(e.name);
                m_benanntes.insert(etikett, ziel);
                if (e.beschreibung)
                    m_bedeutung.insert(etikett, QString::fromUtf8(e.beschreibung));
                etikett->installEventFilter(this);
                namenNachEtikett(etikett);
            }
    }

    std::sort(
        tab.begin(), tab.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[platz, w] : tab)
        m_tabFolge.push_back(w);
}

QWidget *Formular::erzeugen(const Eintrag &e)
{
    const QString text = QString::fromUtf8(e.text);
    QWidget *w = nullptr;
    switch (e.art) {
    case Art::Kontrollkaestchen: {
        auto *k = new QCheckBox(text, this);
        k->setStyle(m_stil);
        k->setChecked(e.gewaehlt);
        w = k;
        break;
    }
    case Art::Option: {
        auto *o = new QRadioButton(text, this);
        if (e.gruppe)
            o->setProperty(GruppenEigenschaft, QByteArray(e.gruppe));
        o->setStyle(m_stil);
        o->setChecked(e.gewaehlt);
        w = o;
        break;
    }
    case Art::Schaltflaeche: {
        auto *s = new Schaltflaeche(text, this);
        s->setAutoDefault(true); // Enter clicks it while it has the focus
        connect(s, &Schaltflaeche::beschriftet, this, [this, s] {
            if (m_beobachter)
                m_beobachter->nameGeaendert(*s);
        });
        w = s;
        break;
    }
    case Art::Regler: {
        w = (new Regler(e.regler, this))->steuerelement();
        break;
    }
    case Art::Bildschirm: {
        auto *b = new Bildschirm(m_takt, this);
        b->setzeHintergrund(QColor(e.bildschirm.hintergrund));
        b->setzeVordergrund(QColor(e.bildschirm.vordergrund));
        b->setzeStrichbreite(e.bildschirm.strichbreite);
        w = b;
        break;
    }
    case Art::Linie:
        if (auto *b = element<Bildschirm>(e.in))
            b->objektHinzufuegen(e.linie, QColor(e.farbe));
        return nullptr;
    case Art::Rahmen: {
        auto *g = new QGroupBox(text, this);
        g->setStyle(m_stil);
        g->setFocusPolicy(Qt::NoFocus);
        g->lower();
        w = g;
        break;
    }
    case Art::Etikett: {
        auto *l = new QLabel(text, this);
        l->setAlignment((e.zentriert ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        w = l;
        break;
    }
    case Art::Figur: {
        auto *m = new Marke(m_takt, this);
        m->setzeSkala(e.marke);
        m->bewegen(e.links, e.oben); // its place; the size comes with the geometry below
        w = m;
        break;
    }
    }
    w->setGeometry(e.links, e.oben, e.breite, e.hoehe);
    if (!e.sichtbar)
        w->setVisible(false);
    return w;
}

Formular::~Formular() = default;

void Formular::fensterVerloren()
{
    QCloseEvent schliessen;
    QCoreApplication::sendEvent(this, &schliessen);
    QCoreApplication::quit();
}

void Formular::starten()
{
    const Fenstersystem &system = Fenstersystem::offenes();
    if (!m_bewacht) {
        m_bewacht = true;
        m_waechter = system.fensterBewachen(*this, [this] { fensterVerloren(); });
        system.tastenwiederholungOhneLoslassen();
    }
    if (!m_geladen) {
        m_geladen = true;
        laden();
    }
    show();
    if (!m_fenster) {
        // The frames follow the window's update requests where the window system paces them
        // by the display (Wayland's frame callbacks); elsewhere the screen's refresh rate.
        m_fenster = windowHandle();
        const bool aufAnfrage
            = system.anfragenVerfolgen(*m_fenster, [this] { return m_takt.anfrageEingetroffen(); });
        m_takt.anbinden(m_fenster, aufAnfrage);
        m_fenster->installEventFilter(this); // its exposure, for the pacer
        connect(m_fenster, &QWindow::screenChanged, this, &Formular::taktrateVerfolgen);
        taktrateVerfolgen(m_fenster->screen());
    }
    for (QWidget *w : m_tabFolge)
        if (nimmtFokus(w)) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
}

void Formular::pumpen()
{
    if (m_treiber)
        m_treiber();
    if (m_takt.faellig()) {
        OSZI_MESSPUNKT(&m_profil, TaktVor);
        m_takt.nachziehen();
        OSZI_MESSPUNKT(&m_profil, TaktNach);
    }
    // Every few pumps the events are delivered by an event loop of its own, which returns at
    // once when the application has been told to exit: the application's own loop cannot
    // return while a sweep runs inside its handler.
    if (++m_pumpen % BeendenPruefen != 0) {
        QCoreApplication::processEvents();
        return;
    }
    // It ends at the first pass, by a timer that fires at every pass rather than by one posted
    // quit: a handler it runs may run a sweep of its own, whose pumps would deliver that quit
    // and use up the wake-up meant for this loop, which would then wait for events that need
    // not come. While the timer runs, the loop never waits.
    QEventLoop eigene;
    QTimer ende;
    QObject::connect(&ende, &QTimer::timeout, &eigene, &QEventLoop::quit);
    ende.start(0);
    if (!beendenAngefangen(eigene.exec()))
        return;
    beendenVerlangt();
}

void Formular::beendenVerlangt()
{
    if (!isVisible() || m_beendet)
        return;
    m_beendet = true;
    // The event loops below a running sweep have been told to exit, but the sweep's pumps take
    // their wake-ups: a timer that fires at every pass from now on keeps each of them from
    // waiting before it returns.
    (new QTimer(this))->start(0);
    QCloseEvent schliessen;
    QCoreApplication::sendEvent(this, &schliessen);
}

bool Formular::nimmtFokus(QWidget *w) const
{
    if (!w->isEnabled() || !w->isVisibleTo(this) || !(w->focusPolicy() & Qt::TabFocus))
        return false;
    if (auto *o = qobject_cast<QRadioButton *>(w))
        return o->isChecked();
    return true;
}

bool Formular::focusNextPrevChild(bool next)
{
    const int n = int(m_tabFolge.size());
    if (n == 0)
        return false;
    const auto pos = std::find(m_tabFolge.begin(), m_tabFolge.end(), focusWidget());
    const int jetzt = pos == m_tabFolge.end() ? (next ? -1 : n) : int(pos - m_tabFolge.begin());
    for (int k = 1; k <= n; ++k) {
        const int i = ((jetzt + (next ? k : -k)) % n + n) % n;
        QWidget *w = m_tabFolge[i];
        if (nimmtFokus(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void Formular::namenNachEtikett(QWidget *etikett)
{
    auto *l = qobject_cast<QLabel *>(etikett);
    QWidget *ziel = m_benanntes.value(etikett);
    if (!l || !ziel || !l->isVisibleTo(this))
        return;
    // A screen reader hears the new name at once, also while the control has the focus.
    if (ziel->accessibleName() != l->text()) {
        ziel->setAccessibleName(l->text());
        if (m_beobachter)
            m_beobachter->nameGeaendert(*ziel);
    }
    const QString bedeutung = m_bedeutung.value(etikett);
    if (ziel->accessibleDescription() != bedeutung) {
        ziel->setAccessibleDescription(bedeutung);
        if (m_beobachter)
            m_beobachter->beschreibungGeaendert(*ziel);
    }
}

QWidget *Formular::gruppeVon(const QWidget *w) const
{
    const QVariant name = w ? w->property(GruppenEigenschaft) : QVariant();
    return name.isValid() ? m_elemente.value(name.toByteArray()) : nullptr;
}

QList<QWidget *> Formular::mitglieder(const QWidget *gruppe) const
{
    QList<QWidget *> m;
    if (!gruppe)
        return m;
    for (QObject *o : children())
        if (auto *w = qobject_cast<QWidget *>(o); w && gruppeVon(w) == gruppe)
            m.append(w);
    std::stable_sort(m.begin(), m.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return m;
}

void Formular::taktrateVerfolgen(QScreen *monitor)
{
    disconnect(m_taktrate);
    if (!monitor)
        return;
    m_takt.setzeTaktrate(monitor->refreshRate());
    m_taktrate = connect(monitor, &QScreen::refreshRateChanged, this,
        [this](qreal hz) { m_takt.setzeTaktrate(hz); });
}

bool Formular::eventFilter(QObject *objekt, QEvent *event)
{
    // The window stops being exposed (Qt has marked it so before it sends the event).
    if (objekt == m_fenster && event->type() == QEvent::Expose && !m_fenster->isExposed())
        m_takt.verdeckt();
    // A label that names a control is shown again: the control takes its text as its name.
    if (event->type() == QEvent::ShowToParent)
        namenNachEtikett(static_cast<QWidget *>(objekt));
    return QWidget::eventFilter(objekt, event);
}

} // namespace oszi
