#include "qtverhalten.h"

#include <QLibraryInfo>
#include <QPixmap>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>

namespace oszi {

bool atspiSagtDenText()
{
    static const bool text = QLibraryInfo::version() >= QVersionNumber(6, 5);
    return text;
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
