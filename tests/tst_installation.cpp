// What a person installs: `cmake --install` into a fresh prefix and the Debian package from
// `cpack -G DEB`, each checked for its files, validated with the desktop's own tools, and
// its program started.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString AppId = QStringLiteral("de.oszilloskop.Oszilloskop");

struct Ergebnis
{
    int rc = -1;
    QString aus;
};

Ergebnis ausfuehren(const QString &befehl, const QStringList &argumente, int ms = 240000,
    const QProcessEnvironment &umgebung = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(umgebung);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(befehl, argumente);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return { -1, "timed out: " + befehl };
    }
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromLocal8Bit(p.readAll()) };
}

// The program starts and keeps running (on the offscreen platform, no display needed).
bool startet(const QString &programm, QString *warum)
{
    QTemporaryDir laufzeit;
    QFile::setPermissions(laufzeit.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
    u.insert("QT_QPA_PLATFORM", "offscreen");
    u.insert("XDG_RUNTIME_DIR", laufzeit.path());
    QProcess p;
    p.setProcessEnvironment(u);
    p.start(programm, {});
    if (!p.waitForStarted(5000)) {
        *warum = "does not start: " + p.errorString();
        return false;
    }
    if (p.waitForFinished(1500)) {
        *warum = "ended at once: " + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    p.kill();
    p.waitForFinished();
    return true;
}

void dateienPruefen(const QString &wurzel)
{
    const QStringList dateien {
        "bin/oszilloskop",
        "share/applications/" + AppId + ".desktop",
        "share/metainfo/" + AppId + ".metainfo.xml",
        "share/icons/hicolor/16x16/apps/" + AppId + ".png",
        "share/icons/hicolor/32x32/apps/" + AppId + ".png",
        "share/icons/hicolor/scalable/apps/" + AppId + ".svg",
    };
    for (const QString &d : dateien)
        QVERIFY2(QFileInfo::exists(wurzel + "/" + d), qPrintable("missing: " + d));
    QVERIFY(QFileInfo(wurzel + "/bin/oszilloskop").isExecutable());
    QCOMPARE(
        QImage(wurzel + "/share/icons/hicolor/16x16/apps/" + AppId + ".png").size(), QSize(16, 16));
    QCOMPARE(
        QImage(wurzel + "/share/icons/hicolor/32x32/apps/" + AppId + ".png").size(), QSize(32, 32));

    const QString desktop = wurzel + "/share/applications/" + AppId + ".desktop";
    const Ergebnis dfv = ausfuehren("desktop-file-validate", { desktop });
    QVERIFY2(dfv.rc == 0 && !dfv.aus.contains("error"), qPrintable(dfv.aus));
    QFile f(desktop);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString eintrag = QString::fromUtf8(f.readAll());
    QVERIFY(eintrag.contains(
        QRegularExpression("^Exec=oszilloskop$", QRegularExpression::MultilineOption)));
    QVERIFY(eintrag.contains("Icon=" + AppId + "\n"));
    QVERIFY(eintrag.contains(QString::fromUtf8("Comment[de]=Sinus, Rechteck, Sägezahn")));
    QVERIFY(eintrag.contains("Categories=Education;"));

    const QString meta = wurzel + "/share/metainfo/" + AppId + ".metainfo.xml";
    const Ergebnis asv = ausfuehren("appstreamcli", { "validate", "--no-net", meta });
    QVERIFY2(asv.rc == 0, qPrintable(asv.aus));
    QFile m(meta);
    QVERIFY(m.open(QIODevice::ReadOnly));
    const QString info = QString::fromUtf8(m.readAll());
    QVERIFY(info.contains("<launchable type=\"desktop-id\">" + AppId + ".desktop</launchable>"));
    QVERIFY(info.contains("<summary xml:lang=\"de\">"));
    QVERIFY(info.contains("<project_license>"));
    QVERIFY(info.contains("<screenshot type=\"default\">"));

    QString warum;
    QVERIFY2(startet(wurzel + "/bin/oszilloskop", &warum), qPrintable(warum));
}

} // namespace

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
    }

    void debianPaket()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const Ergebnis e = ausfuehren(CPACK_BEFEHL,
            { "-G", "DEB", "--config", BUILD_ORDNER "/CPackConfig.cmake", "-B", ordner.path() });
        QVERIFY2(e.rc == 0, qPrintable(e.aus));
        const QStringList pakete = QDir(ordner.path()).entryList({ "*.deb" }, QDir::Files);
        QCOMPARE(pakete.size(), 1);
        const QString deb = ordner.path() + "/" + pakete.first();

        const Ergebnis felder
            = ausfuehren("dpkg-deb", { "-f", deb, "Package", "Depends", "Recommends", "Section" });
        QVERIFY2(felder.rc == 0, qPrintable(felder.aus));
        QVERIFY2(felder.aus.contains("Package: oszilloskop"), qPrintable(felder.aus));
        QVERIFY2(felder.aus.contains("libqt6widgets6"), qPrintable(felder.aus));
        QVERIFY2(felder.aus.contains("libc6"), qPrintable(felder.aus));
        // Qt's Wayland platform plugin, so that the program runs natively on a Wayland desktop.
        QVERIFY2(felder.aus.contains(QRegularExpression(
                     "^Recommends:.*\\bqt6-wayland\\b", QRegularExpression::MultilineOption)),
            qPrintable(felder.aus));
        qInfo("%s", qPrintable(felder.aus.trimmed()));

        // Installed into a clean root, the package has everything in its place under /usr.
        const QString wurzel = ordner.path() + "/wurzel";
        const Ergebnis x = ausfuehren("dpkg-deb", { "-x", deb, wurzel });
        QVERIFY2(x.rc == 0, qPrintable(x.aus));
        dateienPruefen(wurzel + "/usr");

        // The machine's package manager would install it: every dependency is satisfiable.
        const Ergebnis apt
            = ausfuehren("apt-get", { "install", "--simulate", "--no-install-recommends", deb });
        QVERIFY2(apt.rc == 0 && apt.aus.contains("Inst oszilloskop"), qPrintable(apt.aus));
    }
};

QTEST_GUILESS_MAIN(TstInstallation)
#include "tst_installation.moc"
