/*
 * Builds matchers, which say which component indices an entity must have: all of one list, at
 * least one of another. The factories fill allOf_ or anyOf_ and then call finish(), which brings
 * the lists into a normal form and derives indices_ and the hash from them. Any new way to fill
 * the lists must end in finish() too.
 */
#include <algorithm>

#include "platform/ecs/ecs.h"

namespace platform::ecs {

namespace {

void sortUnique(std::vector<int>& v) {
    // unique() drops only neighbouring repeats, so the sort comes first: 3, 1, 3 becomes 1, 3.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Takes the first names found and skips null matchers. The pointer is only borrowed, so the names
// must outlive the matcher that keeps it.
const std::vector<std::string>* namesOf(std::initializer_list<const Matcher*> matchers) {
    for (const Matcher* m : matchers) {
        if (m != nullptr && m->componentNames() != nullptr) return m->componentNames();
    }
    return nullptr;
}

[[noreturn]] void throwCombine(const char* op, const Matcher& m) {
    throw EntityError(std::string("Cannot combine ") + m.ToString() + " into " + op + "(...)!",
                      std::string(op) + "(matchers) takes matchers over one index, or matchers of the same kind.");
}

void appendNames(std::string& out, const std::vector<int>& indices, const std::vector<std::string>* names) {
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i > 0) out += ", ";
        const int index = indices[i];
        if (names != nullptr && index >= 0 && index < static_cast<int>(names->size())) {
            out += (*names)[index];
        } else {
            out += std::to_string(index);
        }
    }
}

}  // namespace

Matcher Matcher::AllOf(std::initializer_list<int> indices) { return AllOf(std::vector<int>(indices)); }
Matcher Matcher::AnyOf(std::initializer_list<int> indices) { return AnyOf(std::vector<int>(indices)); }

Matcher Matcher::AllOf(const std::vector<int>& indices) {
    Matcher m;
    m.allOf_ = indices;
    m.finish();
    return m;
}

Matcher Matcher::AnyOf(const std::vector<int>& indices) {
    Matcher m;
    m.anyOf_ = indices;
    m.finish();
    return m;
}

Matcher Matcher::AllOf(std::initializer_list<const Matcher*> matchers) {
    Matcher m;
    for (const Matcher* sub : matchers) {
        if (sub == nullptr)
            throw EntityError("Cannot combine a null matcher into AllOf(...)!", "Pass existing matchers.");
        // An any-of over several indices would turn into all-of: refuse it.
        if (sub->indices_.size() > 1 && !sub->anyOf_.empty()) throwCombine("AllOf", *sub);
        m.allOf_.insert(m.allOf_.end(), sub->indices_.begin(), sub->indices_.end());
    }
    m.names_ = namesOf(matchers);
    m.finish();
    return m;
}

Matcher Matcher::AnyOf(std::initializer_list<const Matcher*> matchers) {
    Matcher m;
    for (const Matcher* sub : matchers) {
        if (sub == nullptr)
            throw EntityError("Cannot combine a null matcher into AnyOf(...)!", "Pass existing matchers.");
        // The mirror case: all-of over 1 and 3 would loosen into any-of, and an entity with only 1
        // would match.
        if (sub->indices_.size() > 1 && !sub->allOf_.empty()) throwCombine("AnyOf", *sub);
        m.anyOf_.insert(m.anyOf_.end(), sub->indices_.begin(), sub->indices_.end());
    }
    m.names_ = namesOf(matchers);
    m.finish();
    return m;
}

void Matcher::finish() {
    sortUnique(allOf_);
    sortUnique(anyOf_);
    indices_ = allOf_;
    indices_.insert(indices_.end(), anyOf_.begin(), anyOf_.end());
    // An index may be in both lists: all-of 1, 4 with any-of 1, 2 gives 1, 2, 4.
    sortUnique(indices_);
    if (indices_.empty()) {
        hash_ = 0;  // as a default-constructed matcher, which is equal
        return;
    }
    // Two sequences told apart by a separator that no index takes.
    std::size_t h = 1469598103934665603ull;
    // The result depends on the order of the values, so equal sets hash alike only because the
    // lists were sorted before.
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    for (int i : allOf_) mix(static_cast<std::size_t>(i));
    // Without it AllOf(1) and AnyOf(1) would mix the same sequence; now they mix 1, -1 and -1, 1.
    mix(static_cast<std::size_t>(-1));
    for (int i : anyOf_) mix(static_cast<std::size_t>(i));
    hash_ = h;
}

std::string Matcher::ToString() const {
    std::string out;
    // A matcher without indices still prints "AllOf()". With both lists and no names the text
    // looks like "AllOf(1, 2).AnyOf(5)".
    if (!allOf_.empty() || anyOf_.empty()) {
        out += "AllOf(";
        appendNames(out, allOf_, names_);
        out += ")";
    }
    if (!anyOf_.empty()) {
        if (!out.empty()) out += ".";
        out += "AnyOf(";
        appendNames(out, anyOf_, names_);
        out += ")";
    }
    return out;
}

}  // namespace platform::ecs
