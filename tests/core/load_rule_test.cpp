// The level sequence: listed levels in order, then reusable ones drawn once per cycle.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/game_levels/game_levels_load_rule.h"
#include "platform/assets/assets.h"
#include "platform/random/random.h"
#include "platform/scene/registry.h"
#include "tests/core/core_harness.h"

namespace {

using Core::GameLevels::GameLevel;
using Services::GameLevelsLoadRule::RandomLoopedChainGameLevelsLoadRule;

// The assets root and the random generator are shared by the whole process, so each test sets both
// anew. The fixed seed makes draws repeatable, and tests that need other sequences seed again
// themselves.
class CoreLoadRule : public ::testing::Test {
protected:
    void SetUp() override {
        core_test::RegisterTypesOnce();
        platform::assets::Assets::SetRoot(core_test::SourceAssets());
        // Has to come before Levels, which loads scene templates through Assets.
        platform::scene::InstallTemplateLoader();
        platform::random::Random::InitState(7);
    }
    void TearDown() override { platform::assets::Assets::Clear(); }

    // Entries for level_01..level_05; `reusable` lists the reusable positions, -1 leaves an
    // entry without a template.
    static std::vector<GameLevel> Levels(int count, std::set<int> reusable, int empty = -1) {
        std::vector<GameLevel> levels(count);
        for (int i = 0; i < count; ++i) {
            if (i != empty) {
                // Positions count from 0 and file names from 1, so position 0 loads level_01.json.
                // The name is built for a single digit.
                auto* t = platform::assets::Assets::Load<platform::scene::Template>("levels/level_0" +
                                                                                    std::to_string(i + 1) + ".json");
                levels[i].levelSchema = platform::scene::PrefabRef<Core::GameLevels::LevelSchema>(t);
            }
            levels[i].reusable = reusable.count(i) > 0;
        }
        return levels;
    }
    // The entry a served template belongs to (by its name, Level_0N).
    static int Entry(Core::GameLevels::LevelSchema* schema) { return schema->GameObjectName().back() - '1'; }
};

TEST_F(CoreLoadRule, ListFirstThenEachReusableLevelOncePerCycle) {
    for (std::uint32_t seed : {1u, 2u, 3u, 99u, 12345u}) {
        SCOPED_TRACE(seed);
        platform::random::Random::InitState(seed);
        RandomLoopedChainGameLevelsLoadRule rule(Levels(5, {1, 3}));
        // Entry takes the last digit of the object name, so Level_03 gives 2. Indexes 0 to 4 are
        // inside the list and are served in order, reusable or not.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Entry(rule.GetNextLevel(i)), i);
        for (int cycle = 0; cycle < 4; ++cycle) {
            // Cycle 0 asks for indexes 5 and 6, cycle 3 for 11 and 12. The set equals {1, 3} only
            // when both levels came out once, and the braces guarantee that the lower index is
            // asked for first.
            std::set<int> drawn{Entry(rule.GetNextLevel(5 + 2 * cycle)), Entry(rule.GetNextLevel(6 + 2 * cycle))};
            EXPECT_EQ(drawn, (std::set<int>{1, 3}));
        }
    }
}

TEST_F(CoreLoadRule, EachCycleDrawsItsOrderFromTheRandomnessSoBothOrdersOfAPairAppear) {
    std::set<std::vector<int>> orders;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        // What the rule must draw: one position in [0, 2) per cycle, the other level follows.
        platform::random::Random::InitState(seed);
        // The expected orders are worked out before the rule exists, from the same seed and with
        // the same kind of draw.
        std::vector<std::vector<int>> expected;
        for (int cycle = 0; cycle < 4; ++cycle) {
            // A single draw settles a pair: 0 picks level 1 with 3 to follow, and 1 picks level 3
            // with 1 to follow. An additional draw in the rule would shift the later cycles away
            // from this list.
            const int first = platform::random::Random::Range(0, 2) == 0 ? 1 : 3;
            expected.push_back({first, first == 1 ? 3 : 1});
        }
        // Rewinds the generator before the rule is built, so a draw made during construction would
        // also be noticed.
        platform::random::Random::InitState(seed);
        RandomLoopedChainGameLevelsLoadRule rule(Levels(5, {1, 3}));
        for (int cycle = 0; cycle < 4; ++cycle) {
            const std::vector<int> served{Entry(rule.GetNextLevel(5 + 2 * cycle)),
                                          Entry(rule.GetNextLevel(6 + 2 * cycle))};
            EXPECT_EQ(served, expected[static_cast<std::size_t>(cycle)]) << "cycle " << cycle;
            orders.insert(served);
        }
    }
    // The 40 seeds together must yield both orders; a rule that served a fixed order would leave
    // one of them out.
    EXPECT_EQ(orders, (std::set<std::vector<int>>{{1, 3}, {3, 1}}));
}

TEST_F(CoreLoadRule, AskingAgainForTheLastIndexServesTheSameLevel) {
    RandomLoopedChainGameLevelsLoadRule rule(Levels(5, {1, 3}));
    // Asking again for the last index must not draw again, or a restarted level would change under
    // the player. The indexes also jump, from 7 to 20 and on to 1000000.
    for (int index : {5, 6, 7, 20, 1000000}) {
        const int first = Entry(rule.GetNextLevel(index));
        EXPECT_EQ(Entry(rule.GetNextLevel(index)), first) << index;
        EXPECT_EQ(Entry(rule.GetNextLevel(index)), first) << index;
    }
    EXPECT_EQ(Entry(rule.GetNextLevel(2)), 2) << "listed indexes are never drawn";
}

TEST_F(CoreLoadRule, OneReusableLevelServesEveryIndexPastTheList) {
    RandomLoopedChainGameLevelsLoadRule rule(Levels(3, {2}));
    // A cycle of one level leaves no choice, and the largest int must be served like the other
    // indexes.
    for (int index : {3, 4, 5, 6, 100, 2147483647}) EXPECT_EQ(Entry(rule.GetNextLevel(index)), 2) << index;
}

TEST_F(CoreLoadRule, WithoutReusableLevelsEveryLevelIsReusedAndThatIsLoggedOnce) {
    // Created before the rule so that a line logged during construction is recorded too.
    core_test::LogRecorder log;
    RandomLoopedChainGameLevelsLoadRule rule(Levels(3, {}));
    EXPECT_EQ(rule.loopedGameLevels(), (std::vector<int>{0, 1, 2}));
    std::set<int> drawn;
    // Indexes 3 to 5 form one whole cycle of the three levels, so each comes out once in some
    // order.
    for (int index = 3; index < 6; ++index) drawn.insert(Entry(rule.GetNextLevel(index)));
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
    auto errors = log.FindContaining("no level is marked reusable");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].type, platform::log::LogType::Error);
}

TEST_F(CoreLoadRule, BadRequestsAndBadListsThrowClearMessages) {
    // The inner catch checks the message and throws on, which lets the outer check confirm the
    // type.
    EXPECT_THROW(
        {
            try {
                RandomLoopedChainGameLevelsLoadRule rule({});
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find("the level list is empty"), std::string::npos);
                throw;
            }
        },
        std::invalid_argument);

    // Building the rule succeeds although position 2 has no template.
    RandomLoopedChainGameLevelsLoadRule rule(Levels(5, {1, 3}, /*empty=*/2));
    // The lowest int is written as a subtraction because 2147483648 does not fit in an int
    // literal.
    for (int index : {-1, -2147483647 - 1}) {
        try {
            rule.GetNextLevel(index);
            // Reached only when no exception came, which would otherwise pass unnoticed.
            ADD_FAILURE() << index;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "RandomLoopedChainGameLevelsLoadRule.GetNextLevel() currentIndex out of bounds!");
        }
    }
    EXPECT_EQ(Entry(rule.GetNextLevel(1)), 1) << "an empty entry fails only when chosen";
    try {
        // An empty entry raises a runtime_error, which is not related to the out_of_range of a bad
        // index, so a caller can tell broken data from a wrong request.
        rule.GetNextLevel(2);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "GameLevel does not contain reference to LevelSchema!");
    }
}

}  // namespace
