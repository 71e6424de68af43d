/*
 * Builds a private accessibility stack in the constructor, in a fixed order: a session bus, the
 * launcher that offers org.a11y.Bus on it, then the AT-SPI registry on the bus whose address the
 * launcher gives. Each step needs the address won in the one before, so a failure sets m_fehler
 * and the later processes are not started. umgebung() then gives programs under test the way to
 * this session bus.
 */
#include "zugangsbus.h"

#include "prozess.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace pruefstand {

namespace {

// Waits for `bedingung`, delivering events meanwhile, at most `fristMs`.
bool bis(const std::function<bool()> &bedingung, int fristMs = 20000)
{
    const QDeadlineTimer frist(fristMs);
    for (;;) {
        // Checked before the deadline, so the condition is tried at least once; time it spends
        // blocking itself can stretch the limit.
        if (bedingung())
            return true;
        if (frist.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

} // namespace

std::unique_ptr<QProcess> Zugangsbus::starten(const QString &programm, const QStringList &argumente,
    const QProcessEnvironment &umgebung, bool fehlerZeigen)
{
    auto p = std::make_unique<QProcess>();
    // Must come before start(), as the modifier runs in the child that start() creates.
    binden(*p);
    p->setProcessEnvironment(umgebung);
    if (fehlerZeigen)
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        p->setStandardErrorFile(QProcess::nullDevice());
    p->start(programm, argumente);
    return p;
}

Zugangsbus::Zugangsbus(const QProcessEnvironment &basis)
    : m_basis(basis)
{
    // Inherited addresses would lead the children to the buses of the surrounding desktop session.
    m_basis.remove("AT_SPI_BUS_ADDRESS");
    m_basis.remove("DBUS_SESSION_BUS_ADDRESS");
    // --nofork keeps the daemon our direct child, which can be ended through its QProcess; its
    // address arrives as a line on standard output.
    m_sitzungsbus = starten(QStringLiteral("dbus-daemon"),
        { "--session", "--nofork", "--print-address=1" }, m_basis, false);
    m_sitzungsbus->setReadChannel(QProcess::StandardOutput);
    // waitForReadyRead() is content with part of a line, hence the second check for a whole one.
    if (!bis([&] { return m_sitzungsbus->canReadLine() || m_sitzungsbus->waitForReadyRead(20); })
        || !m_sitzungsbus->canReadLine()) {
        m_fehler = QStringLiteral("dbus-daemon does not start");
        return;
    }
    m_sitzung = QString::fromUtf8(m_sitzungsbus->readLine()).trimmed();
    QProcessEnvironment mitSitzung = m_basis;
    mitSitzung.insert("DBUS_SESSION_BUS_ADDRESS", m_sitzung);
    m_starter = starten(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {}, mitSitzung);

    // The object's address in the name keeps the connections of several living instances apart.
    const QString name = QStringLiteral("oszi-sitzung-%1").arg(quintptr(this));
    {
        // The block lets go of this handle before disconnectFromBus() closes the connection by
        // name.
        QDBusConnection s = QDBusConnection::connectToBus(m_sitzung, name);
        if (!s.isConnected()
            || !bis([&] { return s.interface()->isServiceRegistered("org.a11y.Bus").value(); })) {
            m_fehler = QStringLiteral("at-spi-bus-launcher does not start");
        } else {
            // The name can be registered before an address is available, so an empty answer is
            // asked for again until the deadline.
            bis([&] {
                const QDBusMessage r = s.call(QDBusMessage::createMethodCall(
                    "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
                m_adresse = r.arguments().isEmpty() ? QString() : r.arguments()[0].toString();
                return !m_adresse.isEmpty();
            });
            if (m_adresse.isEmpty())
                m_fehler = QStringLiteral("the accessibility bus has no address");
        }
    }
    QDBusConnection::disconnectFromBus(name);
    if (!m_fehler.isEmpty())
        return;

    // Only the registry is handed the accessibility bus directly; umgebung() leaves that address
    // out, so programs have to ask for it over the session bus.
    QProcessEnvironment mitBus = mitSitzung;
    mitBus.insert("AT_SPI_BUS_ADDRESS", m_adresse);
    m_register = starten(QStringLiteral("/usr/libexec/at-spi2-registryd"), {}, mitBus);
    const QString busName = QStringLiteral("oszi-zugang-%1").arg(quintptr(this));
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_adresse, busName);
        if (!bus.isConnected() || !bis([&] {
                return bus.interface()->isServiceRegistered("org.a11y.atspi.Registry").value();
            }))
            m_fehler = QStringLiteral("the AT-SPI registry does not start");
    }
    QDBusConnection::disconnectFromBus(busName);
}

Zugangsbus::~Zugangsbus()
{
    // Ended in reverse order of starting, so the session bus outlives those that use it. Pointers
    // are null where the constructor returned early.
    for (auto *p : { &m_register, &m_starter, &m_sitzungsbus })
        if (*p)
            beenden(**p);
}

QProcessEnvironment Zugangsbus::umgebung() const
{
    QProcessEnvironment u = m_basis;
    u.insert("DBUS_SESSION_BUS_ADDRESS", m_sitzung);
    u.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return u;
}

} // namespace pruefstand
