// A key held down on the start/stop button, through a real X server with the keyboard's
// auto-repeat on: one hold of Space or Return is one click, however long it is held, with the
// sweep running or stopped. The keys are sent with XTest, as a second X client would send them;
// the test has its own Xvfb.
#include "form1.h"
#include "formular.h"
#include "laufzeit.h"
#include "xeingabe.h"
#include "xserver.h"

#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace oszi;

namespace {

// Counts the key's presses and releases that reach the button, auto-repeats included.
struct TastenZaehler : QObject
{
    int taste = 0;
    std::atomic<int> gedrueckt { 0 }, losgelassen { 0 };
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == taste)
                ++(e->type() == QEvent::KeyPress ? gedrueckt : losgelassen);
        }
        return false;
    }
};

} // namespace

class TstTasten : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The server repeats a held key after 100 ms, 50 times a second.
        QCOMPARE(QProcess::execute("xset", { "r", "on" }), 0);
        QCOMPARE(QProcess::execute("xset", { "r", "rate", "100", "50" }), 0);
    }

    void eineHaltungEinKlick_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<bool>("laufend");
        QTest::newRow("Leertaste, im Lauf") << int(Qt::Key_Space) << true;
        QTest::newRow("Leertaste, angehalten") << int(Qt::Key_Space) << false;
        QTest::newRow("Eingabe, im Lauf") << int(Qt::Key_Return) << true;
        QTest::newRow("Eingabe, angehalten") << int(Qt::Key_Return) << false;
    }
    void eineHaltungEinKlick()
    {
        QFETCH(int, taste);
        QFETCH(bool, laufend);
        Form1 f;
        f.starten();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.activateWindow();
        QTRY_VERIFY(f.isActiveWindow());
        auto *knopf = f.element<QPushButton>("cmdStartStop");
        knopf->setFocus();
        // Every click toggles the sweep. A start click's handler returns only when its sweep
        // has ended, but each click is counted once it has run.
        int klicks = 0;
        connect(knopf, &QPushButton::clicked, &f, [&] { ++klicks; });
        TastenZaehler zaehler;
        zaehler.taste = taste;
        knopf->installEventFilter(&zaehler);

        const QByteArray anzeige = qgetenv("DISPLAY");
        XEingabe tastatur(anzeige.constData());
        const xcb_keycode_t code = tastatur.code(taste == Qt::Key_Space ? 0x20 : 0xff0d);
        QVERIFY(code);

        QList<int> umschaltungen;
        for (int haltung = 0; haltung < 5; ++haltung) {
            // A hold: down until the button has seen 20 repeats, then up, from another thread
            // (while the sweep runs, once it has begun).
            std::atomic<bool> begonnen { !laufend }, fertig { false };
            const int vorher = zaehler.gedrueckt;
            const int losVorher = zaehler.losgelassen;
            std::thread halten([&] {
                // Each wait is bounded: a key the server never repeats fails the test below
                // instead of hanging it.
                const auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                auto warten = [&](auto bedingung) {
                    while (!bedingung() && std::chrono::steady_clock::now() < bis)
                        std::this_thread::yield();
                };
                warten([&] { return bool(begonnen); });
                tastatur.taste(XCB_KEY_PRESS, code);
                tastatur.rundreise();
                warten([&] { return zaehler.gedrueckt >= vorher + 20; });
                tastatur.taste(XCB_KEY_RELEASE, code);
                tastatur.rundreise();
                warten([&] { return zaehler.losgelassen != losVorher; });
                fertig = true;
            });
            // Once the hold is over and has settled for 2000 steps, a sweep that still runs is
            // stopped here; that click, like the start below, is not the hold's.
            int nachher = 0, eigene = 0;
            f.setzeSchrittHaken([&] {
                begonnen = true;
                if (fertig && ++nachher > 2000 && !f.strahl().Angehalten) {
                    ++eigene;
                    knopf->click();
                }
            });
            const int anfang = klicks;
            if (laufend) {
                ++eigene;
                knopf->click(); // returns when every sweep has ended
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(fertig, 20000);
            }
            QTRY_VERIFY_WITH_TIMEOUT(fertig && f.strahl().Angehalten && f.tiefe() == 0, 20000);
            halten.join();
            f.setzeSchrittHaken({});
            umschaltungen << klicks - anfang - eigene;
            QVERIFY2(zaehler.gedrueckt >= vorher + 20, "the server did not repeat the held key");
        }
        knopf->removeEventFilter(&zaehler);
        qInfo("toggles per hold: %s", qPrintable([&] {
            QStringList s;
            for (int n : umschaltungen)
                s << QString::number(n);
            return s.join(' ');
        }()));
        QCOMPARE(umschaltungen, QList<int>(5, 1));
    }
};

int main(int argc, char *argv[])
{
    EigenerXServer x;
    if (x.anzeige().isEmpty()) {
        std::fputs("Xvfb does not start\n", stderr);
        return 1;
    }
    qputenv("DISPLAY", x.anzeige());
    qputenv("QT_QPA_PLATFORM", "xcb");
    laufzeitVorbereiten();
    QApplication app(argc, argv);
    TstTasten test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tasten.moc"
