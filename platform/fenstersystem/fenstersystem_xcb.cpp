// The window system on X11, through Qt's own xcb connection, and the X server asked why Qt
// could not open it, on a connection of its own in a child process.
#include "fenstersystem.h"
#include "x11tasten.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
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

// Watches the X events of one of the program's windows, for as long as it lives.
class XcbWaechter : public Fensterwaechter, public QAbstractNativeEventFilter
{
public:
    explicit XcbWaechter(const QWidget &fenster)
        : m_fenster(fenster)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~XcbWaechter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &art, void *nachricht, qintptr *) override
    {
        return art == "xcb_generic_event_t"
            && ereignis(*static_cast<const xcb_generic_event_t *>(nachricht),
                xcb_window_t(m_fenster.internalWinId()));
    }

protected:
    // One X event, `fenster` the watched window's id; true keeps it from Qt.
    virtual bool ereignis(const xcb_generic_event_t &e, xcb_window_t fenster) = 0;

private:
    const QWidget &m_fenster;
};

// The window destroyed by another client (XDestroyWindow), which Qt does not report
// (qtverhalten.h).
class ZerstoerungsWaechter final : public XcbWaechter
{
public:
    ZerstoerungsWaechter(const QWidget &fenster, std::function<void()> verloren)
        : XcbWaechter(fenster)
        , m_verloren(std::move(verloren))
    {
    }

private:
    bool ereignis(const xcb_generic_event_t &e, xcb_window_t fenster) override
    {
        if ((e.response_type & 0x7f) != XCB_DESTROY_NOTIFY
            || reinterpret_cast<const xcb_destroy_notify_event_t &>(e).window != fenster)
            return false;
        m_verloren();
        return true;
    }

    std::function<void()> m_verloren;
};

// The keyboard focus that the X server gives the window under the pointer while the input
// focus is PointerRoot: it comes with a FocusIn of the detail NotifyPointer when the focus
// becomes PointerRoot over the window, which Qt ignores (qtverhalten.h), and with the pointer
// entering the window while the focus is PointerRoot, which the server tells with no focus
// event at all.
class ZeigerfokusWaechter final : public XcbWaechter
{
public:
    ZeigerfokusWaechter(
        xcb_connection_t *c, const QWidget &fenster, std::function<void(bool)> geaendert)
        : XcbWaechter(fenster)
        , m_c(c)
        , m_geaendert(std::move(geaendert))
    {
    }

private:
    bool ereignis(const xcb_generic_event_t &e, xcb_window_t fenster) override
    {
        const uint8_t typ = e.response_type & 0x7f;
        if (typ == XCB_FOCUS_IN || typ == XCB_FOCUS_OUT) {
            const auto &f = reinterpret_cast<const xcb_focus_in_event_t &>(e);
            // Any other detail: the focus set to the window or taken from it, which Qt follows.
            if (f.event == fenster)
                setzen(typ == XCB_FOCUS_IN && f.detail == XCB_NOTIFY_DETAIL_POINTER);
        } else if (typ == XCB_ENTER_NOTIFY || typ == XCB_LEAVE_NOTIFY) {
            const auto &k = reinterpret_cast<const xcb_enter_notify_event_t &>(e);
            if (k.event == fenster && k.detail != XCB_NOTIFY_DETAIL_INFERIOR
                && k.mode == XCB_NOTIFY_MODE_NORMAL)
                setzen(typ == XCB_ENTER_NOTIFY && fokusIstZeigerwurzel());
        }
        return false;
    }

    bool fokusIstZeigerwurzel() const
    {
        auto *fokus = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
        const bool wurzel = fokus && fokus->focus == XCB_INPUT_FOCUS_POINTER_ROOT;
        std::free(fokus);
        return wurzel;
    }
    void setzen(bool da)
    {
        if (da == m_da)
            return;
        m_da = da;
        m_geaendert(da);
    }

    xcb_connection_t *m_c;
    std::function<void(bool)> m_geaendert;
    bool m_da = false;
};

// The request for the keyboard mapping of every key code of the server of `c`.
xcb_get_keyboard_mapping_cookie_t belegungErfragen(xcb_connection_t *c)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    return xcb_get_keyboard_mapping(
        c, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1));
}

// The keys whose first level gives `zeichen` in a keyboard mapping of the keys from `erster` on,
// lowest first.
QList<xcb_keycode_t> tastenIn(
    const xcb_get_keyboard_mapping_reply_t &belegung, int erster, xcb_keysym_t zeichen)
{
    QList<xcb_keycode_t> codes;
    const xcb_keysym_t *z = xcb_get_keyboard_mapping_keysyms(&belegung);
    const int anzahl = belegung.keysyms_per_keycode
        ? xcb_get_keyboard_mapping_keysyms_length(&belegung) / belegung.keysyms_per_keycode
        : 0;
    for (int i = 0; i < anzahl; ++i)
        if (z[i * belegung.keysyms_per_keycode] == zeichen)
            codes.append(xcb_keycode_t(erster + i));
    return codes;
}

// The keyboard mapping of Qt's X connection, learned once and again after the server tells of
// a new one (a core MappingNotify, or XKB's NewKeyboardNotify or MapNotify, which Qt's
// connection selects), for as long as the application lives. The request goes out then; its
// reply is read with the next question, so that a question of which keys are down costs one
// round trip, and one request between two mappings.
class Tastenbelegung final : public QObject, public QAbstractNativeEventFilter
{
public:
    // The one of Qt's connection `c`, made with the first question.
    static Tastenbelegung &von(xcb_connection_t *c)
    {
        static QPointer<Tastenbelegung> s_belegung;
        if (!s_belegung)
            s_belegung = new Tastenbelegung(c);
        return *s_belegung;
    }
    ~Tastenbelegung() override { std::free(m_belegung); }

    // The mapping, its reply read if it is still on its way; nullptr where the server gave none.
    const xcb_get_keyboard_mapping_reply_t *belegung()
    {
        if (m_unterwegs) {
            m_unterwegs = false;
            std::free(m_belegung);
            m_belegung = xcb_get_keyboard_mapping_reply(m_c, m_frage, nullptr);
        }
        return m_belegung;
    }
    int erster() const { return xcb_get_setup(m_c)->min_keycode; }

    bool nativeEventFilter(const QByteArray &art, void *nachricht, qintptr *) override
    {
        if (art != "xcb_generic_event_t")
            return false;
        const auto &e = *static_cast<const xcb_generic_event_t *>(nachricht);
        const int typ = e.response_type & 0x7f;
        // An XKB event carries its kind in the byte after the type.
        const bool xkb = typ == m_xkbEreignis
            && (e.pad0 == XCB_XKB_NEW_KEYBOARD_NOTIFY || e.pad0 == XCB_XKB_MAP_NOTIFY);
        if (typ == XCB_MAPPING_NOTIFY || xkb)
            erfragen();
        return false;
    }

private:
    explicit Tastenbelegung(xcb_connection_t *c)
        : QObject(QCoreApplication::instance())
        , m_c(c)
    {
        const xcb_query_extension_reply_t *x = xcb_get_extension_data(c, &xcb_xkb_id);
        m_xkbEreignis = x && x->present ? x->first_event : -1;
        QCoreApplication::instance()->installNativeEventFilter(this);
        erfragen();
    }
    void erfragen()
    {
        // A reply still on its way is for the mapping before: libxcb drops it when it comes.
        if (m_unterwegs)
            xcb_discard_reply(m_c, m_frage.sequence);
        m_frage = belegungErfragen(m_c);
        m_unterwegs = true;
    }

    xcb_connection_t *m_c;
    int m_xkbEreignis = -1; // the type of XKB's events on this connection, -1 without XKB
    xcb_get_keyboard_mapping_cookie_t m_frage {};
    bool m_unterwegs = false;
    xcb_get_keyboard_mapping_reply_t *m_belegung = nullptr;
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
        KeinMonitor, // the server has no screen of that number
        KeinName, // not a display name
        Stumm, // no answer within the question's time
    };
    Art art = Unbekannt;
    int monitor = 0; // the screen asked for
    std::string grund; // what libxcb wrote: a refusing server's reason
};

// How long the X server is given to answer the program's own question.
constexpr std::chrono::milliseconds Frist { 1000 };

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
            : X11Antwort::KeinMonitor;
        break;
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        antwort.art = X11Antwort::KeinMonitor;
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

// fragen() in a child process: whatever the server does (refuses and says why, never answers,
// takes the connection and closes it), the question takes at most Frist, writes nothing to
// the program's stderr, and the child goes with the program.
X11Antwort begrenztFragen(const char *anzeige)
{
    X11Antwort antwort;
    int ergebnis[2], grund[2];
    if (pipe2(ergebnis, O_CLOEXEC) != 0)
        return antwort;
    if (pipe2(grund, O_CLOEXEC) != 0) {
        close(ergebnis[0]);
        close(ergebnis[1]);
        return antwort;
    }
    std::fflush(stderr);
    const pid_t kind = fork();
    if (kind == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The child's own stderr, which libxcb writes a refusing server's reason to: the
        // program's stays as it is.
        dup2(grund[1], STDERR_FILENO);
        const X11Antwort a = fragen(anzeige);
        const int werte[2] = { a.art, a.monitor };
        const ssize_t geschrieben = write(ergebnis[1], werte, sizeof werte);
        _exit(geschrieben == sizeof werte ? 0 : 1);
    }
    close(ergebnis[1]);
    close(grund[1]);
    if (kind > 0) {
        // The child writes its answer in one write of less than PIPE_BUF: all of it or none.
        const auto ende = std::chrono::steady_clock::now() + Frist;
        int bereit;
        do {
            const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
                ende - std::chrono::steady_clock::now());
            pollfd p { ergebnis[0], POLLIN, 0 };
            bereit = rest.count() > 0 ? poll(&p, 1, int(rest.count())) : 0;
        } while (bereit < 0 && errno == EINTR);
        antwort.art = X11Antwort::Stumm;
        int werte[2];
        if (bereit > 0 && read(ergebnis[0], werte, sizeof werte) == sizeof werte) {
            antwort.art = X11Antwort::Art(werte[0]);
            antwort.monitor = werte[1];
        } else if (bereit > 0) {
            antwort.art = X11Antwort::Unbekannt; // the child died without an answer
        }
        kill(kind, SIGKILL);
        while (waitpid(kind, nullptr, 0) < 0 && errno == EINTR) { }
        // The child is gone: what it wrote is all in the pipe.
        char stueck[512];
        for (ssize_t n; (n = read(grund[0], stueck, sizeof stueck)) > 0;)
            antwort.grund.append(stueck, size_t(n));
        antwort.grund
            = QString::fromLocal8Bit(antwort.grund.data(), qsizetype(antwort.grund.size()))
                  .simplified()
                  .toStdString();
    }
    close(ergebnis[0]);
    close(grund[0]);
    return antwort;
}

// The file of a local display's socket (":1", "unix:1"), or nothing for another display.
QByteArray lokalerSocket(const QByteArray &anzeige)
{
    char *rechner = nullptr;
    int nummer = 0, monitor = 0;
    if (anzeige.isEmpty() || !xcb_parse_display(anzeige.constData(), &rechner, &nummer, &monitor))
        return {};
    const bool lokal = !rechner || !*rechner || qstrcmp(rechner, "unix") == 0;
    std::free(rechner);
    return lokal ? "/tmp/.X11-unix/X" + QByteArray::number(nummer) : QByteArray();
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
        return std::make_unique<ZerstoerungsWaechter>(fenster, std::move(verloren));
    }

    std::unique_ptr<Fensterwaechter> zeigerfokusBewachen(
        const QWidget &fenster, std::function<void(bool)> geaendert) const override
    {
        xcb_connection_t *c = verbindung();
        if (!c)
            return nullptr;
        return std::make_unique<ZeigerfokusWaechter>(c, fenster, std::move(geaendert));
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

    std::optional<unsigned> tastenGedrueckt(std::span<const int> tasten) const override;
    Befund warumNicht(const QByteArray &plattform, const Startangaben &start) const override;

    Befund anzeigeName(const QByteArray &, const Startangaben &start) const override
    {
        const std::string name = anzeigeVon(start).name.toStdString();
        return { "X-Anzeige " + name, "X display " + name };
    }

protected:
    void vorDemOeffnen(Startangaben &start) const override
    {
        const QByteArray socket = lokalerSocket(anzeigeVon(start).name);
        struct stat st;
        if (!socket.isEmpty() && stat(socket.constData(), &st) == 0)
            start.vorhandeneSockets.append(socket);
    }

private:
    // Qt's own connection to the X server.
    static xcb_connection_t *verbindung()
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->connection() : nullptr;
    }
};

std::optional<unsigned> X11::tastenGedrueckt(std::span<const int> tasten) const
{
    xcb_connection_t *c = verbindung();
    if (!c)
        return std::nullopt;
    Tastenbelegung &belegung = Tastenbelegung::von(c);
    // The keys down are asked for before a mapping on its way is awaited: one round trip.
    const xcb_query_keymap_cookie_t frage = xcb_query_keymap(c);
    const xcb_get_keyboard_mapping_reply_t *b = belegung.belegung();
    auto *gedrueckt = xcb_query_keymap_reply(c, frage, nullptr);
    if (!gedrueckt)
        return std::nullopt;
    // The keysyms of the keys Qt names (Enter: KP_Enter).
    constexpr std::pair<int, xcb_keysym_t> Zeichen[]
        = { { Qt::Key_Space, 0x20 }, { Qt::Key_Return, 0xff0d }, { Qt::Key_Enter, 0xff8d } };
    unsigned unten = 0;
    for (std::size_t i = 0; b && i < tasten.size(); ++i)
        for (const auto &[taste, zeichen] : Zeichen)
            if (taste == tasten[i])
                for (const xcb_keycode_t code : tastenIn(*b, belegung.erster(), zeichen))
                    if (gedrueckt->keys[code / 8] & (1 << (code % 8)))
                        unten |= 1u << i;
    std::free(gedrueckt);
    return unten;
}

Befund X11::warumNicht(const QByteArray &, const Startangaben &start) const
{
    const X11Anzeige anzeige = anzeigeVon(start);
    if (anzeige.name.isEmpty())
        return { "DISPLAY ist nicht gesetzt", "DISPLAY is not set" };
    const std::string name = anzeige.herkunft.toStdString();
    // Qt has given up on the display: a connection of our own asks it why. A server that
    // refuses a client says why, and libxcb writes that to stderr: above this line it has
    // been written for Qt's connection already, and here it is the parenthesis.
    const X11Antwort antwort = begrenztFragen(anzeige.name.constData());
    const std::string klammer = antwort.grund.empty() ? std::string() : " (" + antwort.grund + ")";
    switch (antwort.art) {
    case X11Antwort::Unerreichbar:
        if (!antwort.grund.empty())
            return { "der X-Server unter " + name + " verweigert den Zugang" + klammer,
                "the X server at " + name + " refused access" + klammer };
        // A server started with -terminate ends when Qt's connection, its last client, goes.
        if (start.vorhandeneSockets.contains(lokalerSocket(anzeige.name)))
            return { "der X-Server unter " + name + " ist nicht mehr da, aus unbekanntem Grund",
                "the X server at " + name + " is gone, for a reason not known" };
        return { "kein X-Server unter " + name, "no X server at " + name };
    case X11Antwort::Stumm:
        return { "der X-Server unter " + name + " antwortet nicht",
            "the X server at " + name + " does not answer" };
    case X11Antwort::KeinMonitor:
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
    return { "Qt konnte die X-Anzeige " + name + " nicht öffnen, aus unbekanntem Grund",
        "Qt could not open the X display " + name + ", for a reason not known" };
}

} // namespace

QList<xcb_keycode_t> x11Tasten(xcb_connection_t *c, xcb_keysym_t zeichen)
{
    auto *belegung = xcb_get_keyboard_mapping_reply(c, belegungErfragen(c), nullptr);
    if (!belegung)
        return {};
    const QList<xcb_keycode_t> codes = tastenIn(*belegung, xcb_get_setup(c)->min_keycode, zeichen);
    std::free(belegung);
    return codes;
}

const Fenstersystem &x11Fenstersystem()
{
    static const X11 x11;
    return x11;
}

} // namespace oszi
