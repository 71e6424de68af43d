/*
 * Places the text of option buttons and the lines of group frames, and hands other drawing to the
 * base style. The gap from pixelMetric feeds subElementRect, and drawControl paints an option's
 * label in the rectangle that yields. Frames go from drawPrimitive to rahmenZeichnen, whose false
 * result sends them back to the base style.
 */
#include "knappebeschriftung.h"

#include "qtverhalten.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>
#include <qdrawutil.h>

namespace oszi {

int KnappeBeschriftung::pixelMetric(
    PixelMetric metrik, const QStyleOption *option, const QWidget *widget) const
{
    if (metrik == PM_CheckBoxLabelSpacing || metrik == PM_RadioButtonLabelSpacing)
        return 3;
    return QProxyStyle::pixelMetric(metrik, option, widget);
}

QRect KnappeBeschriftung::subElementRect(
    SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    QRect r = QProxyStyle::subElementRect(element, option, widget);
    if (element == SE_RadioButtonContents) {
        const QRect anzeiger = QProxyStyle::subElementRect(SE_RadioButtonIndicator, option, widget);
        // right() is the indicator's last pixel, hence the 1: an indicator over pixels 0 to 12
        // puts the text at 16. The width stays.
        r.moveLeft(anzeiger.right() + 1 + pixelMetric(PM_RadioButtonLabelSpacing, option, widget));
    }
    return r;
}

void KnappeBeschriftung::drawControl(ControlElement element, const QStyleOption *option,
    QPainter *maler, const QWidget *widget) const
{
    // The text where the rectangle above puts it: Fusion's drawing of an option asks its own
    // contents rectangle, not this one (qtverhalten.h).
    const auto *knopf = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (element == CE_RadioButtonLabel && knopf && widget) {
        // ganz spans the whole widget, since the indicator is measured from the full button; text
        // keeps caption and state and changes only its rectangle.
        QStyleOptionButton ganz = *knopf, text = *knopf;
        ganz.rect = widget->rect();
        text.rect = subElementRect(SE_RadioButtonContents, &ganz, widget);
        QProxyStyle::drawControl(element, &text, maler, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, maler, widget);
}

void KnappeBeschriftung::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
    QPainter *maler, const QWidget *widget) const
{
    if (element == PE_FrameGroupBox && widget && rahmenZeichnen(*maler, *widget))
        return;
    QProxyStyle::drawPrimitive(element, option, maler, widget);
}

bool KnappeBeschriftung::rahmenZeichnen(QPainter &maler, const QWidget &rahmen) const
{
    if (!fusion(*baseStyle()))
        return false;
    const QPixmap &bild = fusionRahmen();
    if (bild.isNull())
        return false;
    const int oben = FusionRahmenlinie, abstand = FusionRahmenAbstand;
    // The height shrinks by oben, so the bottom edge stays on the widget's. Corners of abstand
    // pixels keep their size while the edges between them stretch.
    qDrawBorderPixmap(&maler, QRect(0, oben, rahmen.width(), rahmen.height() - oben),
        QMargins(abstand, abstand, abstand, abstand), bild);
    return true;
}

} // namespace oszi
