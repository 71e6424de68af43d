#include "anzeigetakt.h"

#include "runden.h"

#include <QWindow>

#include <algorithm>

namespace oszi {

Anzeigetakt::Anzeigetakt(Uhr uhr)
    : m_uhr(uhr)
{
    setzeTaktrate(StandardTaktrate);
    m_naechstesNs = m_uhr() + m_abstandNs;
}

void Anzeigetakt::anbinden(QWindow *fenster, bool aufAnfrage)
{
    m_fenster = fenster;
    m_aufAnfrage = aufAnfrage && fenster;
    m_angefragt = m_angekommen = m_verdeckt = false;
}

void Anzeigetakt::setzeTaktrate(double hz)
{
    if (!(hz >= 1 && hz <= 1000))
        hz = StandardTaktrate;
    m_abstandNs = runden(1e9 / hz); // at most 1e9: within runden's range
}

void Anzeigetakt::verdeckt()
{
    if (m_angefragt && !m_angekommen)
        m_verdeckt = true;
}

void Anzeigetakt::vormerken(Nachziehbar *n)
{
    const auto ende = m_offen.begin() + m_anzahl;
    if (std::find(m_offen.begin(), ende, n) != ende)
        return;
    if (m_anzahl == m_offen.size()) {
        nachziehen();
    }
    m_offen[m_anzahl++] = n;
}

bool Anzeigetakt::faellig()
{
    if (m_anzahl == 0 || (m_fenster && !m_fenster->isExposed()))
        return false;
    if (m_aufAnfrage) {
        if (!m_angefragt) {
            m_angefragt = true;
            m_fenster->requestUpdate();
        }
        return m_angekommen || m_verdeckt;
    }
    const std::int64_t jetzt = m_uhr();
    if (jetzt < m_naechstesNs)
        return false;
    // On the beat: the next frame one period after this one was due, unless the program was
    // held up for longer than a period.
    m_naechstesNs += m_abstandNs;
    if (m_naechstesNs <= jetzt)
        m_naechstesNs = jetzt + m_abstandNs;
    return true;
}

void Anzeigetakt::nachziehen()
{
    // A widget may register again while it is being brought up to date; take the list first.
    const auto offen = m_offen;
    const std::size_t anzahl = m_anzahl;
    m_anzahl = 0;
    m_angefragt = m_angekommen = m_verdeckt = false;
    for (std::size_t i = 0; i < anzahl; ++i)
        offen[i]->nachziehen();
}

} // namespace oszi
