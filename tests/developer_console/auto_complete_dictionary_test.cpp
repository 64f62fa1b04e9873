/*
 * Checks a string-keyed dictionary that keeps its keys sorted and can find the entry nearest to a
 * piece of typed text. Three tests share one set of six names whose values embed their own key, so
 * a lookup that lands on the wrong entry shows in the value. The remaining checks use small int
 * dictionaries for ordering, duplicates, missing keys and empty maps.
 */
#include "developer_console/auto_complete_dictionary.h"

#include <gtest/gtest.h>

namespace developer_console::backend::internal {
namespace {

AutoCompleteDictionary<std::string> BuiltIns() {
    AutoCompleteDictionary<std::string> d;
    for (const char* name :
         {"console.list", "quit", "console.fontSize", "console.btnScale", "console.size", "console.clr"})
        d.Add(name, std::string("entry of ") + name);
    return d;
}

TEST(AutoCompleteDictionary, SortsByCodeUnit) {
    const auto d = BuiltIns();
    EXPECT_EQ(d.Keys(), (std::vector<std::string>{"console.btnScale", "console.clr", "console.fontSize", "console.list",
                                                  "console.size", "quit"}));
    AutoCompleteDictionary<int> mixed;
    for (const char* k : {"b", "B", "a", "_", "Z"}) mixed.Add(k, 0);
    // Upper case before '_' before lower case, whatever the locale says.
    EXPECT_EQ(mixed.Keys(), (std::vector<std::string>{"B", "Z", "_", "a", "b"}));
}

TEST(AutoCompleteDictionary, AutoCompleteLookupFindsTheNearestName) {
    const auto d = BuiltIns();
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"cz", "quit"},                    // the least name after it
        {"zz", "quit"},                    // none after it: the greatest before it
        {"console.size", "console.size"},  // itself
        {"con", "console.btnScale"},
        {"console.f", "console.fontSize"},
        {"", "console.btnScale"},
    };
    for (const auto& c : cases) {
        // "cz" sorts after the console names because 'z' is above 'o', so the next key up is
        // "quit".
        const std::string* v = d.AutoCompleteLookup(c.text);
        ASSERT_NE(v, nullptr) << c.text;
        EXPECT_EQ(*v, std::string("entry of ") + c.expected) << c.text;
    }
}

TEST(AutoCompleteDictionary, BoundsAndEmptyMaps) {
    const auto d = BuiltIns();
    // "console.g" is no key itself. It falls between "console.fontSize" and "console.list", so
    // LowerBound gives the neighbour below and UpperBound the one above, unlike
    // std::map::lower_bound.
    EXPECT_EQ(*d.LowerBound("console.g"), "entry of console.fontSize");
    EXPECT_EQ(*d.UpperBound("console.g"), "entry of console.list");
    EXPECT_EQ(d.LowerBound("a"), nullptr);
    EXPECT_EQ(d.UpperBound("r"), nullptr);
    AutoCompleteDictionary<int> empty;
    EXPECT_EQ(empty.AutoCompleteLookup("anything"), nullptr);
    EXPECT_EQ(empty.AutoCompleteLookupEntry(""), nullptr);
}

TEST(AutoCompleteDictionary, MapOperations) {
    AutoCompleteDictionary<int> d;
    d.Add("a", 1);
    // Add refuses a key that is already there, while Set below overwrites it.
    EXPECT_THROW(d.Add("a", 2), std::invalid_argument);
    EXPECT_THROW((void)d.At("b"), std::out_of_range);
    d.Set("a", 3);
    EXPECT_EQ(d.At("a"), 3);
    int v = 0;
    EXPECT_TRUE(d.TryGetValue("a", v));
    EXPECT_FALSE(d.TryGetValue("b", v));
    // A miss has to leave 0 in v, not the 3 stored under "a".
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(d.Remove("a"));
    EXPECT_FALSE(d.Remove("a"));
    EXPECT_EQ(d.Count(), 0);
}

}  // namespace
}  // namespace developer_console::backend::internal
