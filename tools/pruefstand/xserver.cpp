/*
 * Starts Xvfb and blocks until it has reported its display number through a pipe, or has closed
 * the pipe without one, which leaves m_anzeige empty.
 */
#include "xserver.h"

#include <unistd.h>

namespace pruefstand {

EigenerXServer::EigenerXServer(const char *monitor, const QList<QByteArray> &weitere)
{
    int rohr[2];
    if (pipe(rohr) != 0)
        return;
    // The server writes its display's number to the pipe once it accepts connections.
    QList<QByteArray> argumente { "Xvfb", "-displayfd", QByteArray::number(rohr[1]), "-screen", "0",
        monitor, "-nolisten", "tcp" };
    argumente += weitere;
    const int lesen = rohr[0];
    const bool gestartet = m_xvfb.starten(argumente, [lesen] { close(lesen); });
    // With this end still open here, read() would never see the end of the pipe if Xvfb died.
    close(rohr[1]);
    char puffer[32] = {};
    ssize_t n = 0, gelesen;
    // The number may come in pieces; the newline ends it, so "7\n" becomes ":7".
    while (gestartet && n < ssize_t(sizeof puffer) - 1
        && (gelesen = read(rohr[0], puffer + n, sizeof puffer - 1 - size_t(n))) > 0) {
        n += gelesen;
        if (puffer[n - 1] == '\n')
            break;
    }
    close(rohr[0]);
    if (n > 0)
        m_anzeige = ":" + QByteArray(puffer, int(n)).trimmed();
}

} // namespace pruefstand
