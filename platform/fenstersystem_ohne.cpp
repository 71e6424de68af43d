// The window system without xcb: no destruction to watch for beyond what Qt reports, and key
// repeats as the platform delivers them (the command button drops the repeated presses).
#include "fenstersystem.h"

namespace oszi {

std::unique_ptr<Fensterwaechter> fensterBewachen(const QWidget &, std::function<void()>)
{
    return std::make_unique<Fensterwaechter>();
}

void tastenwiederholungOhneLoslassen() { }

} // namespace oszi
