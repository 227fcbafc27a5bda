/*
 * Replaces the program's malloc family with versions that bump a per-thread counter and then
 * forward to glibc. Under a sanitizer none of this is compiled, and the count stays at zero, so
 * callers should ask available() before trusting a zero.
 */
#include "MallocCounter.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOLVA_MALLOC_COUNTER 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TOLVA_MALLOC_COUNTER 0
#endif
#endif
#ifndef TOLVA_MALLOC_COUNTER
#define TOLVA_MALLOC_COUNTER 1
#endif

#if TOLVA_MALLOC_COUNTER

extern "C" {
// The C library's own entry points. Calling malloc from the replacement would recurse without end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void __libc_free(void* pointer);
}

namespace {
// Static TLS of the executable: reading it never allocates.
__thread std::uint64_t threadAllocations = 0;
}

extern "C" {

void* malloc(std::size_t size)
{
    ++threadAllocations;
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    ++threadAllocations;
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size)
{
    // Counts each call, even one that resizes the block in place.
    ++threadAllocations;
    return __libc_realloc(pointer, size);
}

void free(void* pointer)
{
    __libc_free(pointer);
}

} // extern "C"

bool MallocCounter::available()
{
    return true;
}

std::uint64_t MallocCounter::allocations()
{
    return threadAllocations;
}

#else

bool MallocCounter::available()
{
    return false;
}

std::uint64_t MallocCounter::allocations()
{
    return 0;
}

#endif
