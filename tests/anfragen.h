#pragma once

// Counts a window's update requests as they arrive.
#include <QEvent>
#include <QObject>
#include <QWindow>

struct Anfragen : QObject
{
    explicit Anfragen(QWindow *fenster) { fenster->installEventFilter(this); }
    int anzahl = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        anzahl += e->type() == QEvent::UpdateRequest;
        return false;
    }
};
