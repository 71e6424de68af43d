// The window system without xcb: no destruction to watch for beyond what Qt reports, key
// repeats as the platform delivers them (the command button drops the repeated presses), and
// nothing known of an X display Qt could not open.
#include "fenstersystem.h"

namespace oszi {

std::unique_ptr<Fensterwaechter> fensterBewachen(const QWidget &, std::function<void()>)
{
    return std::make_unique<Fensterwaechter>();
}

void tastenwiederholungOhneLoslassen() { }

X11Antwort x11Fragen(const char *)
{
    return {};
}

std::optional<bool> tasteGedrueckt(int)
{
    return std::nullopt;
}

} // namespace oszi
