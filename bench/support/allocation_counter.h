#pragma once
// Counts the heap allocations of a benchmark program. Include it in exactly one source file
// of the program: it replaces the global allocation functions.

#include <atomic>

#include "tests/platform/support/allocation_count.h"

namespace bench_support {

inline std::atomic<long long>& gAllocations = alloc_count::g_total;

// Allocations made so far by the whole program.
inline long long Allocations() { return gAllocations.load(std::memory_order_relaxed); }

}  // namespace bench_support
