// Steady gameplay frames on the largest level, with every character active (flights, fights,
// respawns, physics contacts and triggers included), once warmed up: on average less than one
// heap allocation a frame (what is left are buffers of objects used for the first time).
// This executable replaces the global operator new/delete to count allocations.

#include <gtest/gtest.h>

#include <string>

#include "tests/core/played_level.h"
#include "tests/core/allocation_count.h"

namespace {

TEST(SteadyFrameAllocationTest, PlayingTheLargestLevelAllocatesLessThanOnceAFrame) {
    core_test::PlayedLevel game(4);  // level_05, the largest
    ASSERT_TRUE(game.ready());
    ASSERT_GT(game.characters(), 1);
    for (int i = 0; i < 300; ++i) game.Frame();  // warm up: pools, scratch buffers, caches

    constexpr int kFrames = 600;
    std::string worst;
    long total = 0;
    for (int i = 0; i < kFrames; ++i) {
        alloc_count::g_allocations = 0;
        alloc_count::g_counting = true;
        game.Frame();
        alloc_count::g_counting = false;
        const long n = alloc_count::g_allocations.load();
        if (n > 0 && worst.empty())
            worst = "first allocating frame: " + std::to_string(i) + " with " + std::to_string(n);
        total += n;
    }
    EXPECT_LT(total, kFrames) << worst;
}

}  // namespace
