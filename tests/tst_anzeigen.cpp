// Displays the program cannot use: no X server where DISPLAY points, no display named at all,
// no Wayland compositor where WAYLAND_DISPLAY points, an X display of 8 bits. The real program
// is started against each and must say so in one line, German and English, and exit with
// status 1, never die by a signal.
#include "xserver.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TstAnzeigen : public QObject
{
    Q_OBJECT

private slots:
    void unbrauchbareAnzeige_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("deutsch");
        QTest::addColumn<QString>("englisch");
        QTest::newRow("kein X-Server") << "kein-server"
                                       << "kein X-Server unter DISPLAY=:"
                                       << "no X server at DISPLAY=:";
        QTest::newRow("keine Anzeige") << "nichts"
                                       << "keine grafische Anzeige"
                                       << "no display (DISPLAY is not set)";
        QTest::newRow("kein Compositor")
            << "kein-compositor"
            << "kein Wayland-Compositor unter WAYLAND_DISPLAY=oszi-nirgends"
            << "no Wayland compositor at WAYLAND_DISPLAY=oszi-nirgends";
        QTest::newRow("8 Bit") << "acht-bit"
                               << "hat 8 Bit Farbtiefe, das Fenster braucht mindestens 15"
                               << "has a colour depth of 8 bits, the window needs at least 15";
    }
    void unbrauchbareAnzeige()
    {
        QFETCH(QString, art);
        QFETCH(QString, deutsch);
        QFETCH(QString, englisch);
        QTemporaryDir laufzeit;
        QVERIFY(laufzeit.isValid());
        QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
        for (const char *v :
            { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE" })
            u.remove(v);
        u.insert("XDG_RUNTIME_DIR", laufzeit.path());
        std::unique_ptr<EigenerXServer> x;
        if (art == "kein-server") {
            // A display number with no server: no socket and no lock file.
            int n = 4711;
            while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
                || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                ++n;
            u.insert("DISPLAY", QStringLiteral(":%1").arg(n));
        } else if (art == "kein-compositor") {
            u.insert("QT_QPA_PLATFORM", "wayland");
            u.insert("WAYLAND_DISPLAY", "oszi-nirgends");
        } else if (art == "acht-bit") {
            x = std::make_unique<EigenerXServer>("1024x768x8");
            QVERIFY2(!x->anzeige().isEmpty(), "Xvfb did not start");
            u.insert("DISPLAY", QString::fromLatin1(x->anzeige()));
        }

        QProcess p;
        p.setProcessEnvironment(u);
        p.start(QStringLiteral(OSZILLOSKOP), QStringList());
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString fehler = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(fehler.count(QLatin1Char('\n')), 1);
        QVERIFY2(fehler.startsWith(QLatin1String("oszilloskop: ")), qPrintable(fehler));
        QVERIFY2(fehler.contains(deutsch) && fehler.contains(englisch), qPrintable(fehler));
        QVERIFY(p.readAllStandardOutput().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstAnzeigen)
#include "tst_anzeigen.moc"
