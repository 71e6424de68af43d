#include "anwendung.h"

#include "fenstersystem.h"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QScreen>

#include <cstdio>
#include <string>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace oszi {

namespace {

// The lowest depth the window is drawn at; below it Qt's drawing has no format to work in.
constexpr int MindestFarbtiefe = 15;

// While Qt opens a display.
struct Oeffnung
{
    QtMessageHandler vorherigeAusgabe = nullptr;
    QLoggingCategory::CategoryFilter vorherigerFilter = nullptr;
    // The category in which Qt names each platform it could not open, and whether the user's
    // logging rules show its messages (they are read here in any case).
    bool pluginInfoSichtbar = true, pluginWarnungSichtbar = true;
    struct Versuch
    {
        QByteArray plattform;
        bool gefunden; // false: no such platform plugin
    };
    QList<Versuch> versuche;
    Startangaben start;
    int fehlerkanal = -1; // stderr itself, while stderr goes to `puffer`
    int puffer = -1;
};

Oeffnung *s_oeffnung = nullptr;

// The platform named in Qt's "Could not load the Qt platform plugin "xcb" in "" even though it
// was found." or "Could not find the Qt platform plugin "bogus" in """.
void versuchMerken(const QString &text)
{
    static const QString vor = QStringLiteral("platform plugin \"");
    const qsizetype anfang = text.indexOf(vor);
    if (anfang < 0)
        return;
    const qsizetype von = anfang + vor.size();
    const qsizetype bis = text.indexOf(QLatin1Char('"'), von);
    if (bis <= von)
        return;
    s_oeffnung->versuche.append(
        { text.mid(von, bis - von).toUtf8(), !text.contains(QLatin1String("Could not find")) });
}

#if defined(Q_OS_UNIX)
// What stderr has received since `ab`, on one line.
std::string gepuffert(off_t ab)
{
    std::string text;
    const off_t ende = lseek(s_oeffnung->puffer, 0, SEEK_END);
    for (off_t stelle = ab; stelle < ende;) {
        char stueck[512];
        const ssize_t n = pread(s_oeffnung->puffer, stueck, sizeof stueck, stelle);
        if (n <= 0)
            break;
        text.append(stueck, size_t(n));
        stelle += n;
    }
    return QString::fromLocal8Bit(text.data(), qsizetype(text.size())).simplified().toStdString();
}

off_t gepuffertBis()
{
    return lseek(s_oeffnung->puffer, 0, SEEK_END);
}
#endif

// The one line's part for one platform Qt tried.
Befund befund(const Oeffnung::Versuch &v)
{
    const std::string name = v.plattform.toStdString();
    if (!v.gefunden)
        return { "kein Plattformmodul „" + name + "“", "no platform plugin \"" + name + "\"" };
    return Fenstersystem::fuer(v.plattform).warumNicht(v.plattform, s_oeffnung->start);
}

// Ends the redirection of stderr; with `weitergeben`, what it received meanwhile goes on to it.
void fehlerkanalZurueck(bool weitergeben)
{
#if defined(Q_OS_UNIX)
    Oeffnung &o = *s_oeffnung;
    if (o.fehlerkanal < 0)
        return;
    std::fflush(stderr);
    dup2(o.fehlerkanal, STDERR_FILENO);
    close(o.fehlerkanal);
    o.fehlerkanal = -1;
    if (weitergeben) {
        char stueck[4096];
        for (off_t stelle = 0;;) {
            const ssize_t n = pread(o.puffer, stueck, sizeof stueck, stelle);
            if (n <= 0)
                break;
            for (ssize_t geschrieben = 0, w; geschrieben < n; geschrieben += w)
                if ((w = write(STDERR_FILENO, stueck + geschrieben, size_t(n - geschrieben))) <= 0)
                    break;
            stelle += n;
        }
    }
    close(o.puffer);
    o.puffer = -1;
#else
    Q_UNUSED(weitergeben);
#endif
}

void zeileAusgeben(const std::string &deutsch, const std::string &englisch)
{
    fehlerkanalZurueck(false);
    std::fprintf(stderr, "oszilloskop: %s / %s\n", deutsch.c_str(), englisch.c_str());
    std::fflush(stderr);
}

// Qt has opened no platform, or one failed while it was being opened: the one line, and the
// end, before Qt aborts.
[[noreturn]] void gescheitert()
{
    Oeffnung &o = *s_oeffnung;
    // A platform whose plugin gave up while opening its display is Qt's platform by then.
    const QByteArray offen = QGuiApplication::platformName().toUtf8();
    bool dabei = offen.isEmpty();
    for (const Oeffnung::Versuch &v : std::as_const(o.versuche))
        dabei = dabei || v.plattform == offen;
    if (!dabei)
        o.versuche.append({ offen, true });
    std::string deutsch = "keine Anzeige geöffnet", englisch = "no display opened";
    const char *trenner = " – ";
    for (const Oeffnung::Versuch &v : std::as_const(o.versuche)) {
        const Befund b = befund(v);
        deutsch += trenner + v.plattform.toStdString() + ": " + b.deutsch;
        englisch += trenner + v.plattform.toStdString() + ": " + b.englisch;
        trenner = "; ";
    }
    if (o.versuche.isEmpty()) {
        deutsch += ": Qt fand kein Fenstersystem";
        englisch += ": Qt found no window system";
    }
    zeileAusgeben(deutsch, englisch);
    std::_Exit(1);
}

void ausgabe(QtMsgType art, const QMessageLogContext &kontext, const QString &text)
{
    Oeffnung &o = *s_oeffnung;
    if (kontext.category && qstrcmp(kontext.category, "qt.qpa.plugin") == 0) {
        versuchMerken(text);
        if ((art == QtInfoMsg && !o.pluginInfoSichtbar)
            || (art == QtWarningMsg && !o.pluginWarnungSichtbar))
            return;
    }
    if (art == QtFatalMsg)
        gescheitert();
    o.vorherigeAusgabe(art, kontext, text);
}

void filter(QLoggingCategory *kategorie)
{
    Oeffnung &o = *s_oeffnung;
    if (o.vorherigerFilter)
        o.vorherigerFilter(kategorie);
    if (qstrcmp(kategorie->categoryName(), "qt.qpa.plugin") == 0) {
        o.pluginInfoSichtbar = kategorie->isInfoEnabled();
        o.pluginWarnungSichtbar = kategorie->isWarningEnabled();
        kategorie->setEnabled(QtInfoMsg, true);
        kategorie->setEnabled(QtWarningMsg, true);
    }
}

} // namespace

void anwendungVorbereiten()
{
    // A default only: QT_NO_GLIB set by the user, empty too (which is how Qt is asked for
    // GLib's dispatcher), stays as it is.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

std::unique_ptr<QApplication> anwendungOeffnen(int &argc, char **argv)
{
    Oeffnung o;
    s_oeffnung = &o;
    for (int i = 0; i < argc; ++i)
        o.start.argumente.append(argv[i]);
#if defined(Q_OS_UNIX)
    o.start.mitschreiben = [](const std::function<void()> &frage) {
        const off_t vorher = gepuffertBis();
        frage();
        return gepuffert(vorher);
    };
#else
    o.start.mitschreiben = [](const std::function<void()> &frage) {
        frage();
        return std::string();
    };
#endif
#if defined(Q_OS_UNIX)
    std::fflush(stderr);
#if defined(Q_OS_LINUX)
    o.puffer = memfd_create("oszilloskop-start", MFD_CLOEXEC);
#else
    if (std::FILE *f = std::tmpfile())
        o.puffer = dup(fileno(f));
#endif
    if (o.puffer >= 0) {
        o.fehlerkanal = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        dup2(o.puffer, STDERR_FILENO);
    }
#endif
    // Newer Qt (6.11) runs the new filter over every category before it returns the one it
    // replaces: the one in place is taken first, leaving Qt's default there meanwhile.
    o.vorherigerFilter = QLoggingCategory::installFilter(nullptr);
    QLoggingCategory::installFilter(filter);
    o.vorherigeAusgabe = qInstallMessageHandler(ausgabe);

    auto app = std::make_unique<QApplication>(argc, argv);

    qInstallMessageHandler(o.vorherigeAusgabe);
    QLoggingCategory::installFilter(o.vorherigerFilter);
    const std::string plattform = QGuiApplication::platformName().toStdString();
    const QScreen *schirm = QGuiApplication::primaryScreen();
    Befund fehler;
    if (!schirm) {
        fehler = { "„" + plattform + "“ hat keinen Bildschirm",
            "\"" + plattform + "\" has no screen" };
    } else if (schirm->depth() < MindestFarbtiefe) {
        const std::string tiefe = std::to_string(schirm->depth());
        const std::string mindestens = std::to_string(MindestFarbtiefe);
        const QByteArray offen = QGuiApplication::platformName().toUtf8();
        const Befund anzeige = Fenstersystem::fuer(offen).anzeigeName(offen, o.start);
        fehler = { "die " + anzeige.deutsch + " hat " + tiefe
                + " Bit Farbtiefe, das Fenster braucht mindestens " + mindestens,
            "the " + anzeige.englisch + " has a colour depth of " + tiefe
                + " bits, the window needs at least " + mindestens };
    }
    if (fehler.deutsch.empty()) {
        fehlerkanalZurueck(true);
    } else {
        // What Qt writes as it closes again is held back too.
        app.reset();
        zeileAusgeben(fehler.deutsch, fehler.englisch);
    }
    s_oeffnung = nullptr;
    return app;
}

} // namespace oszi
