#pragma once
// A bounded history whose oldest entry makes room for the newest. Slots are assigned in
// place, so strings in them keep their capacity and a full ring adds lines without
// allocating.

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace developer_console {

template <typename T>
class KeptRing {
public:
    explicit KeptRing(std::size_t capacity = 1) { setCapacity(capacity); }

    // Keeps the newest entries that fit; a capacity of zero is taken as one. Slots are made
    // as entries arrive, so a large bound costs nothing until it is used.
    void setCapacity(std::size_t capacity) {
        if (capacity == 0) capacity = 1;
        if (capacity == capacity_) return;
        std::vector<T> kept;
        const std::size_t skip = count_ > capacity ? count_ - capacity : 0;
        kept.reserve(count_ - skip);
        for (std::size_t i = skip; i < count_; ++i) kept.push_back(std::move((*this)[i]));
        count_ = kept.size();
        slots_ = std::move(kept);
        head_ = 0;
        capacity_ = capacity;
    }
    std::size_t capacity() const { return capacity_; }

    // The slot of a new newest entry, holding whatever it held before: assign to it.
    T& push_back() {
        if (count_ == capacity_) {
            T& slot = slots_[head_];
            head_ = (head_ + 1) % slots_.size();
            return slot;
        }
        if (count_ == slots_.size()) slots_.emplace_back();
        return slots_[count_++];  // not full yet, so the oldest entry is in slot 0
    }
    template <typename U>
    void push_back(const U& value) {
        push_back() = value;
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() {
        count_ = 0;
        head_ = 0;
    }

    // 0 is the oldest entry.
    T& operator[](std::size_t i) { return slots_[(head_ + i) % slots_.size()]; }
    const T& operator[](std::size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[count_ - 1]; }
    T& back() { return (*this)[count_ - 1]; }

    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const KeptRing* ring, std::size_t i) : ring_(ring), i_(i) {}
        reference operator*() const { return (*ring_)[i_]; }
        pointer operator->() const { return &(*ring_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        const_iterator& operator--() {
            --i_;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator old = *this;
            --i_;
            return old;
        }
        bool operator==(const const_iterator& other) const { return i_ == other.i_; }

    private:
        const KeptRing* ring_ = nullptr;
        std::size_t i_ = 0;
    };

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }
    std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator<const_iterator>(end()); }
    std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator<const_iterator>(begin()); }

private:
    std::vector<T> slots_;
    std::size_t head_ = 0;  // the oldest entry's slot
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};

// Room a console line usually fits in.
inline constexpr std::size_t kLineRoom = 160;

// Makes the first `count` slots of a history of lines with room for a usual line, so the
// first round of lines allocates nothing either. `text` picks the string of an entry.
template <typename T, typename Text>
void ReserveLines(KeptRing<T>& ring, std::size_t count, Text&& text) {
    ring.clear();
    for (std::size_t i = 0; i < count && i < ring.capacity(); ++i) text(ring.push_back()).reserve(kLineRoom);
    ring.clear();
}

}  // namespace developer_console
