#pragma once
// A character trie from text keys to values. Keys are walked one code unit at a time
// (`CharT`: char for UTF-8 text, char16_t for UTF-16). Children are listed in the order
// they were created, so listings follow the order in which names were first added.

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace developer_console::backend {

template <typename TValue, typename CharT = char>
struct TrieEntry {
    std::basic_string<CharT> Key;
    TValue Value{};

    bool operator==(const TrieEntry&) const = default;
};

// "[key, value]" (for UTF-8 keys and values that can be written to a stream).
template <typename TValue>
std::string ToString(const TrieEntry<TValue, char>& entry) {
    std::ostringstream out;
    out << '[' << entry.Key << ", " << entry.Value << ']';
    return out.str();
}

template <typename TValue, typename CharT = char>
class Trie {
public:
    using Key = std::basic_string<CharT>;
    using KeyView = std::basic_string_view<CharT>;
    using Entry = TrieEntry<TValue, CharT>;
    using Pair = std::pair<Key, TValue>;
    using CharEquality = std::function<bool(CharT, CharT)>;

    class TrieNode {
    public:
        TrieNode(CharT keyChar, TrieNode* parent, const CharEquality* comparer)
            : keyChar_(keyChar), parent_(parent), comparer_(comparer) {}

        CharT keyChar() const { return keyChar_; }
        TrieNode* Parent() const { return parent_; }
        bool IsTerminal = false;
        TValue Value{};

        // Rebuilds the key from the root down to this node (the root reads as "").
        Key key() const {
            Key reversed;
            for (const TrieNode* n = this; n->parent_; n = n->parent_) reversed.push_back(n->keyChar_);
            return Key(reversed.rbegin(), reversed.rend());
        }

        TrieNode* TryGetNode(CharT c) const {
            for (const auto& child : children_)
                if (Equal(child->keyChar_, c)) return child.get();
            return nullptr;
        }
        TrieNode& Add(CharT c) {
            if (TrieNode* existing = TryGetNode(c)) return *existing;
            children_.push_back(std::make_unique<TrieNode>(c, this, comparer_));
            return *children_.back();
        }
        void RemoveChild(const TrieNode* child) {
            for (auto it = children_.begin(); it != children_.end(); ++it)
                if (it->get() == child) {
                    children_.erase(it);
                    return;
                }
        }
        void Clear() { children_.clear(); }
        const std::vector<std::unique_ptr<TrieNode>>& children() const { return children_; }

    private:
        bool Equal(CharT a, CharT b) const { return (comparer_ && *comparer_) ? (*comparer_)(a, b) : a == b; }

        CharT keyChar_;
        TrieNode* parent_;
        const CharEquality* comparer_;
        std::vector<std::unique_ptr<TrieNode>> children_;
    };

    // Depth-first pre-order walk of the terminal nodes below (and, when `includeStart`, at)
    // a start node; computed while it is read.
    class NodeIterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;

        NodeIterator() = default;
        NodeIterator(const TrieNode* start, Key startKey, bool includeStart) {
            if (!start) return;
            path_ = std::move(startKey);
            stack_.push_back({start, 0});
            if (!(includeStart && start->IsTerminal)) Advance();
            else Load(*start);
        }
        reference operator*() const { return current_; }
        pointer operator->() const { return &current_; }
        NodeIterator& operator++() {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        bool operator==(const NodeIterator& other) const { return stack_.empty() && other.stack_.empty(); }

    private:
        struct Frame {
            const TrieNode* node;
            std::size_t next;  // index of the next child to visit
        };
        void Load(const TrieNode& node) {
            current_.Key = path_;
            current_.Value = node.Value;
        }
        // Moves to the next terminal node in pre-order, or empties the stack.
        void Advance() {
            while (!stack_.empty()) {
                Frame& top = stack_.back();
                const auto& kids = top.node->children();
                if (top.next < kids.size()) {
                    const TrieNode* child = kids[top.next++].get();
                    stack_.push_back({child, 0});
                    path_.push_back(child->keyChar());
                    if (child->IsTerminal) {
                        Load(*child);
                        return;
                    }
                } else {
                    // Keep the start node's own key (the prefix) when leaving it.
                    if (stack_.size() > 1) path_.pop_back();
                    stack_.pop_back();
                }
            }
        }
        std::vector<Frame> stack_;
        Key path_;
        Entry current_;
    };

    // A lazy sequence: each pass over it walks the subtree again.
    class EntryRange {
    public:
        EntryRange(const TrieNode* start, Key startKey, bool includeStart)
            : start_(start), startKey_(std::move(startKey)), includeStart_(includeStart) {}
        NodeIterator begin() const { return NodeIterator(start_, startKey_, includeStart_); }
        NodeIterator end() const { return NodeIterator(); }
        bool empty() const { return begin() == end(); }

    private:
        const TrieNode* start_;
        Key startKey_;
        bool includeStart_;
    };

    explicit Trie(CharEquality comparer = {})
        : comparer_(std::make_unique<CharEquality>(std::move(comparer))),
          root_(std::make_unique<TrieNode>(CharT{0}, nullptr, comparer_.get())) {}
    Trie(const Trie&) = delete;
    Trie& operator=(const Trie&) = delete;
    Trie(Trie&&) = default;
    Trie& operator=(Trie&&) = default;

    int Count() const { return count_; }
    bool IsReadOnly() const { return false; }
    const TrieNode& root() const { return *root_; }

    void Add(KeyView key, TValue value) {
        TrieNode* node = root_.get();
        for (CharT c : key) node = &node->Add(c);
        if (node->IsTerminal) throw std::invalid_argument(DuplicateMessage(key));
        SetTerminalNode(*node, std::move(value));
        ++count_;
    }
    void Add(const Entry& entry) { Add(entry.Key, entry.Value); }
    void Add(const Pair& pair) { Add(pair.first, pair.second); }

    // Adds in order; the first failure stops and keeps what was added before it.
    template <typename Range>
    void AddRange(const Range& entries) {
        for (const auto& e : entries) Add(e);
    }

    // Read: throws std::out_of_range when the key is not stored.
    const TValue& operator[](KeyView key) const {
        const TrieNode* node = TryGetNode(key);
        if (!node || !node->IsTerminal) throw std::out_of_range("The given charKey was not present in the trie.");
        return node->Value;
    }
    // Write: stores or replaces the key's value.
    void Set(KeyView key, TValue value) {
        if (TrieNode* node = FindNode(key)) {
            if (!node->IsTerminal) ++count_;
            SetTerminalNode(*node, std::move(value));
            return;
        }
        Add(key, std::move(value));
    }

    bool TryGetValue(KeyView key, TValue& value) const {
        const TrieNode* node = TryGetNode(key);
        if (node && node->IsTerminal) {
            value = node->Value;
            return true;
        }
        value = TValue{};
        return false;
    }
    bool ContainsKey(KeyView key) const {
        const TrieNode* node = TryGetNode(key);
        return node && node->IsTerminal;
    }
    bool Contains(const Pair& pair) const {
        const TrieNode* node = TryGetNode(pair.first);
        return node && node->IsTerminal && node->Value == pair.second;
    }

    bool Remove(KeyView key) {
        TrieNode* node = FindNode(key);
        if (!node || !node->IsTerminal) return false;
        RemoveNode(*node);
        return true;
    }
    bool Remove(const Pair& pair) {
        TrieNode* node = FindNode(pair.first);
        if (!node || !node->IsTerminal || !(node->Value == pair.second)) return false;
        RemoveNode(*node);
        return true;
    }

    void Clear() {
        root_->Clear();
        root_->IsTerminal = false;
        count_ = 0;
    }

    // Every stored key that starts with the prefix; the prefix itself first when stored.
    EntryRange GetByPrefix(KeyView prefix) const {
        const TrieNode* node = TryGetNode(prefix);
        return EntryRange(node, Key(prefix), true);
    }

    // All-nodes order: the stored keys below the root (a stored empty key is counted, not listed).
    NodeIterator begin() const { return NodeIterator(root_.get(), Key(), false); }
    NodeIterator end() const { return NodeIterator(); }

    std::vector<Key> Keys() const {
        std::vector<Key> out;
        for (const auto& e : *this) out.push_back(e.Key);
        return out;
    }
    std::vector<TValue> Values() const {
        std::vector<TValue> out;
        for (const auto& e : *this) out.push_back(e.Value);
        return out;
    }
    // Copies the pairs in all-nodes order from `index`; throws when they do not fit.
    void CopyTo(std::vector<Pair>& array, std::size_t index) const {
        if (index > array.size() || array.size() - index < static_cast<std::size_t>(count_))
            throw std::out_of_range("The destination array is too small.");
        for (const auto& e : *this) array[index++] = Pair(e.Key, e.Value);
    }

    const TrieNode* TryGetNode(KeyView key) const {
        const TrieNode* node = root_.get();
        for (CharT c : key) {
            node = node->TryGetNode(c);
            if (!node) return nullptr;
        }
        return node;
    }

private:
    TrieNode* FindNode(KeyView key) { return const_cast<TrieNode*>(TryGetNode(key)); }
    static void SetTerminalNode(TrieNode& node, TValue value) {
        node.IsTerminal = true;
        node.Value = std::move(value);
    }
    void RemoveNode(TrieNode& node) {
        node.IsTerminal = false;
        TrieNode* current = &node;
        while (current->children().empty() && current->Parent()) {
            TrieNode* parent = current->Parent();
            parent->RemoveChild(current);  // frees `current`
            if (parent->IsTerminal) break;
            current = parent;
        }
        --count_;
    }
    static std::string DuplicateMessage(KeyView key) {
        std::string text;
        if constexpr (std::is_same_v<CharT, char>) {
            text.assign(key.begin(), key.end());
        } else {
            for (CharT c : key) text.push_back(static_cast<unsigned>(c) < 0x80 ? static_cast<char>(c) : '?');
        }
        return "An element with the same charKey already exists: '" + text + "'";
    }

    std::unique_ptr<CharEquality> comparer_;  // shared by every node; stable across moves
    std::unique_ptr<TrieNode> root_;
    int count_ = 0;
};

}  // namespace developer_console::backend
