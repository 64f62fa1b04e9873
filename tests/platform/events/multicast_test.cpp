// A callback list: rounds, handlers added and removed while one runs, nested rounds.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/events/multicast.h"

namespace {

using platform::events::Multicast;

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

TEST(MulticastTest, AHandlersExceptionEndsItsRound) {
    Multicast<> event;
    int later = 0;
    Multicast<>::Id removed = 0;
    const Multicast<>::Id thrower = event.Add([&] {
        event.Remove(removed);
        throw std::runtime_error("boom");
    });
    removed = event.Add([&] { ++later; });
    EXPECT_THROW(event(), std::runtime_error);
    event.Remove(thrower);  // outside any round now: gone at once
    event.Add([&] { later += 10; });
    event();
    EXPECT_EQ(later, 10);
    EXPECT_EQ(event.size(), 1u);
}

}  // namespace
