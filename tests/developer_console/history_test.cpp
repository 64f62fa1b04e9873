// The bounded line history the console keeps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "developer_console/kept_ring.h"

namespace {

using developer_console::KeptRing;

// Copies through the ring's own iterators, so each comparison checks the order, oldest first, as
// well as the values.
std::vector<int> Contents(const KeptRing<int>& ring) { return {ring.begin(), ring.end()}; }

TEST(KeptRingTest, KeepsTheNewestEntriesInOrder) {
    struct Case {
        std::size_t capacity;
        int pushed;
        std::vector<int> kept;
    };
    // Pushing 0 to 6 into three slots leaves 4, 5, 6. A capacity of 0 still keeps one entry: after
    // pushing 0 and 1, the 1 remains.
    const std::vector<Case> cases{
        {3, 0, {}}, {3, 2, {0, 1}}, {3, 3, {0, 1, 2}}, {3, 7, {4, 5, 6}}, {1, 4, {3}}, {0, 2, {1}},
    };
    for (const Case& c : cases) {
        KeptRing<int> ring(c.capacity);
        for (int i = 0; i < c.pushed; ++i) ring.push_back(i);
        EXPECT_EQ(Contents(ring), c.kept) << c.capacity << "/" << c.pushed;
        if (!c.kept.empty()) {
            EXPECT_EQ(ring.front(), c.kept.front());
            EXPECT_EQ(ring.back(), c.kept.back());
            EXPECT_EQ(*ring.rbegin(), c.kept.back());
        }
    }
}

TEST(KeptRingTest, ChangingTheCapacityKeepsTheNewestAndClearKeepsTheSlots) {
    KeptRing<int> ring(4);
    for (int i = 0; i < 6; ++i) ring.push_back(i);  // 2 3 4 5, wrapped
    // Shrinking while the entries are wrapped must go by age, not by slot position: 2 and 3 are
    // dropped.
    ring.setCapacity(2);
    EXPECT_EQ(Contents(ring), (std::vector<int>{4, 5}));
    // Growing brings nothing back. 6 takes the free third slot and 7 then displaces 4.
    ring.setCapacity(3);
    ring.push_back(6);
    ring.push_back(7);
    EXPECT_EQ(Contents(ring), (std::vector<int>{5, 6, 7}));

    KeptRing<std::string> lines(2);
    developer_console::ReserveLines(lines, 2, [](std::string& s) -> std::string& { return s; });
    EXPECT_TRUE(lines.empty());
    lines.push_back(std::string("a line longer than the small-string room"));
    const char* storage = lines.back().data();
    lines.push_back(std::string("b"));
    lines.push_back(std::string("c reuses the slot of the first line"));  // overwrites the oldest in place
    // The third line is shorter than the first, so it fits the storage already there; an equal
    // address shows that the characters were copied into it.
    EXPECT_EQ(lines.back().data(), storage);
    EXPECT_EQ(lines.front(), "b");
}

}  // namespace
