#pragma once

// Real input as a second X client sends it: XTest on a connection of its own, to be used from
// one thread. Shared by the tests of keys and of the screen reader and the benchmark's input
// wait.
#include "x11tasten.h"

#include <QPoint>

#include <cstdint>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace pruefstand {

// One request and its reply on `c`: the server has handled everything sent on it before.
inline void rundreise(xcb_connection_t *c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

class XEingabe
{
public:
    explicit XEingabe(const char *anzeige)
        : m_c(xcb_connect(anzeige, nullptr))
    {
        if (!xcb_connection_has_error(m_c))
            m_wurzel = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~XEingabe() { xcb_disconnect(m_c); }
    XEingabe(const XEingabe &) = delete;
    XEingabe &operator=(const XEingabe &) = delete;

    bool verbunden() const { return !xcb_connection_has_error(m_c); }

    // The key that gives `zeichen` (a keysym, e.g. 0xff51 for Left), or 0.
    xcb_keycode_t code(xcb_keysym_t zeichen)
    {
        const QList<xcb_keycode_t> codes = oszi::x11Tasten(m_c, zeichen);
        return codes.isEmpty() ? 0 : codes.first();
    }

    // A key (XCB_KEY_PRESS, XCB_KEY_RELEASE) or the left mouse button (XCB_BUTTON_PRESS,
    // XCB_BUTTON_RELEASE), written to the server at once; no reply is awaited.
    void taste(std::uint8_t art, xcb_keycode_t code)
    {
        xcb_test_fake_input(m_c, art, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }
    void maustaste(std::uint8_t art) { taste(art, 1); }
    // The pointer to a point of the screen; returns once the server has moved it.
    void zeigen(QPoint global)
    {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_wurzel,
            std::int16_t(global.x()), std::int16_t(global.y()), 0);
        rundreise();
    }
    void rundreise() { pruefstand::rundreise(m_c); }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_wurzel = 0;
};

} // namespace pruefstand
