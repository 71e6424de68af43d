#pragma once

namespace oszi {

// The sine wave's sine: the same double for the same argument on every processor, in IEEE
// double arithmetic operation by operation (fdlibm's algorithm). The C library's sin is not:
// glibc chooses a variant by the processor at run time (with fused multiply-add or without),
// and the variants differ in the last bit now and then. Any finite argument, however large
// (the beam's phase grows with its time); NaN for infinities and NaN. Within one unit in the
// last place of the exact sine.
double sinus(double x);

} // namespace oszi
