// The form run time: building a window from a layout, Load once before the window is shown,
// the option group and the tab order, the controls' clicks, and the re-entrant event pump on
// Qt's own dispatcher.
#include "gepostet.h"
#include "testformular.h"
#include "testmain.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace oszi;
using testformular::TestFormular;

namespace {

// Watches the main thread's event loop from a thread of its own: once `anfang()` is called,
// the loop must reach `ende()` without waiting for events that need not come. Should it still
// wait long after (nothing else here wakes it), the guard wakes it and remembers that it had to.
class Wachhund
{
public:
    Wachhund()
        : m_verteiler(QAbstractEventDispatcher::instance())
        , m_faden([this] { wachen(); })
    {
    }
    ~Wachhund() { musteWecken(); }
    void anfang() { setzen(m_angefangen); }
    void ende()
    {
        setzen(m_geendet);
        setzen(m_angefangen); // should it never have begun: the guard ends all the same
    }
    bool musteWecken()
    {
        ende();
        if (m_faden.joinable())
            m_faden.join();
        return m_geweckt;
    }

private:
    void setzen(bool &was)
    {
        const std::lock_guard<std::mutex> sperre(m_m);
        was = true;
        m_cv.notify_all();
    }
    void wachen()
    {
        std::unique_lock<std::mutex> sperre(m_m);
        m_cv.wait(sperre, [this] { return m_angefangen; });
        if (!m_cv.wait_for(sperre, std::chrono::seconds(20), [this] { return m_geendet; })) {
            m_geweckt = true;
            m_verteiler->wakeUp();
        }
    }
    QAbstractEventDispatcher *m_verteiler;
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_angefangen = false, m_geendet = false, m_geweckt = false;
    std::thread m_faden;
};

} // namespace

class TstFormular : public QObject
{
    Q_OBJECT

private slots:
    void ladenEinmalVorDemZeigen()
    {
        TestFormular f;
        QCOMPARE(f.ladungen, 0);
        f.starten();
        QCOMPARE(f.ladungen, 1);
        QVERIFY(!f.sichtbarBeimLaden);
        QVERIFY(f.isVisible());
        f.starten();
        QCOMPARE(f.ladungen, 1);
        QCOMPARE(f.size(), QSize(640, 530));
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QCOMPARE(f.element<QWidget>("Versteckt")->isHidden(), true);
        QCOMPARE(f.element<QWidget>("Knopf")->geometry(), QRect(530, 10, 100, 30));
        QCOMPARE(f.focusWidget(), f.element<QWidget>("Schirm")); // the first of the tab order
    }

    void pumpeLaeuftUeberQtsEigenenVerteiler()
    {
        // The tests run on the dispatcher the program chooses for itself: Qt's own, not GLib's.
        const QByteArray verteiler
            = QAbstractEventDispatcher::instance()->metaObject()->className();
        QVERIFY2(!verteiler.contains("Glib"), verteiler.constData());
    }

    void dispatcherNurAlsVorgabe()
    {
        // Qt's own dispatcher is the default; a user's QT_NO_GLIB, empty to ask for GLib's,
        // is kept.
        const QByteArray vorher = qgetenv("QT_NO_GLIB");
        const struct
        {
            const char *gesetzt; // nullptr: unset
            const char *danach;
        } faelle[] = { { nullptr, "1" }, { "", "" }, { "0", "0" } };
        for (const auto &fall : faelle) {
            if (fall.gesetzt)
                qputenv("QT_NO_GLIB", fall.gesetzt);
            else
                qunsetenv("QT_NO_GLIB");
            anwendungVorbereiten();
            QVERIFY(qEnvironmentVariableIsSet("QT_NO_GLIB"));
            QCOMPARE(qgetenv("QT_NO_GLIB"), QByteArray(fall.danach));
        }
        qputenv("QT_NO_GLIB", vorher);
    }

    void pumpeLiefertAllesUndIstWiedereintrittsfest()
    {
        TestFormular f;
        f.starten();
        QStringList ablauf;
        auto *knopf = f.element<QPushButton>("Knopf");
        // A handler that pumps again from inside the pump (as the sweep does), and a posted
        // event that only the inner pump can deliver.
        connect(knopf, &QPushButton::clicked, &f, [&] {
            ablauf << "aussen an";
            const auto innen = [&] { ablauf << "innen"; };
            QMetaObject::invokeMethod(&f, innen, Qt::QueuedConnection);
            f.pumpen();
            ablauf << "aussen ab";
        });
        const auto klicken = [&] { knopf->click(); };
        const auto danach = [&] { ablauf << "danach"; };
        QMetaObject::invokeMethod(&f, klicken, Qt::QueuedConnection);
        QMetaObject::invokeMethod(&f, danach, Qt::QueuedConnection);
        f.pumpen();
        QCOMPARE(ablauf, (QStringList { "aussen an", "danach", "innen", "aussen ab" }));
    }

    // The application told to exit while a sweep pumps by itself inside a handler of the
    // application's event loop (Qt 6.11's X11 platform asks so when the connection to the
    // server breaks): the window is closed once, the sweep ends within a few hundred pumps,
    // and the application's loop returns the code it was given.
    void beendenImLauf()
    {
        TestFormular f;
        f.starten();
        struct Schliessen : QObject
        {
            int n = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                n += e->type() == QEvent::Close;
                return false;
            }
        } zu;
        f.installEventFilter(&zu);
        int pumpen = 0;
        // From the sweep's end the application's loop returns without waiting: the sweep's
        // pumps took the wake-up its exit gave it.
        Wachhund wache;
        auto lauf = [&] {
            for (; zu.n == 0 && pumpen < 10000; ++pumpen) {
                if (pumpen == 100)
                    QCoreApplication::exit(3);
                f.pumpen();
            }
            wache.anfang();
        };
        QTimer::singleShot(0, &f, lauf);
        QCOMPARE(QCoreApplication::exec(), 3);
        QVERIFY2(!wache.musteWecken(), "the application's loop waited after the sweep");
        QCOMPARE(zu.n, 1);
        qInfo("the sweep ended %d pumps after the exit", pumpen - 100);
        QVERIFY2(pumpen <= 100 + 257, qPrintable(QString::number(pumpen)));
    }

    // The pump's own event loop runs a handler that runs a sweep of its own (a click delivered
    // there): the inner sweep's pumps deliver what was meant to end the own loop, and take its
    // wake-up with them. Back from the handler, the own loop must return all the same, not wait
    // for events that need not come: here none come, and a guard thread wakes the loop should it
    // still wait long after the inner sweep ended.
    void eigeneSchleifeWartetNachInneremLaufNicht()
    {
        TestFormular f;
        f.starten();
        Wachhund wache;
        // Offered before every pump, taken where the own loop delivers it (one loop deeper than
        // the test).
        const int basis = QThread::currentThread()->loopLevel();
        bool innenGelaufen = false;
        const auto innen = [&] {
            if (innenGelaufen || QThread::currentThread()->loopLevel() == basis)
                return;
            innenGelaufen = true;
            for (int i = 0; i < 20; ++i)
                f.pumpen();
            wache.anfang();
        };
        for (int pumpen = 0; pumpen < 600 && !innenGelaufen; ++pumpen) {
            QMetaObject::invokeMethod(&f, innen, Qt::QueuedConnection);
            f.pumpen(); // the pump whose own loop ran the inner sweep has returned
        }
        QVERIFY(innenGelaufen);
        QVERIFY2(!wache.musteWecken(), "the own event loop waited after the inner sweep");
    }

    void optionenSindEineGruppe()
    {
        TestFormular f;
        f.starten();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto *a = f.element<QRadioButton>("optA");
        auto *b = f.element<QRadioButton>("optB");
        QTest::mouseClick(b, Qt::LeftButton, {}, klickPunkt(b));
        QVERIFY(b->isChecked());
        QVERIFY(!a->isChecked());
        // The tab order stops once in the group, at the selected option.
        f.element<QWidget>("Knopf")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), b);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.element<QWidget>("Kaestchen"));
    }

    void kontrollkaestchenUndKnopfKlicken()
    {
        TestFormular f;
        f.starten();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto *k = f.element<QCheckBox>("Kaestchen");
        QSignalSpy klicks(k, &QCheckBox::clicked);
        QTest::mouseClick(k, Qt::LeftButton);
        QCOMPARE(klicks.size(), 1);
        QVERIFY(!k->isChecked());
        k->setFocus();
        QTest::keyClick(k, Qt::Key_Space);
        QCOMPARE(klicks.size(), 2);
        QVERIFY(k->isChecked());

        auto *knopf = f.element<QPushButton>("Knopf");
        knopf->setFocus();
        QTest::keyClick(knopf, Qt::Key_Space);
        QTest::keyClick(knopf, Qt::Key_Return);
        QTest::keyClick(knopf, Qt::Key_Enter);
        QTest::mouseClick(knopf, Qt::LeftButton);
        QCOMPARE(f.klicks, 4);
        // A new caption reaches the window with the next pump, as inside a running sweep.
        auto imFenster
            = [&] { return f.screen()->grabWindow(f.winId()).toImage().copy(knopf->geometry()); };
        QTRY_VERIFY_WITH_TIMEOUT(!imFenster().isNull(), 5000);
        const QImage vorher = imFenster();
        knopf->setText("Stopp!");
        QCOMPARE(imFenster(), vorher);
        f.pumpen();
        QVERIFY(imFenster() != vorher);
    }
};

OSZI_TEST_MAIN(TstFormular)
#include "tst_formular.moc"
