// What a person installs with `cmake --install` into a fresh prefix: every file in its place,
// validated with the desktop's own tools, the program started, and the release the metainfo
// and the manual pages name the one debian/changelog names. The Debian package: tst_paket.
#include "installiert.h"

#include <QDateTime>

using namespace installiert;

class TstInstallation : public QObject
{
    Q_OBJECT

private slots:
    void installierenInEinenLeerenPrefix()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        const Ergebnis e
            = ausfuehren(CMAKE_BEFEHL, { "--install", BUILD_ORDNER, "--prefix", prefix.path() });
        QVERIFY2(e.rc == 0, qPrintable(e.aus));
        dateienPruefen(prefix.path());

        // The release: its version and date as the newest changelog entry gives them.
        const QString changelog = QStringLiteral(QUELL_ORDNER "/debian/changelog");
        const Ergebnis version
            = ausfuehren("dpkg-parsechangelog", { "-l", changelog, "-S", "Version" });
        const Ergebnis datum = ausfuehren("dpkg-parsechangelog", { "-l", changelog, "-S", "Date" });
        QVERIFY2(version.rc == 0 && datum.rc == 0, qPrintable(version.aus + datum.aus));
        const QDateTime zeit = QDateTime::fromString(datum.aus.trimmed(), Qt::RFC2822Date);
        QVERIFY2(zeit.isValid(), qPrintable(datum.aus));
        const QString tag = zeit.toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(version.aus.trimmed(), QStringLiteral(OSZI_VERSION));
        const QString info = lesen(prefix.path() + "/share/metainfo/" + AppId + ".metainfo.xml");
        QVERIFY2(info.contains(
                     "<release version=\"" + version.aus.trimmed() + "\" date=\"" + tag + "\"/>"),
            qPrintable(info));
        for (const QString &seite : { QStringLiteral("man1"), QStringLiteral("de/man1") }) {
            const QString kopf = lesen(prefix.path() + "/share/man/" + seite + "/oszilloskop.1")
                                     .section('\n', 0, 0);
            QCOMPARE(kopf.section('"', 1, 1), tag);
            QCOMPARE(kopf.section('"', 3, 3), "Oszilloskop " + version.aus.trimmed());
        }
    }
};

QTEST_GUILESS_MAIN(TstInstallation)
#include "tst_installation.moc"
