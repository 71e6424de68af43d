// A key held down on the start/stop button, through a real X server with the keyboard's
// auto-repeat on: one hold of Space or Return is one click, however long it is held, with the
// sweep running or stopped, and whatever happens during the hold (the focus to another X
// client's window and back, mouse clicks, a hold begun on the check box); and the button's
// focus-in asks the server one question. The keys are sent with XTest, as a second X client
// would send them; the test has its own Xvfb.
#include "fenstersystem.h"
#include "form1.h"
#include "formular.h"
#include "knopffenster.h"
#include "prozess.h"
#include "testmain.h"
#include "xeingabe.h"
#include "xserver.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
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

// Every key press of `taste` and every mouse release in the application, wherever they go.
struct Beobachter : QObject
{
    int taste = 0;
    int gedrueckt = 0, mausLos = 0, markeLos = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!o->isWidgetType())
            return false;
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == taste)
            ++gedrueckt;
        if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F12)
            ++markeLos;
        if (e->type() == QEvent::MouseButtonRelease)
            ++mausLos;
        return false;
    }
};

// A window of another X client, to take the keyboard focus from the program's, as a window
// manager gives it; it also gives the focus back.
class AnderesFenster
{
public:
    explicit AnderesFenster(const char *anzeige)
        : m_c(xcb_connect(anzeige, nullptr))
    {
        const xcb_screen_t *s = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_w = xcb_generate_id(m_c);
        const uint32_t maske = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_w, s->root, 850, 10, 100, 100, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, XCB_CW_EVENT_MASK, &maske);
        xcb_map_window(m_c, m_w);
        pruefstand::rundreise(m_c);
    }
    ~AnderesFenster() { xcb_disconnect(m_c); }
    AnderesFenster(const AnderesFenster &) = delete;
    AnderesFenster &operator=(const AnderesFenster &) = delete;

    void fokusNach(xcb_window_t w)
    {
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
        pruefstand::rundreise(m_c);
    }
    void fokusHierher() { fokusNach(m_w); }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_w;
};

// The button's window, and another client's window beside it.
struct Tastenfenster : Knopffenster
{
    const QByteArray anzeige = qgetenv("DISPLAY");
    AnderesFenster anderes { anzeige.constData() };

    // The focus back to this window, as a window manager gives it.
    void zurueck()
    {
        anderes.fokusNach(xcb_window_t(fenster.winId()));
        QTRY_VERIFY_WITH_TIMEOUT(fenster.isActiveWindow(), 10000);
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
        QCOMPARE(pruefstand::ausfuehren(QStringLiteral("xset"), { "r", "on" }, 10000).rc, 0);
        QCOMPARE(
            pruefstand::ausfuehren(QStringLiteral("xset"), { "r", "rate", "100", "50" }, 10000).rc,
            0);
    }

    // A hold of a key through what a user does meanwhile, on a command button and a check box
    // in a window of their own: the focus to another client's window and back (by the keyboard,
    // or by a click into the window), a mouse click on the button, the hold begun on the check
    // box. Each press and release of the key is at most one click, and a mouse click is one.
    void folgen_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<QString>("folge");
        QTest::addColumn<int>("klicks");
        QTest::addColumn<int>("umschaltungen"); // of the check box
        auto fall = [](const char *name, Qt::Key taste, const char *folge, int klicks,
                        int umschaltungen = 0) {
            QTest::newRow(name) << int(taste) << QString::fromLatin1(folge) << klicks
                                << umschaltungen;
        };
        // Return clicks on its press, Space on its release; the focus leaving the button ends
        // a press, so that its release clicks nothing.
        fall("Eingabe, Fokus weg und zurück", Qt::Key_Return, "halten weg zurueck los", 1);
        fall("Leertaste, Fokus weg und zurück", Qt::Key_Space, "halten weg zurueck los", 0);
        fall("Leertaste, Fokus weg, mit der Maus zurück", Qt::Key_Space,
            "halten weg mauszurueck los", 0);
        fall("Leertaste, Fokus weg, mit einem Klick auf den Knopf zurück", Qt::Key_Space,
            "halten weg mausknopfzurueck los", 1);
        fall("Leertaste, Mausklick auf den Knopf", Qt::Key_Space, "halten mausknopf los", 2);
        fall("Leertaste, Mausklick aufs Kästchen, dann auf den Knopf", Qt::Key_Space,
            "halten mauskaestchen mausknopf los", 1, 1);
        fall("Leertaste auf dem Kästchen, Mausklick auf den Knopf", Qt::Key_Space,
            "kaestchen halten mausknopf los", 1);
        fall("Leertaste, anderswo losgelassen, dann ein Druck", Qt::Key_Space,
            "halten weg los zurueck druck", 1);
        fall("Eingabe, anderswo losgelassen, dann ein Druck", Qt::Key_Return,
            "halten weg los zurueck druck", 2);
        // A key that went down while the window was unmapped, and the window mapped under the
        // pointer with no window manager to focus it, then focused.
        fall(
            "Leertaste, gedrückt ohne Fenster", Qt::Key_Space, "unsichtbar drueck sichtbar los", 0);
        fall("Eingabe, gedrückt ohne Fenster", Qt::Key_Return, "unsichtbar drueck sichtbar los", 0);
        fall("Leertaste, gedrückt ohne Fenster, dann der Fokus", Qt::Key_Space,
            "unsichtbar drueck sichtbar zurueck los", 0);
        fall("Eingabe, gedrückt ohne Fenster, dann der Fokus", Qt::Key_Return,
            "unsichtbar drueck sichtbar zurueck los", 0);
        // No window manager: the input focus at PointerRoot, the keys go to the window under
        // the pointer, which Qt does not make active. A press there is the button's, one that
        // went down over another window is not, and the pointer leaving ends a press.
        fall("Leertaste ohne Fenstermanager", Qt::Key_Space, "zeigerfokus druck", 1);
        fall("Eingabe ohne Fenstermanager", Qt::Key_Return, "zeigerfokus druck", 1);
        fall("Leertaste ohne Fenstermanager, gehalten", Qt::Key_Space, "zeigerfokus halten los", 1);
        fall("Eingabe ohne Fenstermanager, gehalten", Qt::Key_Return, "zeigerfokus halten los", 1);
        fall("Leertaste ohne Fenstermanager, zweimal", Qt::Key_Space, "zeigerfokus druck druck", 2);
        fall("Leertaste über dem anderen Fenster gedrückt", Qt::Key_Space,
            "zeigeranderswo drueck zeigerfokus los", 0);
        fall("Eingabe über dem anderen Fenster gedrückt", Qt::Key_Return,
            "zeigeranderswo drueck zeigerfokus los", 0);
        fall("Leertaste ohne Fenstermanager, Zeiger hinaus", Qt::Key_Space,
            "zeigerfokus halten zeigeranderswo los zeigerfokus", 0);
        // A mouse click there, on a loaded machine: the focus that Qt asks for on the press
        // comes before the release, and with it the pointer's focus goes. One click.
        fall("Mausklick ohne Fenstermanager, das Fenster wird dabei aktiv", Qt::Key_Space,
            "zeigerfokus mausdruck aktiv mauslos", 1);
    }
    void folgen()
    {
        QFETCH(int, taste);
        QFETCH(QString, folge);
        QFETCH(int, klicks);
        QFETCH(int, umschaltungen);
        Tastenfenster t;
        QWidget &fenster = t.fenster;
        Schaltflaeche *knopf = t.knopf;
        QCheckBox *kaestchen = t.kaestchen;
        int umgeschaltet = 0;
        connect(kaestchen, &QCheckBox::toggled, &fenster, [&] { ++umgeschaltet; });
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        Fenstersystem::offenes().tastenwiederholungOhneLoslassen();

        pruefstand::XEingabe x(t.anzeige.constData());
        const xcb_keycode_t code = x.code(taste == Qt::Key_Space ? 0x20 : 0xff0d);
        QVERIFY(code);
        Beobachter b;
        b.taste = taste;
        qApp->installEventFilter(&b);
        auto klick = [&](QPoint global) {
            const int vorher = b.mausLos;
            x.zeigen(global);
            x.maustaste(XCB_BUTTON_PRESS);
            x.maustaste(XCB_BUTTON_RELEASE);
            x.rundreise();
            QTRY_VERIFY_WITH_TIMEOUT(b.mausLos > vorher, 10000);
        };
        // The server repeats the held key: a few repeats have reached the application.
        auto wiederholt = [&] {
            const int vorher = b.gedrueckt;
            QTRY_VERIFY_WITH_TIMEOUT(b.gedrueckt >= vorher + 3, 10000);
        };
        // Everything sent has been handled once a key sent after it has arrived: F12, which
        // nothing here acts on (it goes where the keys go).
        const xcb_keycode_t marke = x.code(0xffc9);
        QVERIFY(marke);
        auto abgearbeitet = [&] {
            const int vorher = b.markeLos;
            x.taste(XCB_KEY_PRESS, marke);
            x.taste(XCB_KEY_RELEASE, marke);
            QTRY_VERIFY_WITH_TIMEOUT(b.markeLos > vorher, 10000);
        };
        bool gehalten = false;

        t.zurueck();
        knopf->setFocus();
        for (const QString &schritt : folge.split(' ')) {
            if (schritt == "kaestchen") {
                kaestchen->setFocus();
            } else if (schritt == "halten") {
                x.taste(XCB_KEY_PRESS, code);
                gehalten = true;
                wiederholt();
            } else if (schritt == "drueck") {
                x.taste(XCB_KEY_PRESS, code); // held, where no window of the program sees it
                gehalten = true;
                x.rundreise();
            } else if (schritt == "unsichtbar") {
                fenster.hide();
                x.rundreise();
                QTRY_VERIFY_WITH_TIMEOUT(!fenster.isActiveWindow(), 10000);
            } else if (schritt == "sichtbar") {
                // No window manager: the keys go to the window under the pointer.
                x.zeigen(fenster.mapToGlobal(QPoint(250, 100)));
                t.anderes.fokusNach(XCB_INPUT_FOCUS_POINTER_ROOT);
                fenster.show();
                QVERIFY(QTest::qWaitForWindowExposed(&fenster));
                wiederholt();
            } else if (schritt == "los") {
                x.taste(XCB_KEY_RELEASE, code);
                gehalten = false;
                x.rundreise();
            } else if (schritt == "zeigerfokus") {
                x.zeigen(fenster.mapToGlobal(QPoint(250, 100)));
                t.anderes.fokusNach(XCB_INPUT_FOCUS_POINTER_ROOT);
                QTRY_VERIFY_WITH_TIMEOUT(!fenster.isActiveWindow(), 10000);
                if (gehalten)
                    wiederholt();
                else
                    abgearbeitet();
            } else if (schritt == "zeigeranderswo") {
                // The pointer over the other client's window, which takes the keys.
                x.zeigen(QPoint(900, 60));
                t.anderes.fokusNach(XCB_INPUT_FOCUS_POINTER_ROOT);
                QTRY_VERIFY_WITH_TIMEOUT(!fenster.isActiveWindow(), 10000);
            } else if (schritt == "druck") {
                const int vorher = b.gedrueckt;
                x.taste(XCB_KEY_PRESS, code);
                x.taste(XCB_KEY_RELEASE, code);
                x.rundreise();
                QTRY_VERIFY_WITH_TIMEOUT(b.gedrueckt > vorher, 10000);
            } else if (schritt == "weg") {
                t.anderes.fokusHierher();
                QTRY_VERIFY_WITH_TIMEOUT(!fenster.isActiveWindow(), 10000);
            } else if (schritt == "zurueck") {
                t.zurueck();
                if (!folge.contains("los zurueck"))
                    wiederholt();
            } else if (schritt == "mauszurueck") {
                // A click into the window's empty part, and the focus that a window manager
                // gives with it.
                klick(fenster.mapToGlobal(QPoint(250, 100)));
                t.zurueck();
                wiederholt();
            } else if (schritt == "mausknopfzurueck") {
                klick(knopf->mapToGlobal(knopf->rect().center()));
                t.zurueck();
                wiederholt();
            } else if (schritt == "mauskaestchen") {
                klick(kaestchen->mapToGlobal(kaestchen->rect().center()));
                QTRY_VERIFY_WITH_TIMEOUT(kaestchen->hasFocus(), 10000);
                wiederholt();
            } else if (schritt == "mausknopf") {
                klick(knopf->mapToGlobal(knopf->rect().center()));
                wiederholt();
            } else if (schritt == "mausdruck") {
                // The press handled before the focus that Qt asks for with it, as on a loaded
                // machine: Qt asks for none while the window takes no focus, and the focus then
                // comes from outside ("aktiv").
                QWindow *w = fenster.windowHandle();
                w->setFlags(w->flags() | Qt::WindowDoesNotAcceptFocus);
                x.zeigen(knopf->mapToGlobal(knopf->rect().center()));
                x.maustaste(XCB_BUTTON_PRESS);
                x.rundreise();
                QTRY_VERIFY_WITH_TIMEOUT(knopf->isDown(), 10000);
                w->setFlags(w->flags() & ~Qt::WindowDoesNotAcceptFocus);
            } else if (schritt == "aktiv") {
                t.zurueck();
            } else if (schritt == "mauslos") {
                const int vorher = b.mausLos;
                x.maustaste(XCB_BUTTON_RELEASE);
                x.rundreise();
                QTRY_VERIFY_WITH_TIMEOUT(b.mausLos > vorher, 10000);
            }
        }
        abgearbeitet();
        QVERIFY(!knopf->isDown());
        qApp->removeEventFilter(&b);
        qInfo("%d click(s) of the button, %d toggle(s) of the check box, %d presses of the key "
              "seen",
            t.klicks, umgeschaltet, b.gedrueckt);
        QCOMPARE(t.klicks, klicks);
        QCOMPARE(umgeschaltet, umschaltungen);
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
        pruefstand::XEingabe tastatur(anzeige.constData());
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
            f.setzeTreiber([&] {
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
            f.setzeTreiber({});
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

    // A focus-in asks the X server one thing, which keys are down (QueryKeymap): the keys'
    // codes are known from the server's keyboard mapping, which is asked for once and again as
    // the server tells of a new one. A key that the new mapping makes Space is seen as Space.
    void eineFrageJeFokus()
    {
        Tastenfenster t;
        QWidget &fenster = t.fenster;
        Schaltflaeche *knopf = t.knopf;
        QCheckBox *kaestchen = t.kaestchen;
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        const QByteArray &anzeige = t.anzeige;
        // The requests Qt's connection sends for the button's focus-in, by their sequence
        // numbers: each request takes the next one.
        xcb_connection_t *c
            = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        auto fokusAufrufe = [&] {
            kaestchen->setFocus();
            const unsigned vorher = xcb_no_operation(c).sequence;
            knopf->setFocus();
            const unsigned nachher = xcb_no_operation(c).sequence;
            return knopf->hasFocus() ? nachher - vorher - 1 : 0u;
        };
        t.zurueck();
        fokusAufrufe(); // the first question also asks for the mapping, in the same round trip
        QCOMPARE(fokusAufrufe(), 1u);
        QCOMPARE(fokusAufrufe(), 1u);

        // F11's key made Space by another client, and held down while the other window has the
        // focus: after the server's notice of the new mapping the key is seen as Space.
        pruefstand::XEingabe x(anzeige.constData());
        const xcb_keycode_t code = x.code(0xffc8);
        QVERIFY(code);
        std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> andere(
            xcb_connect(anzeige.constData(), nullptr), xcb_disconnect);
        auto *alt = xcb_get_keyboard_mapping_reply(
            andere.get(), xcb_get_keyboard_mapping(andere.get(), code, 1), nullptr);
        QVERIFY(alt);
        const int proTaste = alt->keysyms_per_keycode;
        const QList<xcb_keysym_t> vorher(xcb_get_keyboard_mapping_keysyms(alt),
            xcb_get_keyboard_mapping_keysyms(alt) + proTaste);
        std::free(alt);
        auto belegen = [&](const QList<xcb_keysym_t> &zeichen) {
            xcb_change_keyboard_mapping(
                andere.get(), 1, code, uint8_t(proTaste), zeichen.constData());
            pruefstand::rundreise(andere.get());
        };
        QList<xcb_keysym_t> leertaste(proTaste, 0);
        leertaste[0] = 0x20;
        belegen(leertaste);
        t.anderes.fokusHierher();
        QTRY_VERIFY_WITH_TIMEOUT(!fenster.isActiveWindow(), 10000);
        x.taste(XCB_KEY_PRESS, code);
        x.rundreise();
        static constexpr int Tasten[] = { Qt::Key_Space, Qt::Key_Return };
        QTRY_COMPARE_WITH_TIMEOUT(
            Fenstersystem::offenes().tastenGedrueckt(Tasten).value_or(99u), 1u, 10000);
        x.taste(XCB_KEY_RELEASE, code);
        x.rundreise();
        belegen(vorher);
        t.zurueck();
        QCOMPARE(fokusAufrufe(), 1u);
    }
};

int main(int argc, char *argv[])
{
    pruefstand::EigenerXServer x;
    if (x.anzeige().isEmpty()) {
        std::fputs("Xvfb does not start\n", stderr);
        return 1;
    }
    qputenv("DISPLAY", x.anzeige());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return testsAusfuehren<TstTasten>(argc, argv);
}

#include "tst_tasten.moc"
