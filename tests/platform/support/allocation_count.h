#pragma once
// Counts heap allocations: all of them, and those made while counting is switched on.
// Include it in exactly one source file of a test or benchmark executable: it replaces every
// plain form of the global operator new and delete, so the sanitizer sees matching pairs.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace alloc_count {
inline std::atomic<long long> g_total{0};  // every allocation of the program
inline std::atomic<long> g_allocations{0};
inline std::atomic<bool> g_counting{false};

// The allocations `work` makes.
template <class Work>
long CountAllocations(Work&& work) {
    g_allocations = 0;
    g_counting = true;
    std::forward<Work>(work)();
    g_counting = false;
    return g_allocations.load();
}
}  // namespace alloc_count

namespace alloc_count::detail {

inline void* Allocate(std::size_t size, std::size_t alignment) {
    g_total.fetch_add(1, std::memory_order_relaxed);
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    void* p = alignment <= alignof(std::max_align_t)
                  ? std::malloc(size)
                  : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
inline void* AllocateNoThrow(std::size_t size) noexcept {
    try {
        return Allocate(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}

}  // namespace alloc_count::detail

// Replacing the global allocation functions pairs malloc with free by design.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) { return alloc_count::detail::Allocate(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return alloc_count::detail::Allocate(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, std::align_val_t a) {
    return alloc_count::detail::Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return alloc_count::detail::Allocate(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return alloc_count::detail::AllocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return alloc_count::detail::AllocateNoThrow(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
