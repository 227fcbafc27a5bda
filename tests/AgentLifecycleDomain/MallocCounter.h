#pragma once

#include <cstdint>

// Counts the heap allocations of the calling thread, so a test or a benchmark can show that a path
// allocates nothing. Linking MallocCounter.cpp into a program replaces its malloc family.
namespace MallocCounter {

// False where the counter cannot be installed (sanitizer builds bring their own allocator).
bool available();
// malloc, calloc and realloc calls made on this thread so far (operator new goes through malloc).
std::uint64_t allocations();

} // namespace MallocCounter
