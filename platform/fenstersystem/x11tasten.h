#pragma once

// Built with xcb only (OSZI_X11): the test environment's XTest input asks by it which key to
// send. The X11 implementation finds the keys down in the same way, in the keyboard mapping it
// keeps (fenstersystem_xcb.cpp).
#include <QList>

#include <xcb/xcb.h>

namespace oszi {

// The keys (key codes) whose first level gives `zeichen` (a keysym: 0x20 Space, 0xff0d Return)
// on the X server of `c`, lowest first; none if the server does not answer.
QList<xcb_keycode_t> x11Tasten(xcb_connection_t *c, xcb_keysym_t zeichen);

} // namespace oszi
