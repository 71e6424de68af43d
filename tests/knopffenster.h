#pragma once

// A command button and a check box in a window of their own, shown, the button set up as the
// run time builds it from a layout (Enter clicks it while it has the focus); it counts the
// button's clicks.
#include "schaltflaeche.h"

#include <QCheckBox>
#include <QWidget>

struct Knopffenster
{
    QWidget fenster;
    oszi::Schaltflaeche *knopf = new oszi::Schaltflaeche(QStringLiteral("Knopf"), &fenster);
    QCheckBox *kaestchen = new QCheckBox(QStringLiteral("Kästchen"), &fenster);
    int klicks = 0;

    Knopffenster()
    {
        fenster.resize(300, 120);
        knopf->setAutoDefault(true);
        knopf->setGeometry(10, 10, 120, 30);
        kaestchen->setGeometry(10, 60, 120, 25);
        QObject::connect(knopf, &QPushButton::clicked, &fenster, [this] { ++klicks; });
        fenster.show();
    }
};
