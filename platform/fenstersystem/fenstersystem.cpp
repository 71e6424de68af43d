// The window system where the program has nothing of its own for it, and the choice of the
// implementation for Qt's platform.
#include "fenstersystem.h"

#include <QGuiApplication>
#include <QSize>
#include <QWidget>

namespace oszi {

#if defined(OSZI_FENSTERSYSTEM_XCB)
const Fenstersystem &x11Fenstersystem(); // fenstersystem_xcb.cpp
#endif
#if defined(OSZI_FENSTERSYSTEM_WAYLAND)
const Fenstersystem &waylandFenstersystem(); // fenstersystem_wayland.cpp
#endif

namespace {

class Ohne final : public Fenstersystem
{
};

} // namespace

const Fenstersystem &Fenstersystem::fuer(const QByteArray &plattform)
{
    static const Ohne ohne;
    const Fenstersystem *arten[] = {
#if defined(OSZI_FENSTERSYSTEM_XCB)
        &x11Fenstersystem(),
#endif
#if defined(OSZI_FENSTERSYSTEM_WAYLAND)
        &waylandFenstersystem(),
#endif
        &ohne,
    };
    for (const Fenstersystem *f : arten)
        if (f->bedient(plattform))
            return *f;
    return ohne;
}

const Fenstersystem &Fenstersystem::offenes()
{
    return fuer(QGuiApplication::platformName().toUtf8());
}

bool Fenstersystem::bedient(const QByteArray &) const
{
    return false;
}

void Fenstersystem::groesseFestlegen(QWidget &fenster, QSize groesse) const
{
    fenster.setFixedSize(groesse);
}

std::unique_ptr<Fensterwaechter> Fenstersystem::fensterBewachen(
    const QWidget &, std::function<void()>) const
{
    return nullptr;
}

bool Fenstersystem::anfragenVerfolgen(QWindow &, std::function<bool()>) const
{
    return false;
}

void Fenstersystem::tastenwiederholungOhneLoslassen() const { }

std::optional<bool> Fenstersystem::tasteGedrueckt(int) const
{
    return std::nullopt;
}

Befund Fenstersystem::warumNicht(const QByteArray &plattform, const Startangaben &) const
{
    const std::string name = plattform.toStdString();
    return { "„" + name + "“ ließ sich nicht öffnen", "\"" + name + "\" could not be opened" };
}

Befund Fenstersystem::anzeigeName(const QByteArray &plattform, const Startangaben &) const
{
    const std::string name = plattform.toStdString();
    return { "Anzeige von „" + name + "“", "display of \"" + name + "\"" };
}

} // namespace oszi
