// The window system on X11, through Qt's own xcb connection.
#include "fenstersystem.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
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

// Sees each native event before Qt handles it, from construction to destruction; the application
// object must exist at both moments. The watched widget is held by reference and has to outlive
// the watcher.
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
        // The message pointer may be read as an xcb event only under this type name.
        if (art != "xcb_generic_event_t")
            return false;
        const auto *e = static_cast<const xcb_generic_event_t *>(nachricht);
        // The top bit of the response type marks events sent by another client with SendEvent;
        // masking it lets 0x91 count as 0x11, DestroyNotify. internalWinId() reads the id without
        // creating a native window.
        if ((e->response_type & 0x7f) == XCB_DESTROY_NOTIFY
            && reinterpret_cast<const xcb_destroy_notify_event_t *>(e)->window
                == m_fenster.internalWinId()) {
            // Runs synchronously inside event delivery, so the callback must be callable;
            // returning true then keeps the event from Qt.
            m_verloren();
            return true;
        }
        return false;
    }

private:
    const QWidget &m_fenster;
    std::function<void()> m_verloren;
};

} // namespace

std::unique_ptr<Fensterwaechter> fensterBewachen(
    const QWidget &fenster, std::function<void()> verloren)
{
    return std::make_unique<XcbWaechter>(fenster, std::move(verloren));
}

void tastenwiederholungOhneLoslassen()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    // The first flag selects the setting to change, the second switches it on. Waiting for the
    // reply means the server has handled the request before this returns; the reply itself is only
    // freed.
    std::free(xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
}

// Asks the server for the current key state instead of relying on delivered events. Empty means
// unknown: another platform, an unsupported key or a missing reply.
std::optional<bool> tasteGedrueckt(int taste)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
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
    xcb_connection_t *c = x11->connection();
    const xcb_setup_t *setup = xcb_get_setup(c);
    // The protocol starts key codes at 8 or above, so the count is at most 248 and fits the
    // uint8_t below.
    const int erster = setup->min_keycode, anzahl = setup->max_keycode - erster + 1;
    auto *belegung = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, xcb_keycode_t(erster), uint8_t(anzahl)), nullptr);
    auto *tasten = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    std::optional<bool> unten;
    if (belegung && tasten) {
        // With both replies present the answer is known, and stays false if no key carries the
        // keysym.
        unten = false;
        const xcb_keysym_t *z = xcb_get_keyboard_mapping_keysyms(belegung);
        // The mapping holds keysyms_per_keycode entries per key; only the first is compared.
        // Several keys may match, and one held down is enough.
        for (int i = 0; i < anzahl; ++i)
            if (z[i * belegung->keysyms_per_keycode] == zeichen) {
                const int code = erster + i;
                // One bit per key code: code 65 is bit 1 of byte 8.
                if (tasten->keys[code / 8] & (1 << (code % 8)))
                    unten = true;
            }
    }
    std::free(belegung);
    std::free(tasten);
    return unten;
}

// Opens a short-lived connection of its own, so it needs none from Qt.
X11Antwort x11Fragen(const char *anzeige)
{
    X11Antwort antwort;
    char *rechner = nullptr;
    int nummer = 0;
    if (!xcb_parse_display(anzeige, &rechner, &nummer, &antwort.bildschirm)) {
        antwort.art = X11Antwort::KeinName;
        return antwort;
    }
    // xcb_parse_display allocates the host name for the caller; only the screen number is used
    // further.
    std::free(rechner);
    xcb_connection_t *c = xcb_connect(anzeige, nullptr);
    switch (xcb_connection_has_error(c)) {
    // Screens count from 0: for ":0.1" on a server with one screen, 1 < 1 fails and gives
    // KeinBildschirm.
    case 0:
        // libxcb up to 1.15 takes any screen number; Qt's platform does not.
        antwort.art = antwort.bildschirm < xcb_setup_roots_length(xcb_get_setup(c))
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
    // xcb_connect returns an object even on failure, which must be released too.
    xcb_disconnect(c);
    return antwort;
}

} // namespace oszi
