// oszi_hoerer: a listener on the accessibility bus, as a screen reader is one: it asks the
// AT-SPI registry for every object, focus and window event, so that the applications send
// them, and counts those that arrive. On SIGTERM or SIGINT it prints the count and ends.
//
//   oszi_hoerer        (the bus from AT_SPI_BUS_ADDRESS)
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int rohr[2];

void beenden(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(rohr[1], &c, 1);
}

class Zaehler : public QObject
{
    Q_OBJECT

public:
    long anzahl = 0;

public slots:
    void empfangen(const QDBusMessage &) { ++anzahl; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString adresse = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    QDBusConnection bus = QDBusConnection::connectToBus(adresse, QStringLiteral("hoerer"));
    if (adresse.isEmpty() || !bus.isConnected()) {
        std::fprintf(stderr,
            "oszi_hoerer: kein Zugangsbus / no accessibility bus "
            "(AT_SPI_BUS_ADDRESS)\n");
        return 1;
    }
    Zaehler z;
    for (const char *schnittstelle : { "org.a11y.atspi.Event.Object", "org.a11y.atspi.Event.Focus",
             "org.a11y.atspi.Event.Window" })
        bus.connect(QString(), QString(), QString::fromLatin1(schnittstelle), QString(), &z,
            SLOT(empfangen(QDBusMessage)));
    for (const char *ereignis : { "object:", "focus:", "window:" }) {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("RegisterEvent"));
        m << QString::fromLatin1(ereignis) << QStringList() << QString();
        if (bus.call(m, QDBus::Block, 20000).type() != QDBusMessage::ReplyMessage) {
            std::fprintf(stderr, "oszi_hoerer: die Registry antwortet nicht / no registry\n");
            return 1;
        }
    }
    if (pipe(rohr) != 0)
        return 1;
    std::signal(SIGTERM, beenden);
    std::signal(SIGINT, beenden);
    QSocketNotifier ende(rohr[0], QSocketNotifier::Read);
    QObject::connect(&ende, &QSocketNotifier::activated, &app, [&] {
        std::printf("%ld\n", z.anzahl);
        std::fflush(stdout);
        app.quit();
    });
    std::fprintf(stderr, "oszi_hoerer: bereit / ready\n");
    return app.exec();
}

#include "hoerer.moc"
