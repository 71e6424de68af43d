#include "anwendung.h"

#include "fenstersystem.h"
#include "qtverhalten.h"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QScreen>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace oszi {

namespace {

// The lowest depth the window is drawn at; below it Qt's drawing has no format to work in.
constexpr int MindestFarbtiefe = 15;

// While Qt opens a display (anwendungOeffnen).
struct Oeffnung
{
    QtMessageHandler vorherigeAusgabe = nullptr;
    QLoggingCategory::CategoryFilter vorherigerFilter = nullptr;
    // The category in which Qt names each platform it tries and each it could not open, and
    // which of its levels the user's logging rules show (they are read here in any case).
    bool pluginSichtbar[QtInfoMsg + 1] = {};
    struct Versuch
    {
        QByteArray plattform;
        bool gefunden = true; // false: no such platform plugin
    };
    QList<Versuch> versuche;
    Startangaben start;
};

Oeffnung *s_oeffnung = nullptr;

// Whether Qt ends the process at a warning (QT_FATAL_WARNINGS set to anything but 0).
bool warnungenTodlich()
{
    const QByteArray wert = qgetenv("QT_FATAL_WARNINGS");
    bool zahl = false;
    const int n = wert.toInt(&zahl, 0);
    return !wert.isEmpty() && (!zahl || n != 0);
}

// A platform Qt tried, once however often it is named; `gefunden` false: no such plugin.
void versuchMerken(const QByteArray &plattform, bool gefunden)
{
    for (Oeffnung::Versuch &v : s_oeffnung->versuche)
        if (v.plattform == plattform) {
            v.gefunden = v.gefunden && gefunden;
            return;
        }
    s_oeffnung->versuche.append({ plattform, gefunden });
}

void zeileAusgeben(const std::string &deutsch, const std::string &englisch)
{
    std::fprintf(stderr, "oszilloskop: %s / %s\n", deutsch.c_str(), englisch.c_str());
    std::fflush(stderr);
}

// Qt has opened no platform, or a platform gave up while Qt opened it: the one line, and the
// end with status 1, before Qt aborts. `wegen`: the platform that gave up with a message of
// its own, which stands above the line and says why.
[[noreturn]] void gescheitert(const QByteArray &wegen)
{
    Oeffnung &o = *s_oeffnung;
    std::string deutsch = "keine Anzeige geöffnet", englisch = "no display opened";
    const char *trenner = " – ";
    for (const Oeffnung::Versuch &v : std::as_const(o.versuche)) {
        const std::string name = v.plattform.toStdString();
        Befund b;
        if (!v.gefunden)
            b = { "kein Plattformmodul „" + name + "“", "no platform plugin \"" + name + "\"" };
        else if (v.plattform == wegen)
            b = { "„" + name + "“ ließ sich nicht öffnen, aus dem Grund darüber",
                "\"" + name + "\" could not be opened, for the reason above" };
        else
            b = Fenstersystem::fuer(v.plattform).warumNicht(v.plattform, o.start);
        deutsch += trenner + name + ": " + b.deutsch;
        englisch += trenner + name + ": " + b.englisch;
        trenner = "; ";
    }
    if (o.versuche.isEmpty()) {
        deutsch += ": Qt fand kein Fenstersystem";
        englisch += ": Qt found no window system";
    }
    zeileAusgeben(deutsch, englisch);
    std::_Exit(1);
}

void ausgabe(QtMsgType art, const QMessageLogContext &herkunft, const QString &text)
{
    Oeffnung &o = *s_oeffnung;
    if (herkunft.category && qstrcmp(herkunft.category, PlattformKategorie) == 0) {
        bool gefunden = true;
        if (const std::optional<QByteArray> plattform = plattformVersuch(text, gefunden))
            versuchMerken(*plattform, gefunden);
        const bool gelesen = art == QtDebugMsg || art == QtInfoMsg || art == QtWarningMsg;
        if (gelesen && !o.pluginSichtbar[art])
            return; // shown only to be read here
    }
    if (art != QtFatalMsg) {
        o.vorherigeAusgabe(art, herkunft, text);
        return;
    }
    if (qtGibtAuf(text))
        gescheitert({});
    o.vorherigeAusgabe(art, herkunft, text);
    // The platform that gave up with this message (qtverhalten.h).
    QByteArray wegen = QGuiApplication::platformName().toUtf8();
    if (wegen.isEmpty() && !o.versuche.isEmpty())
        wegen = o.versuche.last().plattform;
    if (!wegen.isEmpty())
        versuchMerken(wegen, true);
    gescheitert(wegen);
}

void filter(QLoggingCategory *kategorie)
{
    Oeffnung &o = *s_oeffnung;
    if (o.vorherigerFilter)
        o.vorherigerFilter(kategorie);
    if (qstrcmp(kategorie->categoryName(), PlattformKategorie) == 0) {
        for (const QtMsgType art : { QtDebugMsg, QtInfoMsg, QtWarningMsg })
            o.pluginSichtbar[art] = kategorie->isEnabled(art);
        // With warnings made fatal, a warning is let through only where the user's rules show
        // it: one seen only to be read here would end the process all the same.
        kategorie->setEnabled(QtDebugMsg, true);
        kategorie->setEnabled(QtInfoMsg, true);
        if (!warnungenTodlich())
            kategorie->setEnabled(QtWarningMsg, true);
    }
}

// While the program runs: Qt's message that the Wayland connection broke ends the program
// there, once, with status 1. Qt 6.4's and 6.8's Wayland platform report it from each of its
// two reading threads before one of them ends the process, and 6.11's ends it with status 255;
// where the user has asked Qt to reconnect (QT_WAYLAND_RECONNECT), Qt goes on as it would.
QtMessageHandler s_qtAusgabe = nullptr;

void ausgabeNachDemStart(QtMsgType art, const QMessageLogContext &herkunft, const QString &text)
{
    if (art == QtWarningMsg && waylandVerbindungVerloren(text)
        && !qEnvironmentVariableIsSet("QT_WAYLAND_RECONNECT")) {
        // The second thread to report waits here until the first has ended the process.
        static std::mutex einmal;
        einmal.lock();
        s_qtAusgabe(art, herkunft, text);
        std::fflush(stderr);
        std::_Exit(1);
    }
    s_qtAusgabe(art, herkunft, text);
}

} // namespace

void anwendungVorbereiten()
{
#if defined(Q_OS_UNIX)
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int neu = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (neu >= 0 && neu != fd) {
                dup2(neu, fd);
                close(neu);
            }
        }
    // A write to a display's connection that has just broken (its X server gone) fails, rather
    // than ending the program by SIGPIPE before Qt has seen the break and said so.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

std::unique_ptr<QApplication> anwendungOeffnen(int &argc, char **argv)
{
    Oeffnung o;
    s_oeffnung = &o;
    for (int i = 0; i < argc; ++i)
        o.start.argumente.append(argv[i]);
    Fenstersystem::vormerken(o.start);
    // The filter in place is taken first, leaving Qt's default there meanwhile (6.11's order,
    // qtverhalten.h).
    o.vorherigerFilter = QLoggingCategory::installFilter(nullptr);
    QLoggingCategory::installFilter(filter);
    o.vorherigeAusgabe = qInstallMessageHandler(ausgabe);

    auto app = std::make_unique<QApplication>(argc, argv);

    qInstallMessageHandler(o.vorherigeAusgabe);
    QLoggingCategory::installFilter(o.vorherigerFilter);
    const QByteArray offen = QGuiApplication::platformName().toUtf8();
    const std::string plattform = offen.toStdString();
    const QScreen *monitor = QGuiApplication::primaryScreen();
    Befund fehler;
    if (!monitor) {
        fehler = { "„" + plattform + "“ hat keinen Bildschirm",
            "\"" + plattform + "\" has no screen" };
    } else if (monitor->depth() < MindestFarbtiefe) {
        const std::string farbtiefe = std::to_string(monitor->depth());
        const std::string mindestens = std::to_string(MindestFarbtiefe);
        const Befund anzeige = Fenstersystem::fuer(offen).anzeigeName(offen, o.start);
        fehler = { "die " + anzeige.deutsch + " hat " + farbtiefe
                + " Bit Farbtiefe, das Fenster braucht mindestens " + mindestens,
            "the " + anzeige.englisch + " has a colour depth of " + farbtiefe
                + " bits, the window needs at least " + mindestens };
    }
    if (!fehler.deutsch.empty()) {
        app.reset();
        zeileAusgeben(fehler.deutsch, fehler.englisch);
    } else {
        s_qtAusgabe = qInstallMessageHandler(ausgabeNachDemStart);
    }
    s_oeffnung = nullptr;
    return app;
}

} // namespace oszi
