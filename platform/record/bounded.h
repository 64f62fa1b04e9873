#pragma once
// The recorders of tests and headless runs (audio calls, analytics calls, vibrations) keep
// what they record in a plain vector, bounded: once it holds `capacity` entries the oldest
// half goes, so a long run keeps only its latest calls and never grows past the capacity.
// A capacity of 0 keeps nothing.

#include <cstddef>
#include <utility>
#include <vector>

namespace platform::record {

// Enough for any test's look at what happened; small enough to keep a long run flat.
inline constexpr std::size_t kDefaultCapacity = 4096;

// Appends `value`, first dropping the oldest entries when the list is full; `dropped`
// counts every entry dropped or not kept.
template <class T, class V>
void AppendBounded(std::vector<T>& list, V&& value, std::size_t capacity, std::size_t& dropped) {
    if (capacity == 0) {
        ++dropped;
        return;
    }
    if (list.size() >= capacity) {
        const std::size_t gone = list.size() - capacity / 2;
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(gone));
        dropped += gone;
    }
    list.push_back(std::forward<V>(value));
}

// Shrinks a list to a new, smaller capacity the same way.
template <class T>
void TrimToCapacity(std::vector<T>& list, std::size_t capacity, std::size_t& dropped) {
    if (list.size() <= capacity) return;
    const std::size_t gone = list.size() - capacity;
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(gone));
    dropped += gone;
}

}  // namespace platform::record
