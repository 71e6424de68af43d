/*
 * Detects SSE2 on x86-32 and turns its absence into a message and exit status 1.
 */
#include "prozessor.h"

#if defined(_M_IX86) && !defined(__clang__)
#include <intrin.h>
#endif

namespace oszi {

bool prozessorGenuegt()
{
#if defined(__i386__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
#elif defined(_M_IX86)
    int cpuid[4]; // EAX, EBX, ECX, EDX of leaf 1; bit 26 of EDX is SSE2
    __cpuid(cpuid, 1);
    // An EDX of 0x04000000 shifted right by 26 leaves 1, hence true.
    return (cpuid[3] >> 26 & 1) != 0;
#else
    // x86-64 always includes SSE2; other targets are not checked.
    return true;
#endif
}

int prozessorPruefen(bool genuegt, std::FILE *kanal)
{
    if (genuegt)
        return 0;
    std::fputs("oszilloskop: der Prozessor hat kein SSE2, das die Rechnung des Strahls braucht"
               " / the processor has no SSE2, which the beam's arithmetic needs\n",
        kanal);
    std::fflush(kanal);
    return 1;
}

} // namespace oszi
