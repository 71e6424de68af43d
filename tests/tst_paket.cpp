// The Debian package as Debian builds it: scripts/package (dpkg-buildpackage -us -uc -b in a
// copy of the tree) run twice, in two folders at once, must give the same bytes; lintian at its
// most pedantic finds nothing; hardening-check finds every protection; the package holds every
// file in its place; and installed by apt-get (as root, where no other copy is installed) the
// program opens its window on a private X server, and a purge leaves no file behind.
#include "installiert.h"
#include "xserver.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTimeZone>

#include <unistd.h>

using namespace installiert;

namespace {

const QString Quelle = QStringLiteral(QUELL_ORDNER);

// The package build's environment: the user's, less what the tests set for their own Qt.
QProcessEnvironment bauUmgebung()
{
    QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
    for (const QString &n : u.keys())
        if (n.startsWith("QT_") || n.startsWith("ASAN_") || n.startsWith("LSAN_")
            || n.startsWith("UBSAN_") || n == "DISPLAY" || n == "WAYLAND_DISPLAY")
            u.remove(n);
    u.remove("SOURCE_DATE_EPOCH"); // the script takes the last commit's time
    // The offscreen tests that the package's build runs are this suite's own, run here
    // already; the builds here are the package as shipped (a build daemon's build, which runs
    // them, is CI's).
    u.insert("DEB_BUILD_OPTIONS", "nocheck");
    return u;
}

bool paketInstalliert(const QString &paket)
{
    return ausfuehren("dpkg-query", { "-W", "-f=${Status}", paket }).aus.trimmed()
        == "install ok installed";
}

} // namespace

class TstPaket : public QObject
{
    Q_OBJECT

    QTemporaryDir ordnerA, ordnerB;
    QString version, architektur, deb, dbgsym;
    QString skriptAusgabe;

    // `muster` with the version for %1 and Debian's name of this machine's architecture for %2.
    QString imOrdner(const QTemporaryDir &o, const QString &muster) const
    {
        return o.path() + "/" + QString(muster).arg(version, architektur);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(ordnerA.isValid() && ordnerB.isValid());
        const Ergebnis v = ausfuehren(
            "dpkg-parsechangelog", { "-l", Quelle + "/debian/changelog", "-S", "Version" });
        QVERIFY2(v.rc == 0, qPrintable(v.aus));
        version = v.aus.trimmed();
        const Ergebnis arch = ausfuehren("dpkg", { "--print-architecture" });
        QVERIFY2(arch.rc == 0, qPrintable(arch.aus));
        architektur = arch.aus.trimmed();

        // Both builds at once, each in a scratch copy of its own.
        QProcess a, b;
        for (auto [p, o] : { std::pair { &a, &ordnerA }, std::pair { &b, &ordnerB } }) {
            p->setProcessEnvironment(bauUmgebung());
            p->setProcessChannelMode(QProcess::MergedChannels);
            pruefstand::binden(*p);
            p->start(Quelle + "/scripts/package", { o->path() });
        }
        // Two builds side by side take minutes here, and over half an hour under emulation
        // on a loaded machine (arm64 on 2 cores: more than 30); the test's own deadline
        // leaves the rest ten minutes.
        constexpr int Hoechstens = 50 * 60 * 1000;
        const bool fertigA = a.waitForFinished(Hoechstens), fertigB = b.waitForFinished(Hoechstens);
        skriptAusgabe = QString::fromLocal8Bit(a.readAll());
        const QByteArray ausgabeB = b.readAll();
        QVERIFY2(fertigA && a.exitCode() == 0, qPrintable(skriptAusgabe));
        QVERIFY2(fertigB && b.exitCode() == 0, ausgabeB.constData());
        deb = imOrdner(ordnerA, "oszilloskop_%1_%2.deb");
        dbgsym = imOrdner(ordnerA, "oszilloskop-dbgsym_%1_%2.deb");
        QVERIFY2(QFileInfo::exists(deb), qPrintable(skriptAusgabe));
        QVERIFY2(QFileInfo::exists(dbgsym), qPrintable(skriptAusgabe));
    }

    void zweiOrdnerGebenDieselbenBytes()
    {
        for (const QString &muster : { QStringLiteral("oszilloskop_%1_%2.deb"),
                 QStringLiteral("oszilloskop-dbgsym_%1_%2.deb") }) {
            const QByteArray a = inhalt(imOrdner(ordnerA, muster));
            QVERIFY(!a.isEmpty());
            QVERIFY2(a == inhalt(imOrdner(ordnerB, muster)),
                qPrintable(muster.arg(version, architektur)));
        }
        // The time of the build is the last commit's: no file in the package is newer.
        const Ergebnis zeit = ausfuehren("git", { "-C", Quelle, "log", "-1", "--format=%ct" });
        QVERIFY2(zeit.rc == 0, qPrintable(zeit.aus));
        QVERIFY2(skriptAusgabe.contains("SOURCE_DATE_EPOCH=" + zeit.aus.trimmed() + ")"),
            qPrintable(skriptAusgabe));
        QProcessEnvironment utc = QProcessEnvironment::systemEnvironment();
        utc.insert("TZ", "UTC");
        const Ergebnis liste = ausfuehren("dpkg-deb", { "--contents", deb }, 60000, utc);
        QVERIFY2(liste.rc == 0, qPrintable(liste.aus));
        const QString neueste
            = QDateTime::fromSecsSinceEpoch(zeit.aus.trimmed().toLongLong(), QTimeZone::utc())
                  .toString("yyyy-MM-dd HH:mm");
        // "-rwxr-xr-x root/root 126024 2026-12-22 07:20 ./usr/bin/oszilloskop"
        for (const QString &zeile : liste.aus.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(zeile.simplified().section(' ', 3, 4) <= neueste, qPrintable(zeile));
    }

    void lintianFindetNichts()
    {
        // --debug names every check run on every package of the upload.
        const Ergebnis l = ausfuehren("lintian",
            { "-EvIL", "+pedantic", "--tag-display-limit", "0", "--debug",
                imOrdner(ordnerA, "oszilloskop_%1_%2.changes") },
            15 * 60 * 1000);
        QVERIFY2(l.rc == 0, qPrintable(l.aus));
        const QRegularExpression befund("^[EWIPX]: .*$", QRegularExpression::MultilineOption);
        QStringList befunde;
        for (auto it = befund.globalMatch(l.aus); it.hasNext();)
            befunde << it.next().captured();
        QVERIFY2(befunde.isEmpty(), qPrintable(befunde.join('\n')));
        for (const QString &paket :
            { QStringLiteral("oszilloskop"), QStringLiteral("oszilloskop-dbgsym") })
            QVERIFY2(l.aus.contains("Running check: binaries/hardening on binary:" + paket + "_"
                         + version + "_" + architektur),
                qPrintable(paket + " not checked"));
    }

    void gehaertetOhneRunpath()
    {
        QTemporaryDir wurzel;
        QVERIFY(ausfuehren("dpkg-deb", { "-x", deb, wurzel.path() }).rc == 0);
        const QString programm = wurzel.path() + "/usr/bin/oszilloskop";
        // Branch protection (AArch64's BTI and PAC) is asked for where Debian's own flags build
        // for it (-mbranch-protection=standard on arm64, Debian 13 on); hardening-check, which
        // asks for it on every architecture it knows it on, is told to leave it out elsewhere.
        // Control-flow protection (x86's IBT and shadow stacks) would show in the program's
        // mark, which the linker sets only where every object linked in has it, and Debian's C
        // start files (Scrt1.o, crti.o, crtn.o) have it on none of 12, 13 and unstable: no mark
        // is forced, hardening-check leaves it out, and on x86 the program's own code is
        // checked for it in the compiler's lines below.
        QProcessEnvironment alles = QProcessEnvironment::systemEnvironment();
        alles.insert("DEB_BUILD_MAINT_OPTIONS", "hardening=+all");
        const Ergebnis flags = ausfuehren("dpkg-buildflags", { "--get", "CXXFLAGS" }, 60000, alles);
        QVERIFY2(flags.rc == 0, qPrintable(flags.aus));
        QStringList schutz { "Position Independent Executable", "Stack protected",
            "Fortify Source functions", "Read-only relocations", "Immediate binding" };
        QStringList hArgumente { "--nocfprotection", programm };
        if (flags.aus.simplified().split(' ').contains("-mbranch-protection=standard"))
            schutz << "Branch Protection";
        else if (ausfuehren("hardening-check", { "--help" }).aus.contains("--nobranchprotection"))
            hArgumente.prepend("--nobranchprotection");
        qInfo("%s: %s", qPrintable(architektur), qPrintable(schutz.join(", ")));
        const Ergebnis h = ausfuehren("hardening-check", hArgumente);
        QVERIFY2(h.rc == 0, qPrintable(h.aus));
        for (const QString &s : schutz)
            QVERIFY2(h.aus.contains(QRegularExpression(
                         QStringLiteral("^ %1: yes").arg(s), QRegularExpression::MultilineOption)),
                qPrintable(h.aus));
        // Stack-clash probes show only in a function with a large enough frame.
        QVERIFY2(h.aus.contains(QRegularExpression("^ Stack clash protection: (yes|unknown)",
                     QRegularExpression::MultilineOption)),
            qPrintable(h.aus));

        const Ergebnis d = ausfuehren("readelf", { "--dynamic", programm });
        QVERIFY2(d.rc == 0 && d.aus.contains("(NEEDED)"), qPrintable(d.aus));
        QVERIFY2(!d.aus.contains("RUNPATH") && !d.aus.contains("(RPATH)"), qPrintable(d.aus));

        // The simulation keeps its exact arithmetic under Debian's flags: each of its sources
        // is compiled with them and after them with no contraction and no fast math (and on
        // x86 with landing pads and shadow-stack fit code).
        const QString log = lesen(ordnerA.path() + "/build.log");
        const bool x86 = architektur == "amd64" || architektur == "i386";
        int geprueft = 0;
        for (const QString &zeile : log.split('\n')) {
            if (!zeile.contains(QRegularExpression(" -c \\S*/simulation/\\w+\\.cpp$")))
                continue;
            ++geprueft;
            const qsizetype debian = zeile.indexOf("-fstack-protector-strong");
            QVERIFY2(debian > 0 && zeile.indexOf("-ffp-contract=off") > debian
                    && zeile.contains("-fno-fast-math") && zeile.count("fast-math") == 1,
                qPrintable(zeile));
            if (x86)
                QVERIFY2(zeile.contains(QRegularExpression(" -fcf-protection( |=full )")),
                    qPrintable(zeile));
        }
        QCOMPARE(geprueft, QDir(Quelle + "/simulation").entryList({ "*.cpp" }, QDir::Files).size());
    }

    void imPaketAllesAmPlatz()
    {
        const Ergebnis felder = ausfuehren("dpkg-deb",
            { "-f", deb, "Package", "Version", "Section", "Depends", "Recommends", "Maintainer" });
        QVERIFY2(felder.rc == 0, qPrintable(felder.aus));
        qInfo("%s", qPrintable(felder.aus.trimmed()));
        QVERIFY2(felder.aus.contains("Version: " + version + "\n"), qPrintable(felder.aus));
        QVERIFY2(felder.aus.contains("Section: science\n"), qPrintable(felder.aus));
        QVERIFY2(felder.aus.contains("libqt6widgets6"), qPrintable(felder.aus));
        QVERIFY2(felder.aus.contains(QRegularExpression(
                     "^Recommends:.*\\bqt6-wayland\\b", QRegularExpression::MultilineOption)),
            qPrintable(felder.aus));

        QTemporaryDir wurzel;
        QVERIFY(ausfuehren("dpkg-deb", { "-x", deb, wurzel.path() }).rc == 0);
        dateienPruefen(wurzel.path() + "/usr", ".1.gz");
        const QString doku = wurzel.path() + "/usr/share/doc/oszilloskop/";
        QVERIFY(lesen(doku + "copyright").startsWith("Format: https://www.debian.org/doc/"));
        QVERIFY(lesen(doku + "copyright").contains("License: Expat"));
        QVERIFY(QFileInfo::exists(doku + "changelog.gz"));
        // The debug symbols belong to the packaged program's build id.
        const Ergebnis id
            = ausfuehren("readelf", { "--notes", wurzel.path() + "/usr/bin/oszilloskop" });
        const QRegularExpressionMatch m
            = QRegularExpression("Build ID: ([0-9a-f]{2})([0-9a-f]+)").match(id.aus);
        QVERIFY2(m.hasMatch(), qPrintable(id.aus));
        const Ergebnis symbole = ausfuehren("dpkg-deb", { "--contents", dbgsym });
        QVERIFY2(symbole.aus.contains(
                     "/usr/lib/debug/.build-id/" + m.captured(1) + "/" + m.captured(2) + ".debug"),
            qPrintable(symbole.aus));
    }

    void installierenStartenEntfernen()
    {
        if (geteuid() != 0 || paketInstalliert("oszilloskop"))
            QSKIP("apt-get install needs root and a machine without the package installed");

        const Ergebnis ein = ausfuehren(
            "apt-get", { "install", "--yes", "--no-install-recommends", deb }, 10 * 60 * 1000);
        // Whatever happens from here on, the package goes again.
        const auto weg = qScopeGuard([] {
            if (ausfuehren("dpkg-query", { "-W", "oszilloskop" }).rc == 0)
                ausfuehren("apt-get", { "purge", "--yes", "oszilloskop" });
        });
        QVERIFY2(ein.rc == 0 && paketInstalliert("oszilloskop"), qPrintable(ein.aus));
        QStringList dateien;
        for (const QString &d : ausfuehren("dpkg", { "-L", "oszilloskop" }).aus.split('\n'))
            if (QFileInfo(d).isFile())
                dateien << d;
        QVERIFY(dateien.contains("/usr/bin/oszilloskop"));
        QVERIFY(dateien.contains("/usr/share/man/de/man1/oszilloskop.1.gz"));
        QCOMPARE(ausfuehren("man", { "-w", "oszilloskop" }).aus.trimmed(),
            QStringLiteral("/usr/share/man/man1/oszilloskop.1.gz"));

        // The installed program, as a user starts it: a window on an X server, closed again.
        {
            pruefstand::EigenerXServer x;
            QVERIFY2(!x.anzeige().isEmpty(), "Xvfb does not start");
            QTemporaryDir xdgOrdner; // XDG_RUNTIME_DIR
            QFile::setPermissions(
                xdgOrdner.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QProcessEnvironment u = bauUmgebung();
            u.insert("DISPLAY", QString::fromLatin1(x.anzeige()));
            u.insert("XDG_RUNTIME_DIR", xdgOrdner.path());
            QProcess programm;
            programm.setProcessEnvironment(u);
            pruefstand::binden(programm);
            programm.start("oszilloskop", {});
            QVERIFY(programm.waitForStarted(5000));
            const Ergebnis fenster = ausfuehren("xdotool",
                { "search", "--sync", "--onlyvisible", "--name", "^Oszilloskop$" }, 30000, u);
            QVERIFY2(fenster.rc == 0, qPrintable(fenster.aus));
            const QString id = fenster.aus.section('\n', 0, 0).trimmed();
            const Ergebnis info = ausfuehren("xwininfo", { "-id", id }, 10000, u);
            QVERIFY2(info.aus.contains("Width: 700") && info.aus.contains("Height: 639"),
                qPrintable(info.aus));
            QVERIFY(programm.state() == QProcess::Running);
            ausfuehren("xdotool", { "windowclose", id }, 10000, u);
            QVERIFY2(programm.waitForFinished(30000), "still running without its window");
            QCOMPARE(programm.exitStatus(), QProcess::NormalExit);
            QCOMPARE(programm.exitCode(), 0);
            QVERIFY2(programm.readAllStandardError().isEmpty(), "wrote on stderr");
        }

        const Ergebnis aus
            = ausfuehren("apt-get", { "purge", "--yes", "oszilloskop" }, 10 * 60 * 1000);
        QVERIFY2(aus.rc == 0, qPrintable(aus.aus));
        QVERIFY(!paketInstalliert("oszilloskop"));
        QVERIFY2(ausfuehren("dpkg-query", { "-W", "oszilloskop" }).rc != 0, "dpkg still knows it");
        for (const QString &d : dateien)
            QVERIFY2(!QFileInfo::exists(d), qPrintable("left behind: " + d));
        QVERIFY(!QFileInfo::exists("/usr/share/doc/oszilloskop"));
    }
};

QTEST_GUILESS_MAIN(TstPaket)
#include "tst_paket.moc"
