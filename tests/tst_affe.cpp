// A seeded random-input test: mouse presses, releases, clicks, double-clicks and drags at
// random places over and between the controls, keys, mode switches and bursts of start and
// stop clicks, about half of them delivered inside a running sweep (injected from its pump, the
// way a user's input arrives there). After every action it checks what the design promises.
//
// OSZI_AFFE_SEED=n picks one seed (default: three fixed ones), OSZI_AFFE_AKTIONEN=n the
// actions per seed (default 20000).
#include "form1.h"
#include "form1_layout.h"
#include "gepostet.h"
#include "marke.h"
#include "pult.h"
#include "regler.h"
#include "testmain.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <random>

using namespace oszi;

namespace {

class Affe
{
public:
    Affe(Form1 &f, unsigned saat)
        : m_f(f)
        , m_zufall(saat)
    {
    }

    long aktionen = 0;
    long imLauf = 0;
    long schritte = 0;
    int tiefste = 0; // deepest nesting of sweeps seen
    QStringList verletzungen;

    // One random action: its events are posted and arrive with the next pump.
    void handeln()
    {
        ++aktionen;
        switch (zahl(0, 99) / 10) {
        case 0:
        case 1:
            mausKlick(zufallsPunkt());
            break;
        case 2:
            mausEinzeln(zufallsPunkt());
            break;
        case 3:
            ziehen();
            break;
        case 4:
            doppelklick(zufallsPunkt(m_f.element<QWidget>("cmdStartStop")));
            break;
        case 5:
        case 6:
            taste();
            break;
        case 7: {
            static const char *optionen[]
                = { "optManuell", "optSinus", "optRechteck", "optSaegezahn" };
            QWidget *o = m_f.element<QWidget>(optionen[zahl(0, 3)]);
            mausKlick(o->mapTo(&m_f, klickPunkt(o)));
            break;
        }
        case 8: { // a burst on the button
            QWidget *k = m_f.element<QWidget>("cmdStartStop");
            for (int i = zahl(1, 6); i > 0; --i)
                mausKlick(zufallsPunkt(k));
            break;
        }
        default:
            mausKlick(zufallsPunkt(
                m_f.element<QWidget>(zahl(0, 1) ? "chkKoordAnzeigen" : "cmdStartStop")));
            break;
        }
    }

    void pruefen(const char *wo)
    {
        const Strahl &s = m_f.strahl();
        auto fehler = [&](const QString &was) {
            if (verletzungen.size() < 20)
                verletzungen << QString("%1 nach %2 Aktionen (%3): %4")
                                    .arg(wo)
                                    .arg(aktionen)
                                    .arg(schritte)
                                    .arg(was);
        };
        if (!(s.StrahlX >= 0 && s.StrahlX <= 500))
            fehler(QString("StrahlX %1").arg(s.StrahlX));
        if (!(s.StrahlY >= 0 && s.StrahlY <= 500))
            fehler(QString("StrahlY %1").arg(s.StrahlY));
        if (!(s.Periode >= 0.1 - 1e-15))
            fehler(QString("Periode %1").arg(s.Periode));
        if (!(s.Zeit >= 0))
            fehler(QString("Zeit %1").arg(s.Zeit));
        // Time never falls, but for the rescale to a shorter period that keeps the phase. Several
        // period changes between two checks (a drag down and up again) leave the rounding of
        // their products: a few units in the last place.
        const double phase = s.Zeit / s.Periode;
        if (phase < m_phase * (1 - 1e-12) - 1e-12)
            fehler(QString("Phase fiel von %1 auf %2").arg(m_phase).arg(phase));
        if (s.Zeit < m_zeit * (1 - 1e-12) && !(s.Periode < m_periode))
            fehler(QString("Zeit fiel von %1 auf %2").arg(m_zeit).arg(s.Zeit));
        m_phase = phase;
        m_zeit = s.Zeit;
        m_periode = s.Periode;

        int gewaehlt = 0;
        for (const char *o : { "optManuell", "optSinus", "optRechteck", "optSaegezahn" })
            gewaehlt += m_f.element<QRadioButton>(o)->isChecked();
        if (gewaehlt != 1)
            fehler(QString("%1 Optionen gewaehlt").arg(gewaehlt));

        const bool angehakt = m_f.element<QCheckBox>("chkKoordAnzeigen")->isChecked();
        if (m_f.element<Marke>("Shape1")->isHidden() == angehakt
            || m_f.element<Marke>("Shape2")->isHidden() == angehakt)
            fehler("Marken sichtbar nicht genau bei Haken");

        const bool manuell = m_f.element<QRadioButton>("optManuell")->isChecked();
        auto *a = m_f.element<Regler>("sldAmplitude");
        const AmplitudenOrt &ort = manuell ? AmplitudeManuell : AmplitudeWelle;
        if (a->steuerelement()->geometry() != amplitudenRechteck(ort) || a->max() != ort.max
            || a->min() != 0)
            fehler("Amplitudenregler passt nicht zur Betriebsart");
        if (a->wert() < 0 || a->wert() > a->max())
            fehler(QString("Amplitude %1 ausserhalb 0 ... %2").arg(a->wert()).arg(a->max()));
        if (!manuell && !m_f.element<QWidget>("sldFrequenz")->isEnabled())
            fehler("Frequenzregler gesperrt bei einer Welle");
        if (m_f.element<QLabel>("lblAuslenkung")->isHidden() == manuell
            || m_f.element<QLabel>("lblAmplitude")->isHidden() != manuell)
            fehler("Beschriftung des Amplitudenreglers");

        const QString text = m_f.element<QPushButton>("cmdStartStop")->text();
        if (s.Angehalten ? (text != "Start" && text != "Start!") : text != "Stopp!")
            fehler(QString("Beschriftung '%1' bei Angehalten=%2").arg(text).arg(s.Angehalten));
        if (m_f.tiefe() > Form1::MaxTiefe)
            fehler(QString("Tiefe %1").arg(m_f.tiefe()));
        tiefste = std::max(tiefste, m_f.tiefe());
    }

private:
    int zahl(int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(m_zufall); }

    QPoint zufallsPunkt(QWidget *w = nullptr)
    {
        if (!w && zahl(0, 2) == 0) // anywhere in the window, between the controls too
            return QPoint(zahl(0, m_f.width() - 1), zahl(0, m_f.height() - 1));
        if (!w) {
            const auto &folge = m_f.tabFolge();
            w = folge[zahl(0, int(folge.size()) - 1)];
        }
        return w->mapTo(&m_f, QPoint(zahl(0, w->width() - 1), zahl(0, w->height() - 1)));
    }

    // Routes as the application does: to the widget under the point, or after a press to
    // the widget that took it until the button is released.
    void maus(QEvent::Type art, QPoint fensterPunkt, Qt::MouseButtons gedrueckt)
    {
        QWidget *ziel = m_greifer;
        if (!ziel) {
            ziel = m_f.childAt(fensterPunkt);
            if (!ziel)
                ziel = &m_f;
        }
        if (art == QEvent::MouseButtonPress || art == QEvent::MouseButtonDblClick)
            m_greifer = ziel;
        const QPointF lokal = ziel->mapFrom(&m_f, fensterPunkt);
        QCoreApplication::postEvent(ziel,
            new QMouseEvent(art, lokal, m_f.mapToGlobal(QPointF(fensterPunkt)), Qt::LeftButton,
                gedrueckt, Qt::NoModifier));
        if (art == QEvent::MouseButtonRelease)
            m_greifer = nullptr;
    }
    void mausKlick(QPoint p)
    {
        maus(QEvent::MouseButtonPress, p, Qt::LeftButton);
        maus(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    void mausEinzeln(QPoint p)
    {
        if (m_greifer)
            maus(QEvent::MouseButtonRelease, p, Qt::NoButton);
        else
            maus(QEvent::MouseButtonPress, p, Qt::LeftButton);
    }
    void doppelklick(QPoint p)
    {
        mausKlick(p);
        maus(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
        maus(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    void ziehen()
    {
        static const char *regler[] = { "sldAmplitude", "sldFrequenz", "sldZeitablenkung" };
        auto *r = m_f.element<Regler>(regler[zahl(0, 2)]);
        const bool senkrecht = r->ausrichtung() == Qt::Vertical;
        const int quer
            = senkrecht ? r->steuerelement()->width() / 2 : r->steuerelement()->height() / 2;
        auto punkt = [&](int entlang) {
            return r->steuerelement()->mapTo(
                &m_f, senkrecht ? QPoint(quer, entlang) : QPoint(entlang, quer));
        };
        if (m_greifer)
            maus(QEvent::MouseButtonRelease, punkt(0), Qt::NoButton);
        const int laenge = senkrecht ? r->steuerelement()->height() : r->steuerelement()->width();
        int stelle = zahl(0, 1) ? r->daumenMitte() : zahl(-20, laenge + 20);
        maus(QEvent::MouseButtonPress, punkt(stelle), Qt::LeftButton);
        for (int i = zahl(1, 8); i > 0; --i) {
            stelle += zahl(-60, 60);
            maus(QEvent::MouseMove, punkt(stelle), Qt::LeftButton);
        }
        maus(QEvent::MouseButtonRelease, punkt(stelle), Qt::NoButton);
    }
    void taste()
    {
        static const Qt::Key tasten[] = { Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Up, Qt::Key_Down,
            Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home,
            Qt::Key_End, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter };
        const Qt::Key t = tasten[zahl(0, int(std::size(tasten)) - 1)];
        QWidget *ziel = QApplication::focusWidget() ? QApplication::focusWidget() : &m_f;
        const Qt::KeyboardModifiers mod = t == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        QCoreApplication::postEvent(ziel, new QKeyEvent(QEvent::KeyPress, t, mod));
        QCoreApplication::postEvent(ziel, new QKeyEvent(QEvent::KeyRelease, t, mod));
    }

    Form1 &m_f;
    std::mt19937 m_zufall;
    QWidget *m_greifer = nullptr;
    double m_phase = 0, m_zeit = 0, m_periode = 10;
};

} // namespace

class TstAffe : public QObject
{
    Q_OBJECT

private slots:
    void zufallsEingaben_data()
    {
        QTest::addColumn<unsigned>("saat");
        const QByteArray eine = qgetenv("OSZI_AFFE_SEED");
        if (!eine.isEmpty()) {
            QTest::newRow(eine.constData()) << eine.toUInt();
            return;
        }
        for (unsigned s : { 1u, 4711u, 20261222u })
            QTest::addRow("%u", s) << s;
    }
    void zufallsEingaben()
    {
        QFETCH(unsigned, saat);
        const long ziel = qEnvironmentVariableIsSet("OSZI_AFFE_AKTIONEN")
            ? qEnvironmentVariableIntValue("OSZI_AFFE_AKTIONEN")
            : 20000;
        Pult p;
        Form1 &f = p.f;
        Affe affe(f, saat);
        std::mt19937 schrittwahl(saat ^ 0x5eed); // which steps get an action

        // Inside a sweep: between two steps, now and then an action; once the budget is
        // spent, stop clicks until every sweep has ended.
        auto *knopf = f.element<QPushButton>("cmdStartStop");
        // A bound, should the stop clicks no longer stop: a few steps per action is the rule.
        p.treiben(
            [&](int) {
                ++affe.schritte;
                affe.pruefen("im Lauf");
                if (affe.aktionen < ziel) {
                    if (schrittwahl() % 6 == 0) {
                        affe.handeln();
                        ++affe.imLauf;
                    }
                } else if (!f.strahl().Angehalten) {
                    klickPosten(knopf);
                }
            },
            int(20 * ziel + 10000));
        while (affe.aktionen < ziel) {
            affe.handeln();
            QCoreApplication::processEvents(); // may run a whole sweep, driven from its pump
            affe.pruefen("angehalten");
        }
        // A start click still queued starts one more sweep, which the driver stops again.
        for (int i = 0; i < 100 && !f.strahl().Angehalten; ++i)
            QCoreApplication::processEvents();
        QVERIFY(f.strahl().Angehalten);
        QCOMPARE(f.tiefe(), 0);
        f.setzeTreiber({});
        affe.pruefen("am Ende");
        qInfo("seed %u: %ld actions, %ld of them inside a sweep, %ld sweep steps, deepest nesting "
              "%d, "
              "%lld violations",
            saat, affe.aktionen, affe.imLauf, affe.schritte, affe.tiefste,
            qlonglong(affe.verletzungen.size()));
        QVERIFY2(affe.verletzungen.isEmpty(), qPrintable(affe.verletzungen.join('\n')));
        QVERIFY2(!p.grenzeErreicht(), "the sweep does not stop");
        // About half of the input arrives inside sweeps (the seeds give 50 to 53 %); the check
        // asks for more than two fifths.
        QVERIFY2(affe.imLauf * 5 > affe.aktionen * 2, "the input mostly missed the sweeps");
    }
};

OSZI_TEST_MAIN(TstAffe)
#include "tst_affe.moc"
