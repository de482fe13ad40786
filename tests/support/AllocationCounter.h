#pragma once
// Counts heap allocations made on this thread between start() and stop(): every malloc, calloc
// and realloc (so those of FreeType and HarfBuzz too), or, in sanitizer builds, where the
// sanitizer owns malloc, only C++ operator new.
#include <cstddef>

namespace allocationcounter {

void start();
size_t stop();
bool countsLibraryAllocations();

}  // namespace allocationcounter
