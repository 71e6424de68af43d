// The window system where the program has nothing of its own for it, and the choice of the
// implementation for Qt's platform.
#include "fenstersystem.h"

#include <QGuiApplication>
#include <QSize>
#include <QWidget>

namespace oszi {

#if defined(OSZI_FENSTERSYSTEM_XCB)
// Defined only in a build with this macro, so the guard here and the one in alle() have to stay
// the same.
const Fenstersystem &x11Fenstersystem(); // fenstersystem_xcb.cpp
#endif
#if defined(OSZI_FENSTERSYSTEM_WAYLAND)
const Fenstersystem &waylandFenstersystem(); // fenstersystem_wayland.cpp
#endif

namespace {

// Overrides nothing, so its answers are the base class's own; the base constructor is protected,
// so a derived class is needed to have an object at all.
class Ohne final : public Fenstersystem
{
};

// Every implementation this build has, none's last.
QList<const Fenstersystem *> alle()
{
    // Static, since fuer() hands out a reference that outlives the list built for each call.
    static const Ohne ohne;
    QList<const Fenstersystem *> arten;
#if defined(OSZI_FENSTERSYSTEM_XCB)
    arten.append(&x11Fenstersystem());
#endif
#if defined(OSZI_FENSTERSYSTEM_WAYLAND)
    arten.append(&waylandFenstersystem());
#endif
    // Keeps the list from ever being empty, which last() in fuer() relies on.
    arten.append(&ohne);
    return arten;
}

} // namespace

// "wayland-egl" finds the Wayland implementation by its prefix; "offscreen" is claimed by none,
// not even by Ohne, and falls through to the last entry.
const Fenstersystem &Fenstersystem::fuer(const QByteArray &plattform)
{
    const QList<const Fenstersystem *> arten = alle();
    for (const Fenstersystem *f : arten)
        if (f->bedient(plattform))
            return *f;
    return *arten.last();
}

void Fenstersystem::vormerken(Startangaben &start)
{
    // Asks them all, as Qt has not yet chosen a platform.
    for (const Fenstersystem *f : alle())
        f->vorDemOeffnen(start);
}

void Fenstersystem::vorDemOeffnen(Startangaben &) const { }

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
    // Wayland calls this too, for the resize it brings, and then lifts the limits.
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

std::unique_ptr<Fensterwaechter> Fenstersystem::zeigerfokusBewachen(
    const QWidget &, std::function<void(bool)>) const
{
    return nullptr;
}

std::optional<unsigned> Fenstersystem::tastenGedrueckt(std::span<const int>) const
{
    // Not the same as 0, which says that none of the keys is down.
    return std::nullopt;
}

Befund Fenstersystem::warumNicht(const QByteArray &plattform, const Startangaben &) const
{
    const std::string name = plattform.toStdString();
    return { "„" + name + "“ ließ sich nicht öffnen, aus unbekanntem Grund",
        "\"" + name + "\" could not be opened, for a reason not known" };
}

Befund Fenstersystem::anzeigeName(const QByteArray &plattform, const Startangaben &) const
{
    const std::string name = plattform.toStdString();
    // Wayland keeps this answer: display of "wayland".
    return { "Anzeige von „" + name + "“", "display of \"" + name + "\"" };
}

} // namespace oszi
