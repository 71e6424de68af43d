#pragma once

// The points of a sweep step at which the benchmark's build of the program (OSZI_SCHRITTMESSUNG,
// build-bench/) takes a timestamp, so that the step's parts are measured inside the running
// sweep. In every other build they are nothing at all.
namespace oszi {

enum class Messpunkt {
    Schritt, // the top of a step
    LinieVor,
    LinieNach,
    VerzoegerungVor,
    VerzoegerungNach,
    PumpeVor,
    PumpeNach,
    TaktVor, // inside the pump: the frame's hand-over to the widgets
    TaktNach,
};

#if defined(OSZI_SCHRITTMESSUNG)
// Set by the benchmark; null in the program built so, which then measures nothing.
extern void (*messen)(Messpunkt punkt) noexcept;
#define OSZI_MESSPUNKT(punkt)                                                                      \
    do {                                                                                           \
        if (::oszi::messen)                                                                        \
            ::oszi::messen(::oszi::Messpunkt::punkt);                                              \
    } while (false)
#else
#define OSZI_MESSPUNKT(punkt) static_cast<void>(0)
#endif

} // namespace oszi
