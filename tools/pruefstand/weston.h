#pragma once

// A private Wayland compositor: weston with its headless backend, on a socket of its own in a
// runtime folder of its own, tied to the process that starts it and ended with it. What weston
// writes is kept (protokoll()) to be shown when something fails.
#include "prozess.h"

#include <QByteArray>

namespace pruefstand {

class EigenerWeston
{
public:
    EigenerWeston();
    ~EigenerWeston();
    EigenerWeston(const EigenerWeston &) = delete;
    EigenerWeston &operator=(const EigenerWeston &) = delete;

    bool bereit() const { return m_bereit; }
    const QByteArray &ordner() const { return m_ordner; } // XDG_RUNTIME_DIR
    const QByteArray &socket() const { return m_socket; } // WAYLAND_DISPLAY
    // What weston has written so far.
    QByteArray protokoll() const;

private:
    Prozess m_weston;
    bool m_bereit = false;
    QByteArray m_ordner;
    QByteArray m_socket;
    QByteArray m_konfiguration;
    QByteArray m_protokoll;
};

} // namespace pruefstand
