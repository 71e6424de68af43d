#pragma once

class QWidget;

namespace oszi {

// Tells Qt's accessibility what the run time's own widgets are to a screen reader: the form a
// window, the screen a graphic, a marker a read-only slider whose value is the beam coordinate
// it shows (Qt has no accessible interface for them), and a frame the group of the options
// that are read in it (Element::gruppe): they are its children in the accessible tree, top to
// bottom, though on the window they lie in front of it. Once per process; later calls do
// nothing.
void zugangEinrichten();

// A control's accessible name or description has changed: tells a screen reader the new text
// itself. Qt's bridge to AT-SPI announces such a change with a reference to the object in
// place of the text, which Orca cannot speak; this sends the change as AT-SPI defines it, from
// the bridge's own connection, so that it comes from the program's accessible objects. Without
// a running bridge it does nothing.
void nameAnsagen(QWidget *w);
void beschreibungAnsagen(QWidget *w);

} // namespace oszi
