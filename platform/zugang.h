#pragma once

namespace oszi {

// Tells Qt's accessibility what the run time's own widgets are to a screen reader: the form a
// window, the screen a graphic, a marker an indicator of the beam's coordinate (Qt has no
// accessible interface for them). Once per process; later calls do nothing.
void zugangEinrichten();

} // namespace oszi
