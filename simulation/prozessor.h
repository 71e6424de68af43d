#pragma once

#include <cfloat>
#include <cstdio>

namespace oszi {

// The beam's numbers are IEEE double and single precision, every operation rounded to its
// type: on x86-32 SSE2's arithmetic, not the x87 unit's (cmake/OsziOptionen.cmake says why).
// The files that compute the beam, its trace and the panel's numbers include this header, so
// none of them is built otherwise.
#if defined(FLT_EVAL_METHOD)
static_assert(FLT_EVAL_METHOD == 0,
    "the beam's arithmetic rounds every operation to its type (x86-32: -msse2 -mfpmath=sse)");
#endif

// Whether this processor runs the beam's arithmetic as it is built: false only on an x86-32
// processor without SSE2.
bool prozessorGenuegt();

// The start's check, before anything else: where `genuegt` is false, the one line, German and
// English, that the program does not run on this processor goes to `kanal`, and 1 is returned,
// the exit status; otherwise 0, and nothing is written.
int prozessorPruefen(bool genuegt, std::FILE *kanal);

} // namespace oszi
