#pragma once

// The front panel under test: started, its window exposed, and no driver left in its pump
// when it goes.
#include "form1.h"
#include "gepostet.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

struct Pult
{
    oszi::Form1 f;
    int pumpen = 0; // pumps of all sweeps driven since the fixture was made

    Pult()
    {
        f.starten();
        if (!QTest::qWaitForWindowExposed(&f))
            qFatal("window not exposed");
    }
    ~Pult() { f.setzeTreiber({}); }
    Pult(const Pult &) = delete;
    Pult &operator=(const Pult &) = delete;

    template <class T = QWidget> T *e(const char *name) { return f.element<T>(name); }
    oszi::Strahl &s() { return f.strahl(); }
    QPushButton *knopf() { return e<QPushButton>("cmdStartStop"); }

    // Drives the running sweeps from their pump: proSchritt(k) runs at the start of the k-th
    // pump (k from 1, counted over every sweep until the next call), before the events are
    // delivered. Past `grenze` pumps the sweeps are stopped, an event loop the test runs ends
    // with 99, and grenzeErreicht() says so: a test whose stop never comes fails, it does not
    // hang.
    void treiben(std::function<void(int)> proSchritt, int grenze = StandardGrenze)
    {
        const int start = pumpen;
        m_grenzeErreicht = false;
        f.setzeTreiber([this, start, grenze, proSchritt = std::move(proSchritt)] {
            ++pumpen;
            const int k = pumpen - start;
            if (proSchritt)
                proSchritt(k);
            if (k >= grenze) {
                if (!m_grenzeErreicht)
                    QCoreApplication::exit(99);
                m_grenzeErreicht = true;
                s().Angehalten = true;
            }
        });
    }
    bool grenzeErreicht() const { return m_grenzeErreicht; }
    static constexpr int StandardGrenze = 100000;

    // Clicks Start for real and runs the sweep for n steps: proSchritt(k) as with treiben();
    // the stop click is posted in the n-th pump. Returns when the click handler has returned;
    // a stop click that does not stop fails the test after 1000 more steps.
    void lauf(int n, std::function<void(int)> proSchritt = {})
    {
        treiben(
            [this, n, proSchritt = std::move(proSchritt)](int k) {
                if (proSchritt)
                    proSchritt(k);
                if (k == n)
                    klickPosten(knopf());
            },
            n + 1000);
        QTest::mouseClick(knopf(), Qt::LeftButton);
        f.setzeTreiber({});
        QVERIFY2(!m_grenzeErreicht, "the stop click did not stop the sweep");
    }

    // Selects a mode option with a real click on its indicator.
    void waehlen(const char *option)
    {
        QWidget *o = e(option);
        QTest::mouseClick(o, Qt::LeftButton, {}, klickPunkt(o));
        QVERIFY(e<QRadioButton>(option)->isChecked());
    }

private:
    bool m_grenzeErreicht = false;
};

// A test class whose every test function starts with a fresh front panel, `p`, and its window
// `f`.
class PultTest : public QObject
{
    Q_OBJECT

protected:
    Pult *p = nullptr;
    oszi::Form1 *f = nullptr;

private slots:
    void init()
    {
        m_pult = std::make_unique<Pult>();
        p = m_pult.get();
        f = &m_pult->f;
    }
    void cleanup()
    {
        m_pult.reset();
        p = nullptr;
        f = nullptr;
    }

private:
    std::unique_ptr<Pult> m_pult;
};
