#pragma once
// Counts the heap allocations of a benchmark program. Include it in exactly one source file
// of the program: it replaces the global allocation functions.

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_support {

inline std::atomic<long long> gAllocations{0};

// Allocations made so far by the whole program.
inline long long Allocations() { return gAllocations.load(std::memory_order_relaxed); }

}  // namespace bench_support

// Replacing the global allocation functions pairs malloc with free by design; g++ cannot see
// that through the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    bench_support::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
