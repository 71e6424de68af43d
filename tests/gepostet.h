#pragma once

// Input as the window system delivers it: posted to the event queue, so that inside a running
// sweep it arrives with the next pump (a click sent directly would run the handler at once and,
// for a start click, not return until that sweep ends).

#include "layout.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QWidget>

// Where a user clicks a control, in its own pixels.
inline QPoint klickPunkt(QWidget *w)
{
    const oszi::Art art = qobject_cast<QRadioButton *>(w) ? oszi::Art::Option
        : qobject_cast<QCheckBox *>(w)                    ? oszi::Art::Kontrollkaestchen
                                                          : oszi::Art::Schaltflaeche;
    return oszi::klickpunkt(art, w->rect());
}

inline void klickPosten(QWidget *w)
{
    const QPointF p = klickPunkt(w);
    const QPointF g = w->mapToGlobal(p);
    QCoreApplication::postEvent(w,
        new QMouseEvent(
            QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w,
        new QMouseEvent(
            QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

inline void tastePosten(QWidget *w, Qt::Key taste)
{
    const QString text = taste == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, taste, Qt::NoModifier, text));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, taste, Qt::NoModifier, text));
}
