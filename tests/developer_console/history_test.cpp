// The bounded line history and the callback list the console writes through.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "developer_console/kept_ring.h"
#include "developer_console/multicast.h"

namespace {

using developer_console::KeptRing;
using developer_console::Multicast;

std::vector<int> Contents(const KeptRing<int>& ring) { return {ring.begin(), ring.end()}; }

TEST(KeptRingTest, KeepsTheNewestEntriesInOrder) {
    struct Case {
        std::size_t capacity;
        int pushed;
        std::vector<int> kept;
    };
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
    ring.setCapacity(2);
    EXPECT_EQ(Contents(ring), (std::vector<int>{4, 5}));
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
    EXPECT_EQ(lines.back().data(), storage);
    EXPECT_EQ(lines.front(), "b");
}

TEST(MulticastTest, RoundsSeeHandlersAsTheyWereWhenTheRoundBegan) {
    Multicast<int> event;
    std::vector<std::string> calls;
    Multicast<int>::Id second = 0;
    event.Add([&](int v) {
        calls.push_back("first " + std::to_string(v));
        event.Remove(second);                                                     // not called any more this round
        event.Add([&](int w) { calls.push_back("late " + std::to_string(w)); });  // next round
    });
    second = event.Add([&](int v) { calls.push_back("second " + std::to_string(v)); });
    event.Add([&](int v) {
        calls.push_back("third " + std::to_string(v));
        if (v == 1) event(2);  // a nested round
    });

    event(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "third 1", "first 2", "third 2", "late 2"}));
    EXPECT_EQ(event.size(), 4u);  // first, third and the two late handlers
    calls.clear();
    event.Clear();
    event(3);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(event.size(), 0u);
}

}  // namespace
