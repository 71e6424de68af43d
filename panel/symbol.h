#pragma once

#include <QIcon>
#include <QImage>

#include <vector>

namespace oszi {

// The window's icon, drawn by the program: an oscilloscope face (bezel, black screen with a
// green sine, a knob). Three images: 32 x 32 in 2 colours, 32 x 32 and 16 x 16 in 16 colours.
std::vector<QImage> Form1SymbolBilder();
QIcon Form1Symbol();

} // namespace oszi
