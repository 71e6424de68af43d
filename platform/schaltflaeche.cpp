#include "schaltflaeche.h"

#include "fenstersystem.h"
#include "zugang.h"

#include <QKeyEvent>

namespace oszi {

namespace {

constexpr unsigned LeertasteBit = 1;

// The bit of a key that clicks the button, or 0 for any other key.
unsigned klickTaste(int taste)
{
    switch (taste) {
    case Qt::Key_Space:
        return LeertasteBit;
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
    const unsigned bit = klickTaste(event->key());
    if (!bit) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    // A repeat, or a key whose hold is already counted (a repeat without the flag), or one
    // that went down elsewhere: nothing.
    if (event->isAutoRepeat() || ((m_unten | m_fremd) & bit))
        return;
    m_unten |= bit;
    if (bit == LeertasteBit)
        setDown(true); // looks pressed; clicks on its release
    else if (autoDefault() || isDefault())
        click(); // Return and Enter click on their press, as on any push button
}

void Schaltflaeche::keyReleaseEvent(QKeyEvent *event)
{
    const unsigned bit = klickTaste(event->key());
    if (!bit) {
        QPushButton::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat())
        return;
    const bool eigene = m_unten & bit;
    m_unten &= ~bit;
    m_fremd &= ~bit;
    // Space clicks once for a hold that began here, whatever came meanwhile: a mouse click on
    // the button is a click of its own, and the focus away and back leaves the hold as it was.
    if (eigene && bit == LeertasteBit) {
        setDown(false);
        click();
    }
}

void Schaltflaeche::focusInEvent(QFocusEvent *event)
{
    // While another window or control had the focus a key may have gone down or up unseen.
    // Where the window system says which keys are down, a hold that went on is kept, one that
    // ended is forgotten, and a key that went down elsewhere is held as not this button's:
    // its repeats and its release do nothing. Elsewhere every hold is forgotten.
    for (const int taste : { int(Qt::Key_Space), int(Qt::Key_Return), int(Qt::Key_Enter) }) {
        const unsigned bit = klickTaste(taste);
        const std::optional<bool> unten = tasteGedrueckt(taste);
        if (!unten || !*unten) {
            m_unten &= ~bit;
            m_fremd &= ~bit;
        } else if (!(m_unten & bit)) {
            m_fremd |= bit;
        }
    }
    QPushButton::focusInEvent(event);
}

} // namespace oszi
