// The window system without xcb: no destruction to watch for beyond what Qt reports, key
// repeats as the platform delivers them (the command button drops the repeated presses), and no
// X display asked before Qt connects.
#include "fenstersystem.h"

namespace oszi {

std::unique_ptr<Fensterwaechter> fensterBewachen(const QWidget &, std::function<void()>)
{
    return std::make_unique<Fensterwaechter>();
}

void tastenwiederholungOhneLoslassen() { }

int x11Farbtiefe(const char *)
{
    return 0;
}

std::optional<bool> tasteGedrueckt(int)
{
    return std::nullopt;
}

} // namespace oszi
