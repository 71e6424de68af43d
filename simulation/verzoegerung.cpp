#include "verzoegerung.h"

namespace oszi {

__attribute__((noinline)) std::int32_t Verzoegerung()
{
    volatile std::int32_t i = 1;
    while (i <= Verzoegerungsdurchlaeufe)
        i = i + 1;
    return i;
}

} // namespace oszi
