#pragma once

// A screen reader's accessibility stack of one's own, shared with no other process: a private
// session bus, AT-SPI's bus launcher on it (which starts the accessibility bus) and the AT-SPI
// registry on that bus. Two things a desktop does differently: the bus's address is asked for
// only once the launcher holds its name (asked earlier, the session bus would start a second
// launcher), and the registry is started here (started by the bus, it would first look for a
// GNOME session that is not there). Needs a QCoreApplication.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

namespace pruefstand {

class Zugangsbus
{
public:
    // `basis`: the environment the stack's processes run in (DISPLAY, XDG_RUNTIME_DIR, HOME).
    explicit Zugangsbus(
        const QProcessEnvironment &basis = QProcessEnvironment::systemEnvironment());
    ~Zugangsbus(); // the registry, the launcher (which ends the bus it started), the session bus
    Zugangsbus(const Zugangsbus &) = delete;
    Zugangsbus &operator=(const Zugangsbus &) = delete;

    // Whether the stack is up, and else what failed.
    bool bereit() const { return m_fehler.isEmpty(); }
    const QString &fehler() const { return m_fehler; }
    const QString &adresse() const { return m_adresse; } // AT_SPI_BUS_ADDRESS
    // `basis` with the session bus, and Qt's accessibility bridge on (as with a screen reader
    // running): the environment for a program whose accessible objects are to be read.
    QProcessEnvironment umgebung() const;

private:
    // What it writes to stderr goes to this process's, but with `fehlerZeigen` false (the
    // session bus, which says that it may not raise its file limit, as root in a container).
    std::unique_ptr<QProcess> starten(const QString &programm, const QStringList &argumente,
        const QProcessEnvironment &umgebung, bool fehlerZeigen = true);

    QProcessEnvironment m_basis;
    QString m_sitzung, m_adresse, m_fehler;
    std::unique_ptr<QProcess> m_sitzungsbus, m_starter, m_register;
};

} // namespace pruefstand
