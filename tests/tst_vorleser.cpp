// The program as a screen reader hears it: the real program on a private X server, with the
// accessibility stack a desktop runs (a session bus, AT-SPI's bus launcher and registry), and
// this test as the listener a screen reader is: it registers for AT-SPI's events, works the
// panel with real keys through XTest, and checks what reaches the bus, and the tree it can ask.
#include "atspiobjekt.h"
#include "beschreibungen.h"
#include "prozess.h"
#include "xeingabe.h"
#include "xserver.h"
#include "zugangsbus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Objekt = oszi::AtspiObjekt;

namespace {

// AT-SPI's roles, as far as the panel has them.
enum Rolle : uint {
    RolleFrame = 23,
    RolleLabel = 29,
    RolleListe = 31,
    RolleRadioButton = 44,
    RolleSlider = 51,
};

// One event as it came over the bus: object:<art>:<eigenschaft>, detail1, and its content.
struct Ereignis
{
    QString pfad, art, eigenschaft;
    int detail1;
    QVariant inhalt;
};

} // namespace

class TstVorleser : public QObject
{
    Q_OBJECT

public slots:
    void empfangen(const QDBusMessage &m)
    {
        const QList<QVariant> a = m.arguments();
        if (a.size() < 4 || m.service() != m_programmDienst)
            return;
        m_ereignisse.append({ m.path(), m.member(), a[0].toString(), a[1].toInt(),
            qvariant_cast<QDBusVariant>(a[3]).variant() });
    }

private:
    pruefstand::EigenerXServer m_x;
    QTemporaryDir m_ordner; // XDG_RUNTIME_DIR and HOME
    QProcessEnvironment m_umgebung;
    std::unique_ptr<pruefstand::Zugangsbus> m_zugang;
    std::unique_ptr<QProcess> m_programm;
    QDBusConnection m_bus { QString() };
    QString m_programmDienst;
    QList<Ereignis> m_ereignisse;
    QHash<QString, Objekt> m_objekte; // by accessible name; the window's own "Fenster"

    QDBusMessage rufen(const QString &pfad, const QString &schnittstelle, const QString &methode,
        const QList<QVariant> &argumente = {})
    {
        QDBusMessage m
            = QDBusMessage::createMethodCall(m_programmDienst, pfad, schnittstelle, methode);
        m.setArguments(argumente);
        return m_bus.call(m, QDBus::Block, 10000);
    }
    // The first value of a call's answer; none where the call failed.
    QVariant antwort(const QString &pfad, const char *schnittstelle, const char *methode,
        const QList<QVariant> &argumente = {})
    {
        const QDBusMessage r = rufen(
            pfad, QString::fromLatin1(schnittstelle), QString::fromLatin1(methode), argumente);
        return r.arguments().isEmpty() ? QVariant() : r.arguments()[0];
    }
    QVariant eigenschaft(const QString &pfad, const char *schnittstelle, const char *name)
    {
        return qvariant_cast<QDBusVariant>(
            antwort(pfad, "org.freedesktop.DBus.Properties", "Get",
                { QString::fromLatin1(schnittstelle), QString::fromLatin1(name) }))
            .variant();
    }
    QString name(const QString &pfad)
    {
        return eigenschaft(pfad, "org.a11y.atspi.Accessible", "Name").toString();
    }
    QString beschreibung(const QString &name)
    {
        return eigenschaft(pfad(name), "org.a11y.atspi.Accessible", "Description").toString();
    }
    uint rolle(const QString &pfad)
    {
        return antwort(pfad, "org.a11y.atspi.Accessible", "GetRole").toUInt();
    }
    QList<Objekt> unterknoten(const QString &pfad)
    {
        const QVariant a = antwort(pfad, "org.a11y.atspi.Accessible", "GetChildren");
        QList<Objekt> k;
        if (a.isValid())
            a.value<QDBusArgument>() >> k;
        return k;
    }
    int platzImElternteil(const QString &pfad)
    {
        const QVariant a = antwort(pfad, "org.a11y.atspi.Accessible", "GetIndexInParent");
        return a.isValid() ? a.toInt() : -2;
    }
    QString elternteil(const QString &pfad)
    {
        const QVariant e = eigenschaft(pfad, "org.a11y.atspi.Accessible", "Parent");
        Objekt o;
        e.value<QDBusArgument>() >> o;
        return o.pfad.path();
    }
    double wert(const QString &name)
    {
        return eigenschaft(pfad(name), "org.a11y.atspi.Value", "CurrentValue").toDouble();
    }
    // Writes a slider's value as a screen reader does.
    void schreiben(const QString &name, double w)
    {
        rufen(pfad(name), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
            { QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue"),
                QVariant::fromValue(QDBusVariant(w)) });
    }
    // The coordinate a marker reads after its name ("x-Koordinate 250"), or -1.
    int koordinate(const QString &marke)
    {
        const QString n = name(pfad(marke));
        bool zahl = false;
        const int k = n.section(QLatin1Char(' '), 1).toInt(&zahl);
        return n.section(QLatin1Char(' '), 0, 0) == marke && zahl ? k : -1;
    }
    QStringList schnittstellen(const QString &name)
    {
        return antwort(pfad(name), "org.a11y.atspi.Accessible", "GetInterfaces").toStringList();
    }
    // Where an object stands in its window.
    QRect ort(const QString &name)
    {
        const QVariant a = antwort(
            pfad(name), "org.a11y.atspi.Component", "GetExtents", { QVariant::fromValue(uint(1)) });
        int x = 0, y = 0, b = 0, h = 0;
        if (a.isValid()) {
            const QDBusArgument d = a.value<QDBusArgument>();
            d.beginStructure();
            d >> x >> y >> b >> h;
            d.endStructure();
        }
        return QRect(x, y, b, h);
    }
    QString pfad(const QString &name) const { return m_objekte.value(name).pfad.path(); }

    // The tree below the application, by name, the window as "Fenster". A label is kept by
    // its name's first word (a marker reads "x-Koordinate 250"), and only where no control
    // has that name: the labels that name controls share their names.
    void erfassen(const QString &pfad, int tiefe = 0)
    {
        for (const Objekt &k : unterknoten(pfad)) {
            const QString n = name(k.pfad.path());
            if (tiefe == 0) {
                m_objekte.insert(QStringLiteral("Fenster"), k);
            } else if (rolle(k.pfad.path()) != RolleLabel) {
                m_objekte.insert(n, k);
            } else {
                const QString wort = n.section(QLatin1Char(' '), 0, 0);
                if (!m_objekte.contains(wort))
                    m_objekte.insert(wort, k);
            }
            erfassen(k.pfad.path(), tiefe + 1);
        }
    }

    // The text of every name or description change of the object since `ab`, in order.
    QStringList texte(const QString &name, const QString &eigenschaft, qsizetype ab = 0) const
    {
        QStringList t;
        for (qsizetype i = ab; i < m_ereignisse.size(); ++i) {
            const Ereignis &e = m_ereignisse[i];
            if (e.pfad == pfad(name) && e.art == QLatin1String("PropertyChange")
                && e.eigenschaft == eigenschaft && e.inhalt.userType() == QMetaType::QString)
                t << e.inhalt.toString();
        }
        return t;
    }
    // The last of those texts: what a screen reader says now. A change an earlier test made
    // may still be on its way to the bus, on a loaded machine, when the next one begins.
    QString zuletztGesagt(const QString &name, const QString &eigenschaft, qsizetype ab = 0) const
    {
        const QStringList t = texte(name, eigenschaft, ab);
        return t.isEmpty() ? QString() : t.last();
    }

    void taste(xcb_keysym_t zeichen)
    {
        pruefstand::XEingabe tastatur(m_x.anzeige().constData());
        const xcb_keycode_t code = tastatur.code(zeichen);
        QVERIFY(code);
        tastatur.taste(XCB_KEY_PRESS, code);
        tastatur.taste(XCB_KEY_RELEASE, code);
        tastatur.rundreise();
    }
    bool fokussiert(const QString &name)
    {
        const QVariant a = antwort(pfad(name), "org.a11y.atspi.Accessible", "GetState");
        QList<uint> bits;
        if (a.isValid())
            a.value<QDBusArgument>() >> bits;
        return !bits.isEmpty() && (bits[0] & (1u << 12)); // ATSPI_STATE_FOCUSED
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!m_x.anzeige().isEmpty(), "Xvfb did not start");
        QVERIFY(m_ordner.isValid());
        qDBusRegisterMetaType<Objekt>();
        qDBusRegisterMetaType<QList<Objekt>>();

        // A screen reader's stack of the test's own: shared with no other test.
        QProcessEnvironment basis = QProcessEnvironment::systemEnvironment();
        basis.insert("DISPLAY", QString::fromLatin1(m_x.anzeige()));
        basis.insert("XDG_RUNTIME_DIR", m_ordner.path());
        basis.insert("HOME", m_ordner.path());
        m_zugang = std::make_unique<pruefstand::Zugangsbus>(basis);
        QVERIFY2(m_zugang->bereit(), qPrintable(m_zugang->fehler()));
        m_umgebung = m_zugang->umgebung();
        const QString adresse = m_zugang->adresse();
        m_bus = QDBusConnection::connectToBus(adresse, QStringLiteral("zugang"));
        QVERIFY(m_bus.isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(
            m_bus.interface()->isServiceRegistered("org.a11y.atspi.Registry"), 20000);

        // Listening as a screen reader does: the registry tells the applications which
        // events someone wants, and they send only those.
        for (const char *art : { "PropertyChange", "StateChanged", "ChildrenChanged" })
            QVERIFY(m_bus.connect(QString(), QString(), "org.a11y.atspi.Event.Object", art, this,
                SLOT(empfangen(QDBusMessage))));
        for (const char *ereignis : { "object:", "focus:", "window:" }) {
            QDBusMessage m = QDBusMessage::createMethodCall("org.a11y.atspi.Registry",
                "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "RegisterEvent");
            m << QString::fromLatin1(ereignis) << QStringList() << QString();
            QCOMPARE(m_bus.call(m, QDBus::Block, 10000).type(), QDBusMessage::ReplyMessage);
        }

        // The program, as a user starts it with a screen reader running.
        QProcessEnvironment p = m_umgebung;
        p.insert("QT_QPA_PLATFORM", "xcb");
        m_programm = std::make_unique<QProcess>();
        pruefstand::binden(*m_programm);
        m_programm->setProcessEnvironment(p);
        m_programm->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_programm->start(QStringLiteral(OSZILLOSKOP), {});
        QVERIFY(m_programm->waitForStarted(20000));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QDBusMessage r = m_bus.call(QDBusMessage::createMethodCall(
                    "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                    "org.a11y.atspi.Accessible", "GetChildren"));
                QList<Objekt> apps;
                if (!r.arguments().isEmpty())
                    r.arguments()[0].value<QDBusArgument>() >> apps;
                if (apps.isEmpty())
                    return false;
                m_programmDienst = apps.last().dienst;
                m_objekte.clear();
                erfassen(QStringLiteral("/org/a11y/atspi/accessible/root"));
                return m_objekte.contains("Bildschirm") && m_objekte.contains("Sägezahn");
            }(),
            20000);
        // The window takes the keyboard, as a window manager would give it.
        const pruefstand::Ergebnis fokus = pruefstand::ausfuehren(QStringLiteral("xdotool"),
            { "search", "--sync", "--onlyvisible", "--name", "^Oszilloskop$", "windowfocus",
                "--sync" },
            20000, m_umgebung);
        QVERIFY2(fokus.rc == 0, qPrintable(fokus.aus));
        QTRY_VERIFY_WITH_TIMEOUT(fokussiert("Bildschirm"), 20000);
    }

    void cleanupTestCase()
    {
        if (m_programm)
            pruefstand::beenden(*m_programm);
        m_zugang.reset();
    }

    // The tree a screen reader walks: the options in their frame with their places, the
    // sliders' meanings, the markers' values.
    void baum()
    {
        QCOMPARE(rolle(pfad("Fenster")), uint(RolleFrame));
        QCOMPARE(rolle(pfad("Vertikalablenkung")), uint(RolleListe));
        const QList<Objekt> optionen = unterknoten(pfad("Vertikalablenkung"));
        QStringList namen;
        for (int i = 0; i < optionen.size(); ++i) {
            const QString p = optionen[i].pfad.path();
            namen << name(p);
            QCOMPARE(rolle(p), uint(RolleRadioButton));
            QCOMPARE(platzImElternteil(p), i);
            QCOMPARE(elternteil(p), pfad("Vertikalablenkung"));
        }
        QCOMPARE(namen, (QStringList { "manuell", "Sinus", "Rechteck", "Sägezahn" }));
        for (const Objekt &k : unterknoten(pfad("Fenster")))
            QVERIFY(rolle(k.pfad.path()) != RolleRadioButton);

        QCOMPARE(beschreibung("Zeitablenkung"), ZeitablenkungBeschreibung);
        QCOMPARE(beschreibung("Frequenz"), FrequenzBeschreibung);
        QCOMPARE(beschreibung("Auslenkung"), AuslenkungBeschreibung);
        QCOMPARE(beschreibung("Bildschirm"),
            QStringLiteral("manuell, Auslenkung 250, Zeitablenkung 10, Strahl steht"));
        // The markers read their coordinates after their names, and offer nothing to set or
        // to do.
        QCOMPARE(rolle(pfad("x-Koordinate")), uint(RolleLabel));
        QCOMPARE(name(pfad("x-Koordinate")), QStringLiteral("x-Koordinate 0"));
        QCOMPARE(name(pfad("y-Koordinate")), QStringLiteral("y-Koordinate 250"));
        for (const char *marke : { "x-Koordinate", "y-Koordinate" }) {
            const QStringList s = schnittstellen(marke);
            QVERIFY2(!s.contains("org.a11y.atspi.Action") && !s.contains("org.a11y.atspi.Value"),
                qPrintable(s.join(' ')));
        }

        // A value written to a slider goes to the nearest end of its range, as a user's move.
        QVERIFY(schnittstellen("Zeitablenkung").contains("org.a11y.atspi.Value"));
        for (const double w : { 1e12, 2147483648.0 }) {
            schreiben("Zeitablenkung", w);
            QCOMPARE(wert("Zeitablenkung"), 1000.0);
            schreiben("Zeitablenkung", -w);
            QCOMPARE(wert("Zeitablenkung"), 0.0);
        }
        schreiben("Zeitablenkung", 10);
        QCOMPARE(wert("Zeitablenkung"), 10.0);
        QTRY_COMPARE_WITH_TIMEOUT(beschreibung("Bildschirm"),
            QStringLiteral("manuell, Auslenkung 250, Zeitablenkung 10, Strahl steht"), 20000);
    }

    // Start and stop by Space: the button's new caption reaches the bus as text, and nothing
    // else is said while the beam runs.
    void laufUndStopp()
    {
        taste(0xff09); // Tab: to the button
        QTRY_VERIFY_WITH_TIMEOUT(fokussiert("Start"), 20000);
        const qsizetype vorher = m_ereignisse.size();
        const QString knopf = pfad("Start");
        m_objekte.insert("Knopf", m_objekte.value("Start"));

        taste(0x20); // Space: start
        QTRY_COMPARE_WITH_TIMEOUT(
            texte("Knopf", "accessible-name", vorher), QStringList { "Stopp!" }, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(zuletztGesagt("Bildschirm", "accessible-description", vorher),
            QStringLiteral("manuell, Auslenkung 250, Zeitablenkung 10, Strahl läuft"), 20000);
        const qsizetype imLauf = m_ereignisse.size();
        // A screen reader that asks sees the x marker move, 40 times at least, each time it
        // looks (every 50 ms): about two seconds of sweep, in which nothing is sent.
        QElapsedTimer uhr;
        uhr.start();
        int zuletzt = koordinate("x-Koordinate");
        int bewegt = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const int x = koordinate("x-Koordinate");
                bewegt += x != zuletzt;
                zuletzt = x;
                return bewegt >= 40;
            }(),
            60000);
        const qint64 dauer = uhr.elapsed();
        QCOMPARE(m_ereignisse.size(), imLauf);

        taste(0x20); // Space: stop
        QTRY_COMPARE_WITH_TIMEOUT(
            texte("Knopf", "accessible-name", vorher), (QStringList { "Stopp!", "Start!" }), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(zuletztGesagt("Bildschirm", "accessible-description", imLauf),
            QStringLiteral("manuell, Auslenkung 250, Zeitablenkung 10, Strahl steht"), 20000);
        qInfo("no event on the bus during %lld ms of sweep; %lld for the start and the stop", dauer,
            qlonglong(m_ereignisse.size() - vorher));
        QCOMPARE(name(knopf), QStringLiteral("Start!"));

        // Return starts and stops it as well, and is heard the same way.
        const qsizetype zweiter = m_ereignisse.size();
        const int vorDemLauf = koordinate("x-Koordinate");
        taste(0xff0d);
        QTRY_COMPARE_WITH_TIMEOUT(
            texte("Knopf", "accessible-name", zweiter), QStringList { "Stopp!" }, 20000);
        // The stop once the sweep runs, as a person presses it: the x marker has moved.
        QTRY_VERIFY_WITH_TIMEOUT(koordinate("x-Koordinate") != vorDemLauf, 20000);
        taste(0xff0d);
        QTRY_COMPARE_WITH_TIMEOUT(texte("Knopf", "accessible-name", zweiter),
            (QStringList { "Stopp!", "Start!" }), 20000);

        // Stopped, the markers read where they stand: x and y of the beam, and a reader that
        // keeps the names it has heard is told the new ones.
        QTRY_COMPARE_WITH_TIMEOUT(koordinate("x-Koordinate"), ort("x-Koordinate").x() - 12, 20000);
        // A number: 0 too, where a loaded machine's stop came with the beam just wrapped.
        QVERIFY(koordinate("x-Koordinate") >= 0);
        QCOMPARE(koordinate("y-Koordinate"), ort("y-Koordinate").y() - 12);
        QCOMPARE(koordinate("y-Koordinate"), 250);
        QTRY_COMPARE_WITH_TIMEOUT(zuletztGesagt("x-Koordinate", "accessible-name", zweiter),
            name(pfad("x-Koordinate")), 20000);
    }

    // To the options and a wave: the amplitude slider's new name and the screen's new
    // description reach the bus as text. The focus is put on the options as a screen reader
    // puts it, wherever the tests before left it.
    void betriebsart()
    {
        const qsizetype vorher = m_ereignisse.size();
        const QDBusMessage r
            = rufen(pfad("manuell"), QStringLiteral("org.a11y.atspi.Component"), "GrabFocus");
        QVERIFY2(r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty()
                && r.arguments()[0].toBool(),
            qPrintable(r.errorMessage()));
        QTRY_VERIFY_WITH_TIMEOUT(fokussiert("manuell"), 20000);
        taste(0xff54); // Down: Sinus
        QTRY_VERIFY_WITH_TIMEOUT(fokussiert("Sinus"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(
            texte("Auslenkung", "accessible-name", vorher), QStringList { "Amplitude" }, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(zuletztGesagt("Auslenkung", "accessible-description", vorher),
            AmplitudeBeschreibung, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(zuletztGesagt("Bildschirm", "accessible-description", vorher),
            QStringLiteral("Sinus, Amplitude 0, Periode 10, Zeitablenkung 10, Strahl steht"),
            20000);
        // The option's selection is a state whose content is the state itself.
        bool gewaehlt = false;
        for (qsizetype i = vorher; i < m_ereignisse.size(); ++i)
            gewaehlt |= m_ereignisse[i].pfad == pfad("Sinus")
                && m_ereignisse[i].art == QLatin1String("StateChanged")
                && m_ereignisse[i].eigenschaft == QLatin1String("checked")
                && m_ereignisse[i].detail1 == 1;
        QVERIFY(gewaehlt);
    }
};

QTEST_GUILESS_MAIN(TstVorleser)
#include "tst_vorleser.moc"
