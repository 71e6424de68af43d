#include "formular.h"

#include "bildschirm.h"
#include "marke.h"
#include "regler.h"
#include "schaltflaeche.h"

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

#if OSZI_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
// xkb.h names a field `explicit`, a keyword in C++: it is renamed while the header is read.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#endif

namespace oszi {

namespace {

// The panel's option buttons and check box sit in boxes drawn for a narrow interface: the
// gap between indicator and text is kept small so that their texts fit their boxes.
class KnappeBeschriftung : public QProxyStyle
{
public:
    int pixelMetric(
        PixelMetric metrik, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metrik == PM_CheckBoxLabelSpacing || metrik == PM_RadioButtonLabelSpacing)
            return 3;
        return QProxyStyle::pixelMetric(metrik, option, widget);
    }
};

// What a screen reader is told about the widgets Qt has no accessible interface for: the form
// is a window, the screen a graphic, a marker an indicator of the beam's coordinate.
QAccessibleInterface *zugangFuer(const QString &klasse, QObject *objekt)
{
    if (!objekt || !objekt->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(objekt);
    if (klasse == QLatin1String(Formular::staticMetaObject.className()))
        return new QAccessibleWidget(w, QAccessible::Window);
    if (klasse == QLatin1String(Bildschirm::staticMetaObject.className()))
        return new QAccessibleWidget(w, QAccessible::Graphic);
    if (klasse == QLatin1String(Marke::staticMetaObject.className()))
        return new QAccessibleWidget(w, QAccessible::Indicator);
    return nullptr;
}

} // namespace

// Watches the window system for the window's end. On X11 another client can destroy the
// window (XDestroyWindow); Qt reports nothing of it, and the program would go on without a
// window.
class Formular::Waechter final : public QAbstractNativeEventFilter
{
public:
    explicit Waechter(Formular &f)
        : m_f(f)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Waechter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &art, void *nachricht, qintptr *) override
    {
#if OSZI_XCB
        if (art == "xcb_generic_event_t") {
            const auto *e = static_cast<const xcb_generic_event_t *>(nachricht);
            if ((e->response_type & 0x7f) == XCB_DESTROY_NOTIFY
                && reinterpret_cast<const xcb_destroy_notify_event_t *>(e)->window
                    == m_f.internalWinId()) {
                m_f.fensterVerloren();
                return true;
            }
        }
#else
        Q_UNUSED(art);
        Q_UNUSED(nachricht);
#endif
        return false;
    }

private:
    Formular &m_f;
};

// A key held down reaches the program as presses only, and one release at the end: the X server
// otherwise sends a release and a press for every repeat, and a pump that sees the release
// before its press arrives cannot tell the repeat from a real release.
void tastenwiederholungErkennbar()
{
#if OSZI_XCB
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && x11 && x11->connection()) {
        xcb_connection_t *c = x11->connection();
        const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        std::free(xcb_xkb_per_client_flags_reply(
            c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
    }
#endif
}

void laufzeitVorbereiten()
{
    qputenv("QT_NO_GLIB", "1");
}

Formular::Formular(const Fenster &fenster, std::span<const Element> layout, QWidget *parent)
    : QWidget(parent)
{
    // Fixed size: no resizing and no maximise button; minimise and close remain.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8(fenster.titel));
    setFixedSize(fenster.breite, fenster.hoehe);
    // The layout is in pixels and was drawn for an 11-pixel interface font; the window takes
    // the system's interface font family at that size, and every control inherits it.
    QFont schrift = font();
    schrift.setPixelSize(SchriftPixel);
    setFont(schrift);

    static const bool zugang = [] {
        QAccessible::installFactory(zugangFuer);
        return true;
    }();
    Q_UNUSED(zugang);

    m_stil = new KnappeBeschriftung;
    m_stil->setParent(this);

    std::vector<std::pair<int, QWidget *>> tab;
    for (const Element &e : layout) {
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
    for (const Element &e : layout) {
        if (e.fuer)
            if (QWidget *ziel = m_elemente.value(e.fuer)) {
                QWidget *beschriftung = m_elemente.value(e.name);
                m_beschriftetes.insert(beschriftung, ziel);
                beschriftung->installEventFilter(this);
                namenNachBeschriftung(beschriftung);
            }
    }

    std::sort(
        tab.begin(), tab.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[platz, w] : tab)
        m_tabFolge.push_back(w);
}

QWidget *Formular::erzeugen(const Element &e)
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
        o->setStyle(m_stil);
        o->setChecked(e.gewaehlt);
        w = o;
        break;
    }
    case Art::Schaltflaeche: {
        auto *s = new Schaltflaeche(text, this);
        s->setAutoDefault(true); // Enter clicks it while it has the focus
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
        g->setFocusPolicy(Qt::NoFocus);
        g->lower();
        w = g;
        break;
    }
    case Art::Beschriftung: {
        auto *l = new QLabel(text, this);
        l->setAlignment((e.zentriert ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        w = l;
        break;
    }
    case Art::Figur: {
        auto *m = new Marke(m_takt, this);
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
    if (!m_waechter) {
        m_waechter = std::make_unique<Waechter>(*this);
        tastenwiederholungErkennbar();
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
        m_takt.anbinden(m_fenster, QGuiApplication::platformName().startsWith(u"wayland"));
        m_fenster->installEventFilter(this);
        connect(m_fenster, &QWindow::screenChanged, this, &Formular::bildrateVerfolgen);
        bildrateVerfolgen(m_fenster->screen());
    }
    for (QWidget *w : m_tabFolge)
        if (nimmtFokus(w)) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
}

void Formular::pumpen()
{
    if (m_haken)
        m_haken();
    if (m_takt.faellig())
        m_takt.nachziehen();
    QCoreApplication::processEvents();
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

void Formular::namenNachBeschriftung(QWidget *beschriftung)
{
    auto *l = qobject_cast<QLabel *>(beschriftung);
    QWidget *ziel = m_beschriftetes.value(beschriftung);
    if (l && ziel && l->isVisibleTo(this))
        ziel->setAccessibleName(l->text());
}

void Formular::bildrateVerfolgen(QScreen *bildschirm)
{
    disconnect(m_bildrate);
    if (!bildschirm)
        return;
    m_takt.setzeBildrate(bildschirm->refreshRate());
    m_bildrate = connect(bildschirm, &QScreen::refreshRateChanged, this,
        [this](qreal hz) { m_takt.setzeBildrate(hz); });
}

bool Formular::eventFilter(QObject *objekt, QEvent *event)
{
    if (objekt == m_fenster) {
        if (event->type() == QEvent::UpdateRequest)
            m_takt.anfrageEingetroffen();
        return false;
    }
    if (event->type() == QEvent::ShowToParent)
        namenNachBeschriftung(static_cast<QWidget *>(objekt));
    return QWidget::eventFilter(objekt, event);
}

} // namespace oszi
