#pragma once

// What the installation tests share: running a tool, and checking an installed tree (a prefix,
// or /usr of an unpacked or installed package) for the files a desktop needs, each validated
// with the desktop's own tools, and its program started.
#include "prozess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace installiert {

const QString AppId = QStringLiteral(OSZI_APP_ID);

using pruefstand::ausfuehren;
using pruefstand::Ergebnis;

// The program starts and keeps running (on the offscreen platform, no display needed).
inline bool startet(const QString &programm, QString *warum)
{
    QTemporaryDir xdgOrdner; // XDG_RUNTIME_DIR
    QFile::setPermissions(xdgOrdner.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
    u.insert("QT_QPA_PLATFORM", "offscreen");
    u.insert("XDG_RUNTIME_DIR", xdgOrdner.path());
    QProcess p;
    p.setProcessEnvironment(u);
    pruefstand::binden(p);
    p.start(programm, {});
    if (!p.waitForStarted(5000)) {
        *warum = "does not start: " + p.errorString();
        return false;
    }
    if (p.waitForFinished(1500)) {
        *warum = "ended at once: " + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    pruefstand::beenden(p);
    return true;
}

// A file's bytes, and its text; nothing where it cannot be read.
inline QByteArray inhalt(const QString &datei)
{
    QFile f(datei);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline QString lesen(const QString &datei)
{
    return QString::fromUtf8(inhalt(datei));
}

// The program, the menu entry, the icons, the metainfo and both manual pages under `wurzel`
// (a prefix: bin/, share/); `man` is the pages' ending (".1", or ".1.gz" as Debian packs them).
inline void dateienPruefen(const QString &wurzel, const QString &man = QStringLiteral(".1"))
{
    const QStringList dateien {
        "bin/oszilloskop",
        "share/applications/" + AppId + ".desktop",
        "share/metainfo/" + AppId + ".metainfo.xml",
        "share/icons/hicolor/16x16/apps/" + AppId + ".png",
        "share/icons/hicolor/32x32/apps/" + AppId + ".png",
        "share/icons/hicolor/scalable/apps/" + AppId + ".svg",
        "share/man/man1/oszilloskop" + man,
        "share/man/de/man1/oszilloskop" + man,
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
    QCOMPARE(lesen(desktop),
        QString::fromUtf8(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Oszilloskop\n"
            "GenericName=Oscilloscope Simulator\n"
            "GenericName[de]=Oszilloskop-Simulator\n"
            "Comment=Trace sine, square and sawtooth waves or a manual deflection on "
            "a simulated oscilloscope\n"
            "Comment[de]=Sinus, Rechteck, Sägezahn oder manuelle Ablenkung auf einem "
            "simulierten Oszilloskop darstellen\n"
            "Keywords=oscilloscope;waveform;sine;square;sawtooth;physics;electronics;\n"
            "Keywords[de]=Oszilloskop;Oszillograf;Schwingung;Sinus;Rechteck;Sägezahn;"
            "Physik;Elektronik;\n"
            "Exec=oszilloskop\n"
            "Icon=de.oszilloskop.Oszilloskop\n"
            "Terminal=false\n"
            "Categories=Education;Physics;Electronics;\n"
            "StartupNotify=true\n"
            "StartupWMClass=oszilloskop\n"));

    const QString meta = wurzel + "/share/metainfo/" + AppId + ".metainfo.xml";
    // Valid for AppStream 0.16 (Debian 12), 1.0 (13) and 1.2 (unstable): 0.16 does not know
    // the developer's tag that 1.0 asks for in place of <developer_name>, and only says so.
    const Ergebnis asv = ausfuehren("appstreamcli", { "validate", "--no-net", meta });
    QVERIFY2(asv.rc == 0, qPrintable(asv.aus));
    for (const QString &zeile : asv.aus.split('\n', Qt::SkipEmptyParts))
        QVERIFY2(!zeile.contains(QRegularExpression("^[EW]: ")), qPrintable(asv.aus));
    QVERIFY(asv.aus.contains("Validation was successful"));
    const QString info = lesen(meta);
    QVERIFY(info.contains("<launchable type=\"desktop-id\">" + AppId + ".desktop</launchable>"));
    QVERIFY(info.contains("<summary xml:lang=\"de\">"));
    QVERIFY(info.contains("<project_license>"));
    QVERIFY(info.contains("<screenshot type=\"default\">"));

    // Both manual pages render without a warning from man or groff, as lintian checks them.
    QProcessEnvironment utf8 = QProcessEnvironment::systemEnvironment();
    utf8.insert("LC_ALL", "C.UTF-8");
    const QStringList seiten { "share/man/man1/oszilloskop" + man,
        "share/man/de/man1/oszilloskop" + man };
    for (const QString &seite : seiten) {
        QProcess p;
        p.setProcessEnvironment(utf8);
        p.start("man", { "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", wurzel + "/" + seite });
        QVERIFY(p.waitForFinished(60000));
        const QByteArray warnungen = p.readAllStandardError();
        QVERIFY2(p.exitCode() == 0 && warnungen.isEmpty(),
            qPrintable(seite + ": " + QString::fromLocal8Bit(warnungen)));
        QVERIFY2(!p.readAllStandardOutput().isEmpty(), qPrintable(seite + " renders nothing"));
    }

    QString warum;
    QVERIFY2(startet(wurzel + "/bin/oszilloskop", &warum), qPrintable(warum));
}

} // namespace installiert
