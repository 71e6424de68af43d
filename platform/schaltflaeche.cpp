#include "schaltflaeche.h"

#include "zugang.h"

#include <QKeyEvent>

namespace oszi {

namespace {

// The bit of a key that clicks the button, or 0 for any other key.
unsigned klickTaste(int taste)
{
    switch (taste) {
    case Qt::Key_Space:
        return 1;
    case Qt::Key_Return:
        return 2;
    case Qt::Key_Enter:
        return 4;
    }
    return 0;
}

} // namespace

Schaltflaeche::Schaltflaeche(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
}

void Schaltflaeche::beschriften(const QString &text)
{
    setText(text);
    nameAnsagen(this);
}

void Schaltflaeche::keyPressEvent(QKeyEvent *event)
{
    if (const unsigned bit = klickTaste(event->key())) {
        if (event->isAutoRepeat() || (m_unten & bit)) {
            event->accept();
            return;
        }
        m_unten |= bit;
    }
    QPushButton::keyPressEvent(event);
}

void Schaltflaeche::keyReleaseEvent(QKeyEvent *event)
{
    if (const unsigned bit = klickTaste(event->key())) {
        if (event->isAutoRepeat()) {
            event->accept();
            return;
        }
        m_unten &= ~bit;
    }
    QPushButton::keyReleaseEvent(event);
}

void Schaltflaeche::focusOutEvent(QFocusEvent *event)
{
    m_unten = 0;
    QPushButton::focusOutEvent(event);
}

} // namespace oszi
