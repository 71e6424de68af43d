#include "qtverhalten.h"

#include <QLibraryInfo>
#include <QPixmap>
#include <QString>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>

namespace oszi {

bool atspiSagtDenText()
{
    static const bool text = QLibraryInfo::version() >= QVersionNumber(6, 5);
    return text;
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
    const QWindow *w = fenster.windowHandle();
    return bool((w ? w->windowStates() : fenster.windowState()) & gross);
}

const QPixmap &fusionRahmen()
{
    static const QPixmap bild(
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
    return bild;
}

} // namespace oszi
