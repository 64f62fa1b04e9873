/*
 * Checks that the shared random generator is repeatable and keeps to its ranges. Its state is
 * static, so each test seeds it before drawing and does not depend on what ran earlier.
 * Repeatability is tested by reseeding and by restoring a saved state; ranges are tested over
 * thousands of draws.
 */
#include "platform/random/random.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <set>

using platform::random::Random;

namespace {

// Reseeds, then mixes integer, float and point draws, so a difference in any of these kinds shows
// when two results are compared.
std::vector<std::uint32_t> Draw(std::uint32_t seed) {
    Random::InitState(seed);
    std::vector<std::uint32_t> out;
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint32_t>(Random::Range(0, 1000000)));
    out.push_back(static_cast<std::uint32_t>(Random::value() * 1e6f));
    const glm::vec3 p = Random::insideUnitSphere();
    // Adding 1 moves x from -1..1 to 0..2, because converting a negative float to unsigned is
    // undefined; -0.25 becomes about 750000.
    out.push_back(static_cast<std::uint32_t>((p.x + 1) * 1e6f));
    return out;
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
    const auto a = Draw(42);
    EXPECT_EQ(a, Draw(42));
    const auto b = Draw(43);
    EXPECT_NE(a, b);
    EXPECT_EQ(Random::seed(), 43u);
    Random::InitState(7);
    const auto saved = Random::state();
    // With about a billion possible values, a chance match after restoring the state is very
    // unlikely.
    const int first = Random::Range(0, 1 << 30);
    Random::state(saved);
    EXPECT_EQ(Random::Range(0, 1 << 30), first);
}

TEST(RandomTest, IntegerRangesAreHalfOpenAndCoverEveryValue) {
    Random::InitState(1);
    struct Case {
        int min, max;
    };
    // The last case spans nearly all ints, so its width overflows int; the check below therefore
    // subtracts in long long.
    for (const Case c : {Case{0, 2}, Case{-3, 4}, Case{5, 6}, Case{-2147483647 - 1, 2147483647}}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Only narrow ranges can be covered fully: -3 to 4 has seven values, and 2000 draws should
        // meet each.
        if (static_cast<long long>(c.max) - c.min <= 7) {
            EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.max) - c.min);
        }
    }
    // An empty range gives its lower end.
    EXPECT_EQ(Random::Range(3, 3), 3);
    EXPECT_EQ(Random::Range(5, 1), 5);
}

TEST(RandomTest, FloatsAndPointsStayInTheirRanges) {
    Random::InitState(9);
    // Both start at the opposite end, so the first draw replaces them or matches them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 5000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const float r = Random::Range(-2.0f, 3.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 3.0f);
        ASSERT_LE(glm::length(Random::insideUnitSphere()), 1.0f + 1e-6f);
        ASSERT_NEAR(glm::length(Random::onUnitSphere()), 1.0f, 1e-5f);
        ASSERT_LE(glm::length(Random::insideUnitCircle()), 1.0f + 1e-6f);
    }
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
}

}  // namespace
