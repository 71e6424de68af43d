#include "schaltflaeche.h"

#include "fenstersystem.h"

#include <QKeyEvent>

#include <cstddef>
#include <iterator>

namespace oszi {

namespace {

// The keys that click the button; a key's bit in the button's records is 1 << its place here.
constexpr int Klicktasten[] = { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter };
constexpr unsigned LeertasteBit = 1;

// The bit of a key that clicks the button, or 0 for any other key.
unsigned klickTaste(int taste)
{
    for (std::size_t i = 0; i < std::size(Klicktasten); ++i)
        if (Klicktasten[i] == taste)
            return 1u << i;
    return 0;
}

} // namespace

Schaltflaeche::Schaltflaeche(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
}

Schaltflaeche::~Schaltflaeche() = default;

void Schaltflaeche::showEvent(QShowEvent *event)
{
    if (!m_zeigerfokusWaechter)
        m_zeigerfokusWaechter = Fenstersystem::offenes().zeigerfokusBewachen(
            *window(), [this](bool da) { zeigerfokus(da); });
    QPushButton::showEvent(event);
}

void Schaltflaeche::zeigerfokus(bool da)
{
    // The keys come to the window because the pointer is over it: as the focus coming to the
    // button and leaving it, where Qt has not given the button its own.
    m_zeigerfokus = da;
    if (hasFocus())
        return;
    if (da)
        fremdeTastenMerken();
    else
        druckBeenden();
}

void Schaltflaeche::beschriften(const QString &text)
{
    setText(text);
    emit beschriftet();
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
    if (!hasFocus() && !(m_zeigerfokus && window()->focusWidget() == this)) {
        // Keys reach the button while its window has no focus at all (the pointer moving over
        // it before the window system says so; qtverhalten.h): the press may be a repeat of a key
        // that went down elsewhere. A press belongs to a button with the focus.
        m_fremd |= bit;
        return;
    }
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
    // Space clicks once for a hold that began here and kept the focus; a mouse click on the
    // button meanwhile is a click of its own.
    if (eigene && bit == LeertasteBit) {
        setDown(false);
        click();
    }
}

void Schaltflaeche::druckBeenden()
{
    // A mouse button held on the button is not the keys' press: it goes on (the focus that
    // Qt asks for on the press may reach the window only after the pointer's focus has gone).
    if (m_unten & LeertasteBit)
        setDown(false);
    m_fremd |= m_unten;
    m_unten = 0;
}

void Schaltflaeche::focusOutEvent(QFocusEvent *event)
{
    druckBeenden();
    QPushButton::focusOutEvent(event);
}

void Schaltflaeche::fremdeTastenMerken()
{
    // Where the window system says which keys are down, each one down is held as not this
    // button's (its repeats and release do nothing), and one that came up elsewhere is
    // forgotten. Elsewhere every hold is forgotten: there the window system marks its
    // repeats, and a release alone clicks nothing.
    const unsigned unten = Fenstersystem::offenes().tastenGedrueckt(Klicktasten).value_or(0);
    for (std::size_t i = 0; i < std::size(Klicktasten); ++i) {
        const unsigned bit = 1u << i;
        if (unten & bit)
            m_fremd |= bit & ~m_unten;
        else
            m_fremd &= ~bit;
    }
}

void Schaltflaeche::focusInEvent(QFocusEvent *event)
{
    // While another window or control had the focus a key may have gone down or up unseen.
    fremdeTastenMerken();
    QPushButton::focusInEvent(event);
}

} // namespace oszi
