#pragma once

// The front panel under test: started, its window exposed, and no driver left in its pump
// when it goes.
#include "eingabe.h"
#include "form1.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

struct Pult
{
    oszi::Form1 f;
    int pumpen = 0; // pumps of all sweeps run by lauf() since the fixture was made

    Pult()
    {
        f.starten();
        if (!QTest::qWaitForWindowExposed(&f))
            qFatal("window not exposed");
    }
    ~Pult() { f.setzeSchrittHaken({}); }
    Pult(const Pult &) = delete;
    Pult &operator=(const Pult &) = delete;

    template <class T = QWidget> T *e(const char *name) { return f.element<T>(name); }
    oszi::Strahl &s() { return f.strahl(); }
    QPushButton *knopf() { return e<QPushButton>("cmdStartStop"); }

    // Clicks Start for real and runs the sweep for n steps: proSchritt(k) runs at the start
    // of the k-th pump, before the events are delivered; the stop click is posted in the
    // n-th. Returns when the click handler has returned.
    void lauf(int n, std::function<void(int)> proSchritt = {})
    {
        const int start = pumpen;
        f.setzeSchrittHaken([this, n, start, proSchritt] {
            ++pumpen;
            const int k = pumpen - start;
            if (proSchritt)
                proSchritt(k);
            if (k == n)
                klickPosten(knopf());
        });
        QTest::mouseClick(knopf(), Qt::LeftButton);
        f.setzeSchrittHaken({});
    }

    // Selects a mode option with a real click on its indicator.
    void waehlen(const char *option)
    {
        QWidget *o = e(option);
        QTest::mouseClick(o, Qt::LeftButton, {}, klickPunkt(o));
        QVERIFY(e<QRadioButton>(option)->isChecked());
    }
};

// A test class whose every test function starts with a fresh front panel, `f`.
class PultTest : public QObject
{
    Q_OBJECT

protected:
    oszi::Form1 *f = nullptr;

private slots:
    void init()
    {
        m_pult = std::make_unique<Pult>();
        f = &m_pult->f;
    }
    void cleanup()
    {
        m_pult.reset();
        f = nullptr;
    }

private:
    std::unique_ptr<Pult> m_pult;
};
