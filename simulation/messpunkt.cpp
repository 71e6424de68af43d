/*
 * In OSZI_SCHRITTMESSUNG builds, defines the measuring hook, null until set.
 */
#include "messpunkt.h"

namespace oszi {

#if defined(OSZI_SCHRITTMESSUNG)
void (*messen)(Messpunkt punkt) noexcept = nullptr;
#endif

} // namespace oszi
