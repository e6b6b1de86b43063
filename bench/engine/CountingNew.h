// Counts heap allocations made while counting is switched on, to prove that rendering
// never allocates.
#pragma once

#include <cstddef>

namespace zt::bench {

// Starts counting from zero. Benchmark thread.
void startCountingAllocations();

// Stops counting and returns the allocations since the start. Benchmark thread.
std::size_t stopCountingAllocations();

} // namespace zt::bench
