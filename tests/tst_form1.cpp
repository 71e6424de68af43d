// The front panel as built: every control against the layout, the screen's pixels, the
// tab order with real keys, the icon and the names a screen reader hears.
#include "bild.h"
#include "form1.h"
#include "marke.h"
#include "pult.h"
#include "regler.h"
#include "symbol.h"
#include "testmain.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <set>

using namespace oszi;

namespace {

QString text(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    return {};
}

// The width that the style gives a control's text.
int textBreite(QWidget *w)
{
    const bool kaestchen = qobject_cast<QCheckBox *>(w);
    if (kaestchen || qobject_cast<QRadioButton *>(w)) {
        auto *k = static_cast<QAbstractButton *>(w);
        QStyleOptionButton o;
        o.initFrom(k);
        o.text = k->text();
        const auto inhalt
            = kaestchen ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        return k->style()->subElementRect(inhalt, &o, k).width();
    }
    if (auto *g = qobject_cast<QGroupBox *>(w)) {
        QStyleOptionGroupBox o;
        o.initFrom(g);
        o.text = g->title();
        o.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect titel
            = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
        return std::min(titel.right(), g->width() - 1) - std::max(titel.left(), 0) + 1;
    }
    if (auto *b = qobject_cast<QPushButton *>(w))
        return b->width() - 8;
    return w->contentsRect().width();
}

} // namespace

class TstForm1 : public PultTest
{
    Q_OBJECT

private slots:
    void fenster()
    {
        QCOMPARE(f->windowTitle(), QStringLiteral("Oszilloskop"));
        QCOMPARE(f->size(), QSize(700, 639));
        QCOMPARE(f->minimumSize(), QSize(700, 639));
        QCOMPARE(f->maximumSize(), QSize(700, 639));
        QVERIFY(!(f->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(f->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(f->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(f->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 21);
    }

    void steuerelemente_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("ort");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sichtbar");
        QTest::addColumn<int>("ausrichtung"); // labels: Qt::Alignment's horizontal part; else 0
        auto fall = [](const char *n, QRect r, const char *t, bool s = true, int a = 0) {
            QTest::newRow(n) << QString(n) << r << QString::fromUtf8(t) << s << a;
        };
        fall("chkKoordAnzeigen", { 32, 600, 137, 25 }, "Koordinaten anzeigen");
        fall("sldZeitablenkung", { 24, 536, 489, 41 }, "");
        fall("optSaegezahn", { 584, 120, 81, 19 }, "Sägezahn");
        fall("optRechteck", { 584, 88, 81, 27 }, "Rechteck");
        fall("optManuell", { 584, 40, 81, 21 }, "manuell");
        fall("optSinus", { 584, 64, 80, 23 }, "Sinus");
        fall("sldFrequenz", { 608, 168, 42, 359 }, "");
        fall("sldAmplitude", { 535, 4, 32, 526 }, "");
        fall("cmdStartStop", { 536, 568, 147, 37 }, "Start");
        fall("Picture1", { 17, 15, 504, 504 }, "");
        fall("Frame1", { 576, 16, 105, 129 }, "Vertikalablenkung");
        fall("Label6", { 488, 576, 25, 17 }, "Max", true, Qt::AlignLeft);
        fall("Label1", { 24, 576, 25, 17 }, "Aus", true, Qt::AlignLeft);
        fall("lblAuslenkung", { 520, 536, 65, 17 }, "Auslenkung", true, Qt::AlignHCenter);
        fall("Label5", { 224, 584, 89, 17 }, "Zeitablenkung", true, Qt::AlignHCenter);
        fall("Label4", { 656, 176, 25, 17 }, "Max", true, Qt::AlignLeft);
        fall("Label3", { 656, 504, 33, 17 }, "Min", true, Qt::AlignLeft);
        fall("Label2", { 601, 536, 57, 17 }, "Frequenz", true, Qt::AlignHCenter);
        fall("lblAmplitude", { 523, 536, 57, 17 }, "Amplitude", false, Qt::AlignHCenter);
        fall("Shape2", { 12, 520, 13, 11 }, "");
        fall("Shape1", { 520, 262, 13, 11 }, "");
    }
    void steuerelemente()
    {
        QFETCH(QString, name);
        QFETCH(QRect, ort);
        QFETCH(QString, text);
        QFETCH(bool, sichtbar);
        QFETCH(int, ausrichtung);
        QWidget *w = f->element<QWidget>(name.toLatin1().constData());
        QVERIFY(w);
        QCOMPARE(w->geometry(), ort);
        QCOMPARE(::text(w), text);
        QCOMPARE(w->isVisible(), sichtbar);
        QVERIFY(w->isEnabled());
        QVERIFY(w->font().family() == QApplication::font().family());
        if (auto *l = qobject_cast<QLabel *>(w))
            QCOMPARE(int(l->alignment() & Qt::AlignHorizontal_Mask), ausrichtung);
        // Every text is readable: it fits its box at the interface font.
        if (!text.isEmpty()) {
            const int noetig = w->fontMetrics().horizontalAdvance(text);
            const int breite = textBreite(w);
            QVERIFY2(noetig <= breite, qPrintable(QString("%1 > %2").arg(noetig).arg(breite)));
        }
    }

    void anfangszustand()
    {
        QVERIFY(f->element<QRadioButton>("optManuell")->isChecked());
        for (const char *o : { "optSinus", "optRechteck", "optSaegezahn" })
            QVERIFY(!f->element<QRadioButton>(o)->isChecked());
        QVERIFY(f->element<QCheckBox>("chkKoordAnzeigen")->isChecked());
        QCOMPARE(f->element<Marke>("Shape1")->pos(), QPoint(520, 262));
        QCOMPARE(f->element<Marke>("Shape2")->pos(), QPoint(12, 520));
        const Strahl &s = f->strahl();
        QVERIFY(s.Angehalten);
        QCOMPARE(s.StrahlX, 0.0);
        QCOMPARE(s.StrahlY, 250.0f);
        QCOMPARE(s.Zeit, 0.0);
        QCOMPARE(s.Periode, 10.0);
        // The frame lies behind the options.
        auto *rahmen = f->element<QWidget>("Frame1");
        QVERIFY(rahmen->findChildren<QWidget *>().isEmpty());
        const QObjectList unterknoten = f->children();
        QVERIFY(
            unterknoten.indexOf(rahmen) < unterknoten.indexOf(f->element<QWidget>("optManuell")));
        QCOMPARE(f->childAt(590, 50), f->element<QWidget>("optManuell"));
    }

    void regler_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ausrichtung");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("wert");
        QTest::addColumn<int>("pfeil");
        QTest::addColumn<int>("seite");
        QTest::addColumn<int>("striche");
        QTest::addColumn<int>("abstand");
        QTest::newRow("Zeitablenkung") << "sldZeitablenkung" << int(Qt::Horizontal) << 0 << 1000
                                       << 10 << 1 << 100 << int(QSlider::TicksBothSides) << 100;
        QTest::newRow("Frequenz") << "sldFrequenz" << int(Qt::Vertical) << 1 << 100 << 100 << 1
                                  << 10 << int(QSlider::TicksBothSides) << 10;
        QTest::newRow("Amplitude") << "sldAmplitude" << int(Qt::Vertical) << 0 << 500 << 250 << 1
                                   << 50 << int(QSlider::TicksLeft) << 50;
    }
    void regler()
    {
        QFETCH(QString, name);
        QFETCH(int, ausrichtung);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, wert);
        QFETCH(int, pfeil);
        QFETCH(int, seite);
        QFETCH(int, striche);
        QFETCH(int, abstand);
        auto *r = f->element<Regler>(name.toLatin1().constData());
        QCOMPARE(int(r->ausrichtung()), ausrichtung);
        QCOMPARE(r->min(), min);
        QCOMPARE(r->max(), max);
        QCOMPARE(r->wert(), wert);
        QCOMPARE(r->pfeilSchritt(), pfeil);
        QCOMPARE(r->seitenSchritt(), seite);
        QCOMPARE(int(r->striche()), striche);
        QCOMPARE(r->strichAbstand(), abstand);
    }

    void reglerDaumen()
    {
        // The amplitude slider's thumb beside the screen row of its value (250: the centre
        // row, window 267); the frequency slider's at the bottom end of its track (window row
        // 168 + 359 - 10, the track's margin), next to "Min" (its label's middle row 512).
        auto *a = f->element<Regler>("sldAmplitude");
        QCOMPARE(a->steuerelement()->y() + a->daumenMitte(), 267);
        auto *fr = f->element<Regler>("sldFrequenz");
        const int mitte = fr->steuerelement()->y() + fr->daumenMitte();
        QCOMPARE(mitte, 517);
        QCOMPARE(f->element<QWidget>("Label3")->geometry().center().y(), 512);
    }

    // The amplitude slider beside the whole screen in manual mode, 0 ... 500, and beside its
    // lower half in a wave's, 0 ... 250; back again with manual mode.
    void amplitudeJeNachArt()
    {
        auto *a = f->element<Regler>("sldAmplitude");
        QCOMPARE(a->steuerelement()->geometry(), QRect(535, 4, 32, 526));
        QCOMPARE(a->max(), 500);
        p->waehlen("optSinus");
        QCOMPARE(a->steuerelement()->geometry(), QRect(535, 255, 32, 274));
        QCOMPARE(a->max(), 250);
        p->waehlen("optManuell");
        QCOMPARE(a->steuerelement()->geometry(), QRect(535, 4, 32, 526));
        QCOMPARE(a->max(), 500);
    }

    void bildschirmPixel()
    {
        const QImage b = f->grab().toImage();
        QCOMPARE(b.size(), QSize(700, 639));
        // The drawing area, black, at window x 19 ... 518 and y 17 ... 516, inside a border.
        for (QPoint p : { QPoint(19, 17), QPoint(518, 17), QPoint(19, 516), QPoint(518, 516),
                 QPoint(100, 100), QPoint(268, 266), QPoint(270, 268) })
            QCOMPARE(farbe(b, p.x(), p.y()), Schwarz);
        for (QPoint p : { QPoint(18, 100), QPoint(17, 100), QPoint(519, 100), QPoint(100, 16),
                 QPoint(100, 517), QPoint(100, 518) })
            QVERIFY2(
                farbe(b, p.x(), p.y()) != 0, qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
        // The crosshair crosses at window point (269, 267) and spans the drawing area.
        for (QPoint p : { QPoint(269, 267), QPoint(269, 17), QPoint(269, 516), QPoint(19, 267),
                 QPoint(518, 267) })
            QCOMPARE(farbe(b, p.x(), p.y()), Grau);
        // The markers' circles, centred in their boxes at (520, 262) and (12, 520).
        QCOMPARE(farbe(b, 526, 267), Schwarz);
        QCOMPARE(farbe(b, 18, 525), Schwarz);
        const QRgb hinten = farbe(f->palette().color(QPalette::Window));
        QCOMPARE(farbe(b, 521, 262), hinten); // round: the box's corners stay empty
        QCOMPARE(farbe(b, 13, 520), hinten);
    }

    // Every line of the panel at the window pixel the layout puts it, whatever Qt's version
    // and style do with their own margins: the screen's sunken border, the sliders' grooves,
    // the frame's line all round the options. Each line's pixel and the window background just
    // outside it, in the colours of the Fusion style the tests run with.
    void linienWieImLayout_data()
    {
        QTest::addColumn<QPoint>("auf");
        QTest::addColumn<uint>("farbe");
        QTest::addColumn<QPoint>("daneben");
        auto fall = [](const char *name, QPoint auf, QRgb farbe, QPoint daneben) {
            QTest::newRow(name) << auf << uint(farbe) << daneben;
        };
        fall("Bildschirm links", { 17, 100 }, 0x9f9f9f, { 16, 100 });
        fall("Bildschirm oben", { 100, 15 }, 0x9f9f9f, { 100, 14 });
        fall("Bildschirm rechts", { 520, 100 }, 0xffffff, { 521, 100 });
        fall("Bildschirm unten", { 100, 518 }, 0xffffff, { 100, 519 });
        fall("Rille der Zeitablenkung", { 200, 554 }, 0x9f9f9f, { 200, 553 });
        fall("Rille der Frequenz", { 627, 300 }, 0x9f9f9f, { 626, 300 });
        fall("Rille der Auslenkung", { 551, 300 }, 0x9f9f9f, { 550, 300 });
        fall("Rahmen oben", { 600, 34 }, 0xd7d7d7, { 600, 33 });
        fall("Rahmen links", { 577, 90 }, 0xd7d7d7, { 576, 90 });
        fall("Rahmen rechts", { 680, 90 }, 0xd7d7d7, { 681, 90 });
        fall("Rahmen unten", { 600, 144 }, 0xd7d7d7, { 600, 145 });
    }
    void linienWieImLayout()
    {
        QFETCH(QPoint, auf);
        QFETCH(uint, farbe);
        QFETCH(QPoint, daneben);
        const QImage b = f->grab().toImage();
        QCOMPARE(::farbe(b, auf.x(), auf.y()), QRgb(farbe));
        QCOMPARE(::farbe(b, daneben.x(), daneben.y()), 0xefefefu); // the window's background
    }

    // Fusion draws an option's label through the proxy's drawControl, but in the contents
    // rectangle of its own subElementRect, not the proxy's (qtverhalten.h): a proxy whose
    // rectangle stands 7 pixels further right is handed Fusion's. So the panel's style draws
    // the label again where its own rectangle puts it.
    void optionstextImEigenenRechteck()
    {
        struct Aufzeichner final : QProxyStyle
        {
            Aufzeichner()
                : QProxyStyle(QStyleFactory::create(QStringLiteral("fusion")))
            {
            }
            QRect subElementRect(SubElement element, const QStyleOption *option,
                const QWidget *widget) const override
            {
                const QRect r = QProxyStyle::subElementRect(element, option, widget);
                return element == SE_RadioButtonContents ? r.translated(7, 0) : r;
            }
            void drawControl(ControlElement element, const QStyleOption *option, QPainter *maler,
                const QWidget *widget) const override
            {
                if (element == CE_RadioButtonLabel)
                    beschriftungen.append(option->rect);
                QProxyStyle::drawControl(element, option, maler, widget);
            }
            mutable QList<QRect> beschriftungen;
        } stil;
        QRadioButton knopf(QStringLiteral("Sinus"));
        knopf.setStyle(&stil);
        knopf.resize(80, 17);
        QStyleOptionButton o;
        o.initFrom(&knopf);
        o.text = knopf.text();
        const QRect eigenes = stil.subElementRect(QStyle::SE_RadioButtonContents, &o, &knopf);
        knopf.grab();
        QCOMPARE(stil.beschriftungen, QList<QRect> { eigenes.translated(-7, 0) });
    }

    void tabFolgeMitEchtenTasten()
    {
        auto folge = [](int n) {
            QStringList namen;
            for (int i = 0; i < n; ++i) {
                QWidget *w = QApplication::focusWidget();
                namen << (w ? w->objectName() : QString("-"));
                QTest::keyClick(w, Qt::Key_Tab);
            }
            return namen;
        };
        QCOMPARE(QApplication::focusWidget(), f->element<QWidget>("Picture1"));
        QCOMPARE(folge(8),
            (QStringList { "Picture1", "cmdStartStop", "sldAmplitude", "sldFrequenz", "optManuell",
                "sldZeitablenkung", "chkKoordAnzeigen", "Picture1" }));
        // With a wave selected the group's stop is that option; back in manual mode the
        // frequency slider is disabled and skipped.
        p->waehlen("optSinus");
        f->element<QWidget>("Picture1")->setFocus();
        QCOMPARE(folge(6),
            (QStringList { "Picture1", "cmdStartStop", "sldAmplitude", "sldFrequenz", "optSinus",
                "sldZeitablenkung" }));
        p->waehlen("optManuell");
        f->element<QWidget>("Picture1")->setFocus();
        QCOMPARE(folge(5),
            (QStringList {
                "Picture1", "cmdStartStop", "sldAmplitude", "optManuell", "sldZeitablenkung" }));
        // Shift+Tab goes back the same way.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("sldZeitablenkung"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("optManuell"));
    }

    void zugaenglicheNamen()
    {
        auto name = [this](const char *n) { return f->element<QWidget>(n)->accessibleName(); };
        QCOMPARE(name("sldZeitablenkung"), QStringLiteral("Zeitablenkung"));
        QCOMPARE(name("sldFrequenz"), QStringLiteral("Frequenz"));
        QCOMPARE(name("sldAmplitude"), QStringLiteral("Auslenkung"));
        QCOMPARE(name("Picture1"), QStringLiteral("Bildschirm"));
        QCOMPARE(name("Shape2"), QStringLiteral("x-Koordinate"));
        QCOMPARE(name("Shape1"), QStringLiteral("y-Koordinate"));
        p->waehlen("optSinus");
        QCOMPARE(name("sldAmplitude"), QStringLiteral("Amplitude"));
    }

    void symbol()
    {
        const std::vector<QImage> bilder = Form1SymbolBilder();
        QCOMPARE(bilder.size(), size_t(3));
        const QSize groessen[] = { { 32, 32 }, { 32, 32 }, { 16, 16 } };
        const int farben[] = { 2, 16, 16 };
        for (size_t i = 0; i < 3; ++i) {
            QCOMPARE(bilder[i].size(), groessen[i]);
            QCOMPARE(bilder[i].colorCount(), farben[i]);
            std::set<int> benutzt;
            for (int y = 0; y < bilder[i].height(); ++y)
                for (int x = 0; x < bilder[i].width(); ++x)
                    benutzt.insert(bilder[i].pixelIndex(x, y));
            QVERIFY(benutzt.size() >= 2); // a picture, not a blank
        }
        // The window icon hands the window system each size once, the 16-colour images.
        const QIcon symbol = f->windowIcon();
        QCOMPARE(symbol.availableSizes(), (QList<QSize> { { 32, 32 }, { 16, 16 } }));
        auto rgb = [](const QImage &b) { return b.convertToFormat(QImage::Format_RGB32); };
        QCOMPARE(rgb(symbol.pixmap(QSize(32, 32)).toImage()), rgb(bilder[1]));
        QCOMPARE(rgb(symbol.pixmap(QSize(16, 16)).toImage()), rgb(bilder[2]));
        QCOMPARE(symbol.pixmap(QSize(24, 24)).size(), QSize(24, 24)); // scaled from 32
        // The icon theme's copies that a cross build without an emulator installs, as drawn
        // (dist/CMakeLists.txt says how to write them anew).
        QCOMPARE(rgb(QImage(QStringLiteral(OSZI_SYMBOLE "/32x32.png"))), rgb(bilder[1]));
        QCOMPARE(rgb(QImage(QStringLiteral(OSZI_SYMBOLE "/16x16.png"))), rgb(bilder[2]));
    }
};

OSZI_TEST_MAIN(TstForm1)
#include "tst_form1.moc"
