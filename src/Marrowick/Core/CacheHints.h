#pragma once

namespace Marrowick {

// Asks the processor to bring the cache line holding `address` in. An asm statement rather than
// __builtin_prefetch: GCC removes loops whose only work is that builtin when their bound is
// loaded through a pointer, so a line's cells were never asked for.
inline void prefetchLine(const void* address)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address, 1);
#endif
}

} // namespace Marrowick
