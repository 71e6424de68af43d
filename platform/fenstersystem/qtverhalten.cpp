/*
 * Answers questions about the running Qt by three means: comparing its library version, parsing
 * the wording of its messages, and reading a window, style or resource. The version answers and
 * the frame image are computed at the first call and kept in function-local statics. Only
 * waylandGroesseNachreichen changes anything, namely the window passed to it.
 */
#include "qtverhalten.h"

#include <QByteArray>
#include <QLibraryInfo>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStyle>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>

namespace oszi {

bool atspiSagtDenText()
{
    // The version is that of the Qt library loaded at run time, not of the headers; 6.5.0 already
    // counts as at least 6.5.
    static const bool text = QLibraryInfo::version() >= QVersionNumber(6, 5);
    return text;
}

QString atspiVerbindung()
{
    return QStringLiteral("a11y");
}

QString atspiPfad(unsigned id)
{
    return QStringLiteral("/org/a11y/atspi/accessible/%1").arg(id);
}

QString atspiAnwendungspfad()
{
    return QStringLiteral("/org/a11y/atspi/accessible/root");
}

const char PlattformKategorie[] = "qt.qpa.plugin";

std::optional<QByteArray> plattformVersuch(const QString &text, bool &gefunden)
{
    static const QString vor = QStringLiteral("platform plugin \"");
    // Set before any return, so the caller may read it even when no name comes back.
    gefunden = !text.startsWith(QLatin1String("Could not find"));
    const qsizetype anfang = text.indexOf(vor);
    if (anfang < 0)
        return std::nullopt;
    const qsizetype von = anfang + vor.size();
    QString name;
    if (text.startsWith(QLatin1String("Attempting"))) {
        qsizetype i = von;
        // A backslash is dropped and the character after it taken as it is, so a\"b yields a"b and
        // only an unescaped quote ends the name.
        for (; i < text.size() && text[i] != QLatin1Char('"'); ++i) {
            if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
                ++i;
            name += text[i];
        }
        if (i == text.size())
            return std::nullopt;
    } else {
        // The last match is taken because the name is unescaped here and may hold quotes itself.
        const qsizetype bis = text.lastIndexOf(QLatin1String("\" in \""));
        // Also catches -1 for no match; an empty name gives bis == von and passes.
        if (bis < von)
            return std::nullopt;
        name = text.mid(von, bis - von);
    }
    return name.toUtf8();
}

bool qtGibtAuf(const QString &text)
{
    return text.startsWith(QLatin1String(
        "This application failed to start because no Qt platform plugin could be initialized"));
}

bool waylandVerbindungVerloren(const QString &text)
{
    return text == QLatin1String("The Wayland connection broke. Did the Wayland compositor die?");
}

bool maximiertOderVollbild(const QWidget &fenster)
{
    constexpr Qt::WindowStates gross = Qt::WindowMaximized | Qt::WindowFullScreen;
    // Null until the widget has a native window; its own state answers then.
    const QWindow *w = fenster.windowHandle();
    return bool((w ? w->windowStates() : fenster.windowState()) & gross);
}

bool waylandGroesseNurBelichtet()
{
    static const bool nur = QLibraryInfo::version() < QVersionNumber(6, 8);
    return nur;
}

bool waylandRueckrufDoppeltZerstoert()
{
    static const bool doppelt = QLibraryInfo::version() < QVersionNumber(6, 8);
    return doppelt;
}

void waylandGroesseNachreichen(QWindow &fenster)
{
    const QRect rechteck = fenster.geometry();
    fenster.setGeometry(rechteck.translated(1, 0));
    // Where Qt was told to let a window have a place of its own
    // (QT_WAYLAND_DISABLE_FIXED_POSITIONS), back to it.
    fenster.setGeometry(rechteck);
}

bool fusion(const QStyle &stil)
{
    return stil.name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

const QPixmap &fusionRahmen()
{
    // The first call needs an existing QGuiApplication, as every QPixmap does.
    static const QPixmap bild(
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
    return bild;
}

} // namespace oszi
