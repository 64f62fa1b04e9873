/*
 * Checks the GameTools helpers for range, offset, facing and layer masks with plain values, so no
 * scene or fixture is needed. The range and offset rules run from case tables, where the edge
 * cases sit beside the ordinary ones.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "gameplay/vibro.h"
#include "platform/scene/vector_math.h"

namespace {

struct RangeCase {
    glm::vec3 source;
    glm::vec3 target;
    float range;
    bool inRange;
    float sqrDistance;
};

class GameToolsInRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(GameToolsInRange, SquaredDistanceAgainstTheSquaredRange) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(GameTools::IsInRange(c.source, c.target, c.range), c.inRange);
    // A squared distance cannot be negative, so -1 shows whether the call wrote its result, also
    // when out of range.
    float sqr = -1.0f;
    EXPECT_EQ(GameTools::IsInRange(c.source, c.target, c.range, sqr), c.inRange);
    EXPECT_FLOAT_EQ(sqr, c.sqrDistance);
}

// The edge is included: 9 + 16 = 25 equals 5 squared, while 4.99 squared is 24.9001 and fails.
// Squaring also drops the sign, so a range of -2 reaches a squared distance of 4.
INSTANTIATE_TEST_SUITE_P(Cases, GameToolsInRange,
                         ::testing::Values(RangeCase{{0, 0, 0}, {3, 4, 0}, 5.0f, true, 25.0f},  // on the edge
                                           RangeCase{{0, 0, 0}, {3, 4, 0}, 4.99f, false, 25.0f},
                                           RangeCase{{1, 1, 1}, {1, 1, 1}, 0.0f, true, 0.0f},
                                           RangeCase{{0, 0, 0}, {0, 0, 2}, -2.0f, true, 4.0f}));  // squared

struct OffsetCase {
    glm::vec3 source;
    glm::vec3 target;
    float offset;
    glm::vec3 expected;
};

class GameToolsOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(GameToolsOffset, OffsetUnitsShortOfTheTarget) {
    const OffsetCase& c = GetParam();
    const glm::vec3 p = GameTools::GetOffsetPosition(c.source, c.target, c.offset);
    EXPECT_NEAR(glm::distance(p, c.expected), 0.0f, 1e-5f);
}

// The point lies on the line back from the target: 10 - 2 = 8, and 4 - 6 = -2. When source and
// target coincide there is no direction, and the target must come back rather than NaN.
INSTANTIATE_TEST_SUITE_P(Cases, GameToolsOffset,
                         ::testing::Values(OffsetCase{{0, 0, 0}, {10, 0, 0}, 2.0f, {8, 0, 0}},
                                           OffsetCase{{0, 0, 0}, {10, 0, 0}, 0.0f, {10, 0, 0}},
                                           OffsetCase{{0, 0, 0}, {4, 0, 0}, 6.0f, {-2, 0, 0}},  // behind the source
                                           OffsetCase{{1, 2, 3}, {1, 2, 3}, 1.0f, {1, 2, 3}}));

TEST(GameTools, LookAtTargetFacesHorizontallyFromTheTargetTowardTheSource) {
    // The source is 5 higher, but the height is ignored, so forward stays level and up stays
    // vertical.
    const glm::quat q = GameTools::LookAtTarget({0, 5, 10}, {0, 0, 0});
    const glm::vec3 forward = q * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::distance(forward, glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
    const glm::vec3 up = q * glm::vec3(0, 1, 0);
    EXPECT_NEAR(glm::distance(up, glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
    const glm::vec3 side = GameTools::LookAtTarget({-3, 0, 0}, {0, 0, 0}) * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::distance(side, glm::vec3(-1, 0, 0)), 0.0f, 1e-5f);
}

TEST(GameTools, LayerIndexIsTheHighestSetBit) {
    // 12 is binary 1100, whose top bit is 3. Zero and negative masks give 0, the same answer as
    // mask 1, so a result of 0 alone does not prove that a layer is set.
    const std::pair<int, int> cases[] = {{8, 3}, {12, 3}, {1, 0}, {256, 8}, {0, 0}, {-4, 0}, {0x40000000, 30}};
    for (const auto& [mask, index] : cases) EXPECT_EQ(GameTools::GetLayerIndexFromLayerMask(mask), index) << mask;
}

TEST(GameTools, RangeNeverHasANegativeLength) {
    // A maximum below the minimum is raised to it, so 5 to 2 becomes 5 to 5.
    const GameTools::Range backwards(5.0f, 2.0f);
    EXPECT_FLOAT_EQ(backwards.min, 5.0f);
    EXPECT_FLOAT_EQ(backwards.max, 5.0f);
    EXPECT_FLOAT_EQ(backwards.Length(), 0.0f);
    const GameTools::Range forwards(-1.0f, 2.5f);
    EXPECT_FLOAT_EQ(forwards.Length(), 3.5f);
}

}  // namespace
