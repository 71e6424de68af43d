#pragma once

#include <QProxyStyle>

namespace oszi {

// The panel's option buttons and check box sit in boxes drawn for a narrow interface: the
// gap between indicator and text is kept small so that their texts fit their boxes. And the
// panel's lines stand where the layout puts them whatever Qt's version: an option's text
// begins the gap's width after its indicator (Qt 6.11's Fusion starts it a pixel earlier),
// and in Fusion a frame's line runs below its title as on Qt 6.4 (fusionRahmen,
// qtverhalten.h).
class KnappeBeschriftung final : public QProxyStyle
{
public:
    int pixelMetric(
        PixelMetric metrik, const QStyleOption *option, const QWidget *widget) const override;
    QRect subElementRect(
        SubElement element, const QStyleOption *option, const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *maler,
        const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *maler,
        const QWidget *widget) const override;

private:
    // A frame's line as Fusion draws it, below the title's band, on every Qt version.
    bool rahmenZeichnen(QPainter &maler, const QWidget &rahmen) const;
};

} // namespace oszi
