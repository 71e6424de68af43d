// Counts the process's heap allocations: malloc, calloc and realloc pass through here to glibc.
// Not in a sanitizer build, whose allocator is its own.
#include "messung.h"

#include <atomic>
#include <cstddef>

#ifdef OSZI_ZAEHLE_ALLOKATIONEN
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
namespace {
std::atomic<long> allokationen { 0 };
}
extern "C" void *malloc(size_t n)
{
    allokationen.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void *calloc(size_t a, size_t b)
{
    allokationen.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(a, b);
}
extern "C" void *realloc(void *p, size_t n)
{
    allokationen.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
long bench::allokationenBisher()
{
    return allokationen.load();
}
bool bench::allokationenGezaehlt()
{
    return true;
}
#else
long bench::allokationenBisher()
{
    return 0;
}
bool bench::allokationenGezaehlt()
{
    return false;
}
#endif
