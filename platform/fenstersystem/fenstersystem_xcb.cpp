// The window system on X11, through Qt's own xcb connection, and the X server asked why Qt
// could not open it, on a connection of its own.
#include "fenstersystem.h"
#include "x11tasten.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSize>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <string>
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

namespace oszi {

namespace {

class XcbWaechter final : public Fensterwaechter, public QAbstractNativeEventFilter
{
public:
    XcbWaechter(const QWidget &fenster, std::function<void()> verloren)
        : m_fenster(fenster)
        , m_verloren(std::move(verloren))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~XcbWaechter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &art, void *nachricht, qintptr *) override
    {
        if (art != "xcb_generic_event_t")
            return false;
        const auto *e = static_cast<const xcb_generic_event_t *>(nachricht);
        if ((e->response_type & 0x7f) == XCB_DESTROY_NOTIFY
            && reinterpret_cast<const xcb_destroy_notify_event_t *>(e)->window
                == m_fenster.internalWinId()) {
            m_verloren();
            return true;
        }
        return false;
    }

private:
    const QWidget &m_fenster;
    std::function<void()> m_verloren;
};

// What the X server says to a connection of the program's own.
struct X11Antwort
{
    enum Art {
        Unbekannt,
        Erreichbar, // the server accepts a connection
        // No server answers, or one answered and refused the client: libxcb then writes the
        // server's reason to stderr, and only then.
        Unerreichbar,
        KeinBildschirm, // the server has no screen of that number
        KeinName, // not a display name
    };
    Art art = Unbekannt;
    int monitor = 0; // the screen asked for
};

X11Antwort fragen(const char *anzeige)
{
    X11Antwort antwort;
    char *rechner = nullptr;
    int nummer = 0;
    if (!xcb_parse_display(anzeige, &rechner, &nummer, &antwort.monitor)) {
        antwort.art = X11Antwort::KeinName;
        return antwort;
    }
    std::free(rechner);
    xcb_connection_t *c = xcb_connect(anzeige, nullptr);
    switch (xcb_connection_has_error(c)) {
    case 0:
        // libxcb up to 1.15 takes any screen number; Qt's platform does not.
        antwort.art = antwort.monitor < xcb_setup_roots_length(xcb_get_setup(c))
            ? X11Antwort::Erreichbar
            : X11Antwort::KeinBildschirm;
        break;
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        antwort.art = X11Antwort::KeinBildschirm;
        break;
    case XCB_CONN_CLOSED_PARSE_ERR:
        antwort.art = X11Antwort::KeinName;
        break;
    default:
        antwort.art = X11Antwort::Unerreichbar;
        break;
    }
    xcb_disconnect(c);
    return antwort;
}

// The X display Qt's xcb platform takes: its -display argument, else DISPLAY; and how the user
// named it.
struct X11Anzeige
{
    QByteArray name, herkunft;
};

X11Anzeige anzeigeVon(const Startangaben &start)
{
    const QList<QByteArray> &a = start.argumente;
    for (qsizetype i = 1; i + 1 < a.size(); ++i)
        if (a[i] == "-display" || a[i] == "--display")
            return { a[i + 1], "-display " + a[i + 1] };
    const QByteArray name = qgetenv("DISPLAY");
    return { name, "DISPLAY=" + name };
}

class X11 final : public Fenstersystem
{
public:
    bool bedient(const QByteArray &plattform) const override { return plattform == "xcb"; }

    std::unique_ptr<Fensterwaechter> fensterBewachen(
        const QWidget &fenster, std::function<void()> verloren) const override
    {
        return std::make_unique<XcbWaechter>(fenster, std::move(verloren));
    }

    void tastenwiederholungOhneLoslassen() const override
    {
        xcb_connection_t *c = verbindung();
        if (!c)
            return;
        const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        std::free(xcb_xkb_per_client_flags_reply(
            c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
    }

    std::optional<bool> tasteGedrueckt(int taste) const override;
    Befund warumNicht(const QByteArray &plattform, const Startangaben &start) const override;

    Befund anzeigeName(const QByteArray &, const Startangaben &start) const override
    {
        const std::string name = anzeigeVon(start).name.toStdString();
        return { "X-Anzeige " + name, "X display " + name };
    }

private:
    // Qt's own connection to the X server.
    static xcb_connection_t *verbindung()
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->connection() : nullptr;
    }
};

std::optional<bool> X11::tasteGedrueckt(int taste) const
{
    xcb_connection_t *c = verbindung();
    if (!c)
        return std::nullopt;
    xcb_keysym_t zeichen = 0;
    switch (taste) {
    case Qt::Key_Space:
        zeichen = 0x20;
        break;
    case Qt::Key_Return:
        zeichen = 0xff0d;
        break;
    case Qt::Key_Enter:
        zeichen = 0xff8d; // KP_Enter
        break;
    default:
        return std::nullopt;
    }
    const QList<xcb_keycode_t> codes = x11Tasten(c, zeichen);
    auto *tasten = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (!tasten)
        return std::nullopt;
    bool unten = false;
    for (const xcb_keycode_t code : codes)
        if (tasten->keys[code / 8] & (1 << (code % 8)))
            unten = true;
    std::free(tasten);
    return unten;
}

Befund X11::warumNicht(const QByteArray &, const Startangaben &start) const
{
    const X11Anzeige anzeige = anzeigeVon(start);
    if (anzeige.name.isEmpty())
        return { "DISPLAY ist nicht gesetzt", "DISPLAY is not set" };
    const std::string name = anzeige.herkunft.toStdString();
    // Qt has given up on the display: a connection of our own asks it why. libxcb writes the
    // reason a server gives for refusing a client to stderr, which is still held back here.
    X11Antwort antwort;
    const std::string grund
        = start.mitschreiben([&] { antwort = fragen(anzeige.name.constData()); });
    const std::string klammer = grund.empty() ? std::string() : " (" + grund + ")";
    switch (antwort.art) {
    case X11Antwort::Unerreichbar:
        if (grund.empty())
            return { "kein X-Server unter " + name, "no X server at " + name };
        return { "der X-Server unter " + name + " verweigert den Zugang" + klammer,
            "the X server at " + name + " refused access" + klammer };
    case X11Antwort::KeinBildschirm:
        return { "der X-Server unter " + name + " hat keinen Bildschirm "
                + std::to_string(antwort.monitor),
            "the X server at " + name + " has no screen " + std::to_string(antwort.monitor) };
    case X11Antwort::KeinName:
        return { name + " ist kein Name einer X-Anzeige", name + " is not an X display name" };
    case X11Antwort::Erreichbar:
        return { "der X-Server unter " + name + " antwortet, doch Qt konnte ihn nicht öffnen",
            "the X server at " + name + " answers, but Qt could not open it" };
    case X11Antwort::Unbekannt:
        break;
    }
    return { "Qt konnte die X-Anzeige " + name + " nicht öffnen",
        "Qt could not open the X display " + name };
}

} // namespace

QList<xcb_keycode_t> x11Tasten(xcb_connection_t *c, xcb_keysym_t zeichen)
{
    QList<xcb_keycode_t> codes;
    const xcb_setup_t *setup = xcb_get_setup(c);
    const int erster = setup->min_keycode, anzahl = setup->max_keycode - erster + 1;
    auto *belegung = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, xcb_keycode_t(erster), uint8_t(anzahl)), nullptr);
    if (!belegung)
        return codes;
    const xcb_keysym_t *z = xcb_get_keyboard_mapping_keysyms(belegung);
    for (int i = 0; i < anzahl; ++i)
        if (z[i * belegung->keysyms_per_keycode] == zeichen)
            codes.append(xcb_keycode_t(erster + i));
    std::free(belegung);
    return codes;
}

const Fenstersystem &x11Fenstersystem()
{
    static const X11 x11;
    return x11;
}

} // namespace oszi
