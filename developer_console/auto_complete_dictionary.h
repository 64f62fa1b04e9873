#pragma once
// A sorted map from text to values that also answers with the key nearest to a text.
// Keys are ordered by code unit (byte-wise for UTF-8), never by locale, so the order is the
// same on every machine.

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace developer_console::backend::internal {

// Orders texts by code unit; transparent so look-ups take string views.
struct CodeUnitLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a < b; }
};

template <typename T>
class AutoCompleteDictionary {
public:
    using Map = std::map<std::string, T, CodeUnitLess>;
    using const_iterator = typename Map::const_iterator;

    int Count() const { return static_cast<int>(map_.size()); }
    bool empty() const { return map_.empty(); }

    // Throws std::invalid_argument when the key is already there.
    void Add(std::string key, T value) {
        if (map_.contains(key))
            throw std::invalid_argument("An item with the same key has already been added. Key: " + key);
        map_.emplace(std::move(key), std::move(value));
    }
    // Inserts or replaces.
    void Set(std::string key, T value) { map_.insert_or_assign(std::move(key), std::move(value)); }
    // Throws std::out_of_range when the key is missing.
    const T& At(std::string_view key) const {
        auto it = map_.find(key);
        if (it == map_.end())
            throw std::out_of_range("The given key '" + std::string(key) + "' was not present in the dictionary.");
        return it->second;
    }
    const T* Find(std::string_view key) const {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : &it->second;
    }
    bool TryGetValue(std::string_view key, T& value) const {
        if (const T* v = Find(key)) {
            value = *v;
            return true;
        }
        value = T{};
        return false;
    }
    bool ContainsKey(std::string_view key) const { return map_.find(key) != map_.end(); }
    bool Remove(std::string_view key) {
        auto it = map_.find(key);
        if (it == map_.end()) return false;
        map_.erase(it);
        return true;
    }
    void Clear() { map_.clear(); }

    const_iterator begin() const { return map_.begin(); }
    const_iterator end() const { return map_.end(); }
    std::vector<std::string> Keys() const {
        std::vector<std::string> out;
        for (const auto& [k, v] : map_) out.push_back(k);
        return out;
    }
    std::vector<T> Values() const {
        std::vector<T> out;
        for (const auto& [k, v] : map_) out.push_back(v);
        return out;
    }

    // The entry of the greatest key not greater than the text; nullptr when there is none.
    const std::pair<const std::string, T>* LowerBoundEntry(std::string_view text) const {
        auto it = map_.upper_bound(text);  // first key > text
        if (it == map_.begin()) return nullptr;
        return &*std::prev(it);
    }
    // The entry of the least key not less than the text; nullptr when there is none.
    const std::pair<const std::string, T>* UpperBoundEntry(std::string_view text) const {
        auto it = map_.lower_bound(text);  // first key >= text
        return it == map_.end() ? nullptr : &*it;
    }
    const T* LowerBound(std::string_view text) const {
        auto* e = LowerBoundEntry(text);
        return e ? &e->second : nullptr;
    }
    const T* UpperBound(std::string_view text) const {
        auto* e = UpperBoundEntry(text);
        return e ? &e->second : nullptr;
    }
    // The least key not less than the text, else the greatest key below it; nullptr on an
    // empty map.
    const std::pair<const std::string, T>* AutoCompleteLookupEntry(std::string_view text) const {
        if (auto* upper = UpperBoundEntry(text)) return upper;
        return LowerBoundEntry(text);
    }
    const T* AutoCompleteLookup(std::string_view text) const {
        auto* e = AutoCompleteLookupEntry(text);
        return e ? &e->second : nullptr;
    }

private:
    Map map_;
};

}  // namespace developer_console::backend::internal
