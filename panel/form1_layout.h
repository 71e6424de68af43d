#pragma once

#include "layout.h"

#include <span>

namespace oszi {

// The front panel's window and its 23 controls, in window pixels (the screen's lines in
// screen pixels). Screen point (x, y) lies at window point (x + 19, y + 17).
extern const Fenster Form1Fenster;
std::span<const Element> Form1Layout();

} // namespace oszi
