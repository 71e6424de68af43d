#include "verzoegerung.h"

// Never inlined, not even by link-time optimisation: the delay stays one call of its own.
#if defined(_MSC_VER)
#define OSZI_NIE_EINGEBETTET __declspec(noinline)
#else
#define OSZI_NIE_EINGEBETTET __attribute__((noinline))
#endif

namespace oszi {

OSZI_NIE_EINGEBETTET std::int32_t Verzoegerung()
{
    volatile std::int32_t i = 1;
    while (i <= Verzoegerungsdurchlaeufe)
        i = i + 1;
    return i;
}

} // namespace oszi
