#include "symbol.h"

#include "prozessor.h"
#include "runden.h"
#include "sinus.h"

#include <QIconEngine>
#include <QPainter>

#include <numbers>

namespace oszi {

namespace {

// The 16 colours of the classic VGA palette.
const QList<QRgb> &Farben16()
{
    static const QList<QRgb> farben { qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0),
        qRgb(128, 128, 0), qRgb(0, 0, 128), qRgb(128, 0, 128), qRgb(0, 128, 128),
        qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0),
        qRgb(255, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 255, 255),
        qRgb(255, 255, 255) };
    return farben;
}

struct Farbsatz
{
    QRgb gehaeuse, umriss, schirm, gitter, spur, drehknopf;
};

QImage zeichnen(int groesse, const Farbsatz &f, const QList<QRgb> &tabelle)
{
    QImage bild(groesse, groesse, QImage::Format_RGB32);
    bild.fill(f.gehaeuse);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double s = groesse / 32.0;
    // Bezel and screen.
    p.setPen(QColor(f.umriss));
    p.drawRect(0, 0, groesse - 1, groesse - 1);
    const QRect schirm(int(3 * s), int(3 * s), int(20 * s), int(20 * s));
    p.fillRect(schirm, QColor(f.schirm));
    p.setPen(QColor(f.gitter));
    const int mx = schirm.center().x(), my = schirm.center().y();
    p.drawLine(schirm.left(), my, schirm.right(), my);
    p.drawLine(mx, schirm.top(), mx, schirm.bottom());
    // One period of the trace.
    p.setPen(QColor(f.spur));
    QPoint vorher;
    for (int x = schirm.left(); x <= schirm.right(); ++x) {
        const double phase = double(x - schirm.left()) / schirm.width() * 2 * std::numbers::pi;
        const QPoint punkt(x, my - runden(sinus(phase) * schirm.height() * 0.35));
        if (x > schirm.left())
            p.drawLine(vorher, punkt);
        vorher = punkt;
    }
    // Controls on the right: a knob and a button.
    p.setPen(QColor(f.umriss));
    p.setBrush(QColor(f.drehknopf));
    p.drawEllipse(QRect(int(25 * s), int(5 * s), int(5 * s), int(5 * s)));
    p.drawRect(QRect(int(25 * s), int(15 * s), int(5 * s), int(3 * s)));
    p.drawRect(QRect(int(3 * s), int(26 * s), int(20 * s), int(3 * s)));
    p.end();
    return bild.convertToFormat(
        QImage::Format_Indexed8, tabelle, Qt::ThresholdDither | Qt::AvoidDither);
}

// The icon's images handed out as drawn, not through Qt's own pixmap engine, whose cache keeps a
// timer pending for a minute or more that every pump of a running sweep pays for (qtverhalten.h).
class FesteBilder final : public QIconEngine
{
public:
    explicit FesteBilder(std::vector<QPixmap> bilder)
        : m_bilder(std::move(bilder))
    {
    }

    // Of the images of the size asked for the last one, as with Qt's engine; otherwise the
    // smallest larger one, or else the largest, scaled.
    QPixmap pixmap(const QSize &groesse, QIcon::Mode, QIcon::State) override
    {
        const QPixmap *genau = nullptr, *groesser = nullptr, *groesstes = nullptr;
        for (const QPixmap &b : m_bilder) {
            if (b.size() == groesse)
                genau = &b;
            if (b.width() >= groesse.width() && (!groesser || b.width() < groesser->width()))
                groesser = &b;
            if (!groesstes || b.width() > groesstes->width())
                groesstes = &b;
        }
        if (genau)
            return *genau;
        const QPixmap *quelle = groesser ? groesser : groesstes;
        return quelle ? quelle->scaled(groesse, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                      : QPixmap();
    }
    void paint(QPainter *p, const QRect &r, QIcon::Mode modus, QIcon::State zustand) override
    {
        p->drawPixmap(r, pixmap(r.size(), modus, zustand));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> groessen; // each size once, as with Qt's engine
        for (const QPixmap &b : m_bilder)
            if (!groessen.contains(b.size()))
                groessen << b.size();
        return groessen;
    }
    QIconEngine *clone() const override { return new FesteBilder(m_bilder); }
    QString key() const override { return QStringLiteral("oszi-festebilder"); }

private:
    std::vector<QPixmap> m_bilder;
};

} // namespace

std::vector<QImage> Form1SymbolBilder()
{
    const QList<QRgb> zwei { qRgb(0, 0, 0), qRgb(255, 255, 255) };
    const Farbsatz schwarzWeiss { zwei[1], zwei[0], zwei[0], zwei[1], zwei[1], zwei[1] };
    const QList<QRgb> &c = Farben16();
    const Farbsatz bunt { c[7], c[0], c[0], c[8], c[10], c[9] };
    return { zeichnen(32, schwarzWeiss, zwei), zeichnen(32, bunt, c), zeichnen(16, bunt, c) };
}

QIcon Form1Symbol()
{
    // The 16-colour images come last so that they are the ones a window system picks.
    std::vector<QPixmap> bilder;
    for (const QImage &b : Form1SymbolBilder())
        bilder.push_back(QPixmap::fromImage(b));
    return QIcon(new FesteBilder(std::move(bilder)));
}

} // namespace oszi
