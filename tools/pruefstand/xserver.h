#pragma once

// A private X server: Xvfb on a free display that the server chooses, tied to the process
// that starts it and ended with it. What the server writes goes to the starter's stderr.
#include "prozess.h"

#include <QByteArray>
#include <QList>

namespace pruefstand {

class EigenerXServer
{
public:
    // `monitor`: Xvfb's screen, width x height x depth. `weitere`: Xvfb's other options;
    // by default -noreset, since otherwise the server resets whenever its last client goes
    // (a program just ended), and a program started in that moment can fail to connect.
    explicit EigenerXServer(
        const char *monitor = "1024x768x24", const QList<QByteArray> &weitere = { "-noreset" });
    EigenerXServer(const EigenerXServer &) = delete;
    EigenerXServer &operator=(const EigenerXServer &) = delete;

    // ":N", or empty if the server did not start.
    const QByteArray &anzeige() const { return m_anzeige; }

private:
    Prozess m_xvfb;
    QByteArray m_anzeige;
};

} // namespace pruefstand
