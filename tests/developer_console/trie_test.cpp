/*
 * Exercises a trie that maps string keys to values, from adding and prefix listing to removal,
 * bulk operations and other character types. Listings run depth first: a node's own key comes
 * before the keys below it, and sibling branches follow the order in which they were created. A
 * node may be a mere path to longer keys, so finding a node and finding a key are checked
 * separately, and the count follows keys rather than nodes. Each test builds its own trie, so no
 * state passes between them.
 */
#include "developer_console/trie.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace developer_console::backend {
namespace {

const std::vector<std::string> kBuiltIns = {"console.list",     "quit",         "console.fontSize",
                                            "console.btnScale", "console.size", "console.clr"};

Trie<std::string> BuiltInTrie() {
    Trie<std::string> trie;
    for (const auto& name : kBuiltIns) trie.Add(TrieEntry<std::string>{name, name});
    return trie;
}

std::vector<std::string> KeysByPrefix(const Trie<std::string>& trie, std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& e : trie.GetByPrefix(prefix)) out.push_back(e.Key);
    return out;
}

TEST(Trie, PrefixListingsFollowTheOrderNamesWereAdded) {
    const auto trie = BuiltInTrie();
    // "quit" was added second but is listed last: the five console names share the branch made by
    // the first name, and the whole branch is walked before the next one.
    EXPECT_EQ(KeysByPrefix(trie, ""), (std::vector<std::string>{"console.list", "console.fontSize", "console.btnScale",
                                                                "console.size", "console.clr", "quit"}));
    EXPECT_EQ(KeysByPrefix(trie, "console.s"), std::vector<std::string>{"console.size"});
    // An unknown prefix gives an empty sequence, not an exception, so callers can loop over the
    // result without checking first.
    EXPECT_TRUE(KeysByPrefix(trie, "x").empty());
    EXPECT_TRUE(trie.GetByPrefix("x").empty());
    // A path that is not a key lists the keys below it; a stored key comes first.
    EXPECT_EQ(KeysByPrefix(trie, "cons").size(), 5u);
    EXPECT_EQ(KeysByPrefix(trie, "quit"), std::vector<std::string>{"quit"});
    for (const auto& e : trie.GetByPrefix("console.")) EXPECT_EQ(e.Key, e.Value);
}

TEST(Trie, PrefixSequenceIsLazyAndCanBeReadTwice) {
    Trie<int> trie;
    trie.Add("ab", 1);
    trie.Add("a", 2);
    trie.Add("abc", 3);
    // The sequence must start afresh on each loop. "ab" was added before "a", yet "a" is listed
    // first because its node lies on the path to "ab".
    const auto range = trie.GetByPrefix("a");
    std::vector<std::pair<std::string, int>> first, second;
    for (const auto& e : range) first.emplace_back(e.Key, e.Value);
    for (const auto& e : range) second.emplace_back(e.Key, e.Value);
    const std::vector<std::pair<std::string, int>> expected = {{"a", 2}, {"ab", 1}, {"abc", 3}};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
}

TEST(Trie, RemovingPrunesNodesThatLeadNowhere) {
    Trie<int> trie;
    trie.Add("a", 1);
    trie.Add("ab", 2);
    EXPECT_EQ(trie.Count(), 2);
    // The node for "ab" has no children left and goes, but pruning stops at "a", which is still a
    // key. Removing "a" then empties the root.
    ASSERT_TRUE(trie.Remove("ab"));
    ASSERT_NE(trie.TryGetNode("a"), nullptr);
    EXPECT_TRUE(trie.TryGetNode("a")->children().empty());
    ASSERT_TRUE(trie.Remove("a"));
    EXPECT_TRUE(trie.root().children().empty());
    EXPECT_EQ(trie.Count(), 0);
    EXPECT_FALSE(trie.Remove("a"));
}

TEST(Trie, RemovingAPrefixKeyKeepsTheLongerKey) {
    Trie<int> trie;
    trie.Add("a", 1);
    trie.Add("ab", 2);
    ASSERT_TRUE(trie.Remove("a"));
    // The node stays because it leads to "ab". A non-null node therefore doesn't prove that the
    // key is stored; ContainsKey does.
    EXPECT_NE(trie.TryGetNode("a"), nullptr);
    EXPECT_TRUE(trie.ContainsKey("ab"));
    EXPECT_FALSE(trie.ContainsKey("a"));
    EXPECT_EQ(trie.Count(), 1);
    EXPECT_FALSE(trie.Remove("zz"));
    EXPECT_FALSE(trie.Remove("a"));  // a path, no longer a key
}

TEST(Trie, DuplicateAddFailsAndLeavesTheCount) {
    Trie<int> trie;
    trie.Add("console", 1);
    try {
        trie.Add("console", 2);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "An element with the same charKey already exists: 'console'");
    }
    EXPECT_EQ(trie.Count(), 1);
    // The refused add must leave the first value in place, not only the count.
    EXPECT_EQ(trie["console"], 1);
}

TEST(Trie, IndexerReadAndWrite) {
    Trie<int> trie;
    trie.Add("console", 1);
    trie.Set("con", 7);  // a path of "console", not yet a key
    EXPECT_EQ(trie.Count(), 2);
    EXPECT_EQ(trie["con"], 7);
    trie.Set("con", 8);  // already a key: replaced, not counted again
    EXPECT_EQ(trie.Count(), 2);
    trie.Set("new", 9);
    EXPECT_EQ(trie.Count(), 3);
    try {
        (void)trie["missing"];
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "The given charKey was not present in the trie.");
    }
    // Starting from -1 shows that a failed lookup overwrites the output with 0, so a caller can't
    // keep a fallback value in that variable.
    int value = -1;
    EXPECT_FALSE(trie.TryGetValue("cons", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(trie.TryGetValue("console", value));
    EXPECT_EQ(value, 1);
}

TEST(Trie, EmptyKeyIsCountedButNotListedFromTheRoot) {
    Trie<int> trie;
    trie.Add("", 5);
    trie.Add("a", 1);
    EXPECT_EQ(trie.Count(), 2);
    // Keys() leaves out the key stored at the root itself, so its size can be one less than
    // Count().
    EXPECT_EQ(trie.Keys(), std::vector<std::string>{"a"});
    // A prefix listing that starts at the stored empty key reads it as "".
    auto it = trie.GetByPrefix("").begin();
    EXPECT_EQ(it->Key, "");
    EXPECT_EQ(it->Value, 5);
}

TEST(Trie, PairOperationsCompareValues) {
    Trie<int> trie;
    trie.Add(std::pair<std::string, int>{"a", 1});
    EXPECT_TRUE(trie.Contains({"a", 1}));
    EXPECT_FALSE(trie.Contains({"a", 2}));
    // Removal by pair needs the value to match too. The mismatch leaves the entry in place, which
    // the next removal relies on.
    EXPECT_FALSE(trie.Remove(std::pair<std::string, int>{"a", 2}));
    EXPECT_TRUE(trie.Remove(std::pair<std::string, int>{"a", 1}));
    EXPECT_EQ(trie.Count(), 0);
}

TEST(Trie, AllNodesOrderKeysValuesAndCopyTo) {
    Trie<int> trie;
    trie.AddRange(std::vector<TrieEntry<int>>{{"b", 1}, {"a", 2}, {"ba", 3}});
    // "ba" was added last but comes second, since it hangs below "b", whose branch is older than
    // that of "a".
    EXPECT_EQ(trie.Keys(), (std::vector<std::string>{"b", "ba", "a"}));
    EXPECT_EQ(trie.Values(), (std::vector<int>{1, 3, 2}));
    std::vector<std::pair<std::string, int>> out(4);
    // Three entries from index 1 fill slots 1 to 3 of the four. From index 2 they would need five
    // slots, so the second copy throws.
    trie.CopyTo(out, 1);
    EXPECT_EQ(out[1], (std::pair<std::string, int>{"b", 1}));
    EXPECT_EQ(out[3], (std::pair<std::string, int>{"a", 2}));
    EXPECT_THROW(trie.CopyTo(out, 2), std::out_of_range);
    EXPECT_FALSE(trie.IsReadOnly());
}

TEST(Trie, AddRangeStopsAtTheFirstFailure) {
    Trie<int> trie;
    // There is no rollback: "a" and "b" are stored before the repeated "a" throws, and "c" is
    // never reached.
    EXPECT_THROW(trie.AddRange(std::vector<TrieEntry<int>>{{"a", 1}, {"b", 2}, {"a", 3}, {"c", 4}}),
                 std::invalid_argument);
    EXPECT_EQ(trie.Keys(), (std::vector<std::string>{"a", "b"}));
}

TEST(Trie, ClearDropsEverything) {
    auto trie = BuiltInTrie();
    trie.Clear();
    EXPECT_EQ(trie.Count(), 0);
    EXPECT_TRUE(trie.root().children().empty());
    // Adding a name held before the clear would throw as a duplicate if anything of it had
    // remained.
    trie.Add(TrieEntry<std::string>{"quit", "quit"});
    EXPECT_EQ(trie.Count(), 1);
}

TEST(Trie, NodeKeyIsRebuiltFromItsParents) {
    const auto trie = BuiltInTrie();
    // This is only a path towards "console.size", yet its text can be rebuilt, since that needs
    // the chain of parents and no stored key.
    const auto* node = trie.TryGetNode("console.si");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->key(), "console.si");
    EXPECT_EQ(trie.root().key(), "");
}

TEST(Trie, CustomCharacterEqualityAndUtf16Keys) {
    // The comparison decides which child a character leads to, so "qUIT" follows the nodes made
    // for "Quit", and "quit" is refused as a duplicate.
    Trie<int> caseless([](char a, char b) { return std::tolower(a) == std::tolower(b); });
    caseless.Add("Quit", 1);
    EXPECT_TRUE(caseless.ContainsKey("qUIT"));
    EXPECT_THROW(caseless.Add("quit", 2), std::invalid_argument);

    Trie<int, char16_t> wide;
    wide.Add(u"консоль", 1);
    wide.Add(u"кот", 2);
    std::vector<std::u16string> keys;
    // The two keys share their first two UTF-16 units and part at the third, so both lie below
    // this prefix.
    for (const auto& e : wide.GetByPrefix(u"ко")) keys.push_back(e.Key);
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"консоль", u"кот"}));
}

TEST(TrieEntry, TextForm) { EXPECT_EQ(ToString(TrieEntry<int>{"quit", 3}), "[quit, 3]"); }

}  // namespace
}  // namespace developer_console::backend
