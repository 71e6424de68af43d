#include "bildtakt.h"

#include <algorithm>

namespace oszi {

void Bildtakt::vormerken(Nachziehbar *n)
{
    const auto ende = m_offen.begin() + m_anzahl;
    if (std::find(m_offen.begin(), ende, n) != ende)
        return;
    if (m_anzahl == m_offen.size()) {
        nachziehen();
    }
    m_offen[m_anzahl++] = n;
}

void Bildtakt::nachziehen()
{
    // A widget may register again while it is being brought up to date; take the list first.
    const auto offen = m_offen;
    const std::size_t anzahl = m_anzahl;
    m_anzahl = 0;
    for (std::size_t i = 0; i < anzahl; ++i)
        offen[i]->nachziehen();
    m_uhr.restart();
}

} // namespace oszi
