#pragma once

#include "strahllauf.h"

// The simulated time after n sweep steps from `zeit`, added one step at a time as the sweep
// adds it (so that the comparison is exact, rounding and all).
inline double zeitNach(int schritte, double zeit = 0)
{
    for (int i = 0; i < schritte; ++i)
        zeit = zeit + oszi::Zeitschritt;
    return zeit;
}
