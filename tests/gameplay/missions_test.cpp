// The mission bookkeeping: progress marks, the completion table, the weighted choice and
// the re-spreading of chances.

#include <gtest/gtest.h>

#include <set>

#include "platform/random/random.h"
#include "tests/core/core_harness.h"
#include "tests/gameplay/support/ai_fixture.h"
#include "tests/gameplay/support/gameplay_fixture.h"

namespace {

using gameplay_test::Entry;

// Builds one mission entry. The defaults make it a candidate for the weighted choice: a base
// mission, not completed, so a test spells out the flags only where an entry must be left out.
ChoisePart Part(StateEnemy state, float chance, bool base = true, bool complete = false) {
    ChoisePart part;
    part._state = state;
    part._chance = chance;
    part._baseMission = base;
    part._isComplete = complete;
    return part;
}

// Three distinct states, so the state that comes out of a choice tells which entry of the list
// won.
constexpr StateEnemy A = StateEnemy::FindResources;
constexpr StateEnemy B = StateEnemy::MoveToResource;
constexpr StateEnemy C = StateEnemy::MoveToRandomGex;

// ---- Weighted choice ----

struct ChoiceCase {
    const char* name;
    std::vector<ChoisePart> list;
    // The draw, from 0 to 1 inclusive. It is compared with running shares of the candidates' total
    // chance, so the chances need not add up to 100.
    float r;
    StateEnemy expected;
};

class WeightedChoice : public ::testing::TestWithParam<ChoiceCase> {};

// The picker takes the draw as an argument, so the borders between candidates can be hit exactly
// without seeding a generator.
TEST_P(WeightedChoice, PicksByChance) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(PickWeightedMission(c.list, c.r), c.expected) << c.name;
}

// Shares 0.5, 0.3 and 0.2 put the borders at 0.5 and 0.8. A draw exactly on a border belongs to
// the next entry, and the cases use the nearest float below each border to pin that down.
const std::vector<ChoisePart> k503020 = {Part(A, 50), Part(B, 30), Part(C, 20)};

// Equal chances show the scaling: 40 and 40 total 80, so a draw of 0.49 gives 39.2, inside the
// first 40, while 0.5 gives 40 and moves on to the second. In the case with left-out entries the
// draw is 0, which would pick the 50 if the completed entry still counted.
INSTANTIATE_TEST_SUITE_P(
    Missions, WeightedChoice,
    ::testing::Values(
        ChoiceCase{"zero picks the highest chance", k503020, 0.0f, A},
        ChoiceCase{"just below a half", k503020, 0.49999997f, A},
        ChoiceCase{"a half picks the second", k503020, 0.5f, B}, ChoiceCase{"just below 0.8", k503020, 0.79999995f, B},
        ChoiceCase{"0.8 picks the third", k503020, 0.8f, C}, ChoiceCase{"just below one", k503020, 0.99999994f, C},
        // Listed out of chance order: the walk goes by chance all the same.
        ChoiceCase{"chance order, not list order", {Part(C, 20), Part(B, 30), Part(A, 50)}, 0.1f, A},
        // Exact shares: r = 1 walks past every candidate; the last one in list order wins,
        // not the last one in chance order.
        ChoiceCase{"r one falls back to the list's last", {Part(A, 25), Part(B, 25), Part(C, 50)}, 1.0f, C},
        ChoiceCase{"equal chances: earlier in the list first", {Part(A, 40), Part(B, 40)}, 0.49f, A},
        ChoiceCase{"equal chances: the later one after it", {Part(A, 40), Part(B, 40)}, 0.5f, B},
        ChoiceCase{"equal chances listed the other way", {Part(B, 40), Part(A, 40)}, 0.49f, B},
        ChoiceCase{"completed, zero and non-base entries are left out",
                   {Part(A, 50, true, true), Part(B, 0), Part(StateEnemy::MoveToFinish, 30, false), Part(C, 10)},
                   0.0f,
                   C},
        ChoiceCase{"nothing to choose", {Part(A, 50, false), Part(B, 0)}, 0.3f, StateEnemy::None},
        ChoiceCase{"empty list", {}, 0.3f, StateEnemy::None}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return "case" + std::to_string(info.index); });

// Covers the path where the unit makes the draw itself from the shared generator.
TEST(Missions, SelectNewPriorityMissionDrawsEveryCandidate) {
    gameplay_test::GameplayFixture fixture;
    Unit* unit = fixture.scene().CreateGameObject("U")->AddComponent<Unit>();
    unit->_choiseSettings = k503020;
    std::set<StateEnemy> seen;
    // The fixed seed makes the run repeatable. Even the rarest entry, at 20 %, would be missed by
    // 200 independent draws with a chance of about 0.8^200, or 4e-20.
    platform::random::Random::InitState(7);
    for (int i = 0; i < 200; ++i) seen.insert(unit->SelectNewPriorityMission());
    // Comparing whole sets also fails if None comes up even once.
    EXPECT_EQ(seen, (std::set<StateEnemy>{A, B, C}));
}

// ---- Re-spreading ----

TEST(Missions, PercentRecalculateSpreadsTheFreedChance) {
    // Active entries total 80 and the completed one frees 20. Split between the two active entries
    // that is 10 more for both, 40 + 10 = 50.
    gameplay_test::GameplayFixture fixture;
    Unit* unit = fixture.scene().CreateGameObject("U")->AddComponent<Unit>();
    unit->_choiseSettings = {Part(A, 40), Part(B, 40), Part(C, 20, true, true)};
    // The defaults must be filled before the call, because the recalculation starts from them and
    // not from the current chances.
    unit->_defaultChoiseSettings = unit->_choiseSettings;
    unit->_choiseSettings[0]._chance = 5.0f;  // restored from the defaults first
    unit->PercentRecalculate();
    // Without the restore this entry would start from 5 and could not end level with its
    // neighbour.
    EXPECT_FLOAT_EQ(unit->_choiseSettings[0]._chance, 50.0f);
    EXPECT_FLOAT_EQ(unit->_choiseSettings[1]._chance, 50.0f);
    // The completed entry keeps its own number. That does no harm to the choice, which skips
    // completed entries.
    EXPECT_FLOAT_EQ(unit->_choiseSettings[2]._chance, 20.0f);
}

// Two edges of the spreading: an open entry whose default chance is zero, and a list whose open
// entries already add up to 100.
TEST(Missions, PercentRecalculateGivesZeroChanceEntriesTheirShareAndLeavesFullListsAlone) {
    gameplay_test::GameplayFixture fixture;
    Unit* unit = fixture.scene().CreateGameObject("U")->AddComponent<Unit>();
    // Active: 60 (one entry); freed: the zero entry's 0 and the completed 30.
    unit->_choiseSettings = {Part(A, 60), Part(B, 0), Part(C, 30, true, true)};
    unit->_defaultChoiseSettings = unit->_choiseSettings;
    unit->PercentRecalculate();
    // The freed 30 is divided by the one active entry, giving a share of 30, and 60 + 30 = 90.
    EXPECT_FLOAT_EQ(unit->_choiseSettings[0]._chance, 90.0f);
    // The zero entry does not count in the divisor but still receives the share: 0 + 30. The open
    // entries now total 120, which the weighted choice accepts because it scales by the sum.
    EXPECT_FLOAT_EQ(unit->_choiseSettings[1]._chance, 30.0f);
    EXPECT_FLOAT_EQ(unit->_choiseSettings[2]._chance, 30.0f);

    // The completed entry has 20 to give, yet 70 + 30 is already full, so the open entries must
    // stay as they are.
    unit->_choiseSettings = {Part(A, 70), Part(B, 30), Part(C, 20, true, true)};
    unit->_defaultChoiseSettings = unit->_choiseSettings;
    unit->PercentRecalculate();  // active sum 100 %: nothing to spread
    EXPECT_FLOAT_EQ(unit->_choiseSettings[0]._chance, 70.0f);
    EXPECT_FLOAT_EQ(unit->_choiseSettings[1]._chance, 30.0f);
}

// With no active entry there is nothing to divide the freed 20 by. The chances must come through
// unchanged, with no division by zero and no share for the zero entry.
TEST(Missions, PercentRecalculateWithNoActiveEntryChangesNothing) {
    gameplay_test::GameplayFixture fixture;
    Unit* unit = fixture.scene().CreateGameObject("U")->AddComponent<Unit>();
    unit->_choiseSettings = {Part(A, 0), Part(B, 20, true, true)};
    unit->_defaultChoiseSettings = unit->_choiseSettings;
    unit->PercentRecalculate();
    EXPECT_FLOAT_EQ(unit->_choiseSettings[0]._chance, 0.0f);
    EXPECT_FLOAT_EQ(unit->_choiseSettings[1]._chance, 20.0f);
}

// ---- Progress marks ----

TEST(Missions, ProgressMarks) {
    gameplay_test::GameplayFixture fixture;
    Unit* unit = fixture.scene().CreateGameObject("U")->AddComponent<Unit>();
    // Two entries of the same mission, to show that a call marks one entry and not the mission as
    // a whole.
    unit->_choiseSettings = {Part(A, 10), Part(A, 10), Part(B, 10)};
    // Both calls below work on the entries of the current state, so it has to be set before
    // marking.
    unit->_nowState = A;
    EXPECT_FALSE(unit->HaveMissionInProgress());
    unit->SetMissionInProgress();
    EXPECT_TRUE(unit->_choiseSettings[0]._inProgress);
    EXPECT_FALSE(unit->_choiseSettings[1]._inProgress);
    EXPECT_TRUE(unit->HaveMissionInProgress());
    unit->SetMissionInProgress();  // the next unmarked entry of the mission
    EXPECT_TRUE(unit->_choiseSettings[1]._inProgress);
    unit->SetMissionInProgress();  // none left: nothing
    EXPECT_FALSE(unit->_choiseSettings[2]._inProgress);

    // The marks on the other mission's entries are still there, but a mission counts as in
    // progress only if an entry of the current state is marked.
    unit->_nowState = B;
    EXPECT_FALSE(unit->HaveMissionInProgress());
    unit->_nowState = A;
    Castle* anyCastle = reinterpret_cast<Castle*>(unit);  // only compared with null
    unit->_missionCaptureCastle = anyCastle;
    EXPECT_FALSE(unit->HaveMissionInProgress()) << "a structure target means no mission in progress";
    unit->_missionCaptureCastle = nullptr;

    // Clears the marks of both duplicate entries, whatever the current state is.
    unit->ResetAllProgressMisiion();
    for (const ChoisePart& part : unit->_choiseSettings) EXPECT_FALSE(part._inProgress);
    EXPECT_FALSE(unit->HaveMissionInProgress());
}

// ---- Completion table ----

// An opponent on island 0 (tiles 0..3 in a row), a next island 1 (tiles 4..5), with the
// world manager's lists filled by hand.
class Completion : public ::testing::Test {
protected:
    Completion() {
        // The world manager comes first, because the tiles are entered in its list as they are
        // made.
        world = gameplay_test::MakeWorld(fixture.scene());
        for (int i = 0; i < 6; ++i) {
            Gexa* tile = gameplay_test::MakeTile(fixture.scene(), {0.0f, 0.0f, 1.7320508f * static_cast<float>(i)}, i);
            gameplay_test::RaiseAsIsland(tile, i < 4 ? 0 : 1);
            // The new tile is not in the list yet, so back() is the previous one. This links the
            // row into a chain, including tile 3 to tile 4 across the two islands.
            if (i > 0) gameplay_test::Link(world->_allGexa.back(), tile);
            world->_allGexa.push_back(tile);
        }
        // Island 1 is therefore both the next island and the last one, which matters to the tests
        // that expect, or rule out, a move to the finish.
        world->_maxIndexIsland = 1;
        enemy = gameplay_test::MakeEnemy(fixture.scene(), tile(0)->Position() + glm::vec3(0.0f, 1.6f, 0.0f));
        // The tests call the mission code directly instead of running frames, so the tile under
        // the opponent is filled in by hand.
        enemy->NowGexaPlayerRay = tile(0);
        enemy->_lastGexaPlayerRay = tile(0);
    }
    // Position in the list equals the tile's index, as the constructor adds them in order. The
    // index is not checked and must be 0 to 5.
    Gexa* tile(int i) const { return world->_allGexa[static_cast<std::size_t>(i)]; }
    // Runs `state` as the mission in progress and completes it.
    void Complete(StateEnemy state) {
        // The order matters: old marks go first, then the state is set, because marking looks for
        // an entry of the current state. Completing without a mark would change nothing, as the
        // test of the repeated report shows.
        enemy->ResetAllProgressMisiion();
        enemy->_nowState = state;
        enemy->SetMissionInProgress();
        enemy->MissionCompleteResult();
    }
    bool Marked(StateEnemy state) { return Entry(*enemy, state)->_inProgress; }

    // Declared first, so the scene exists before the constructor body builds objects in it. The
    // two pointers below refer to objects made in that scene and do not own them.
    gameplay_test::GameplayFixture fixture;
    GexaHelper* world = nullptr;
    Enemy* enemy = nullptr;
};

TEST_F(Completion, FindResourcesWithEnoughPiecesGoesToTheBridgeStart) {
    // Exactly the needed number is already enough. The next test has one piece fewer and must not
    // reach the bridge.
    enemy->_NowResourse = 4;
    enemy->_resultResorceNeeded = 4;
    Complete(StateEnemy::FindResources);
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToStartBildingPoint);
    EXPECT_TRUE(Marked(StateEnemy::MoveToStartBildingPoint));
    EXPECT_FALSE(Marked(StateEnemy::FindResources));
    EXPECT_EQ(enemy->_endPointGexa, tile(4)) << "the nearest tile of the next island";
    EXPECT_EQ(enemy->_startPointGexa, tile(3)) << "the tile of its own island nearest to that";
}

TEST_F(Completion, FindResourcesShortOfPiecesLooksAgainOrWanders) {
    enemy->_NowResourse = 3;
    enemy->_resultResorceNeeded = 4;
    // Made for this opponent on its own island, so the repeated search has something to find.
    AllocateRes* piece = gameplay_test::MakePickup(fixture.scene(), *world, enemy, tile(2));
    Complete(StateEnemy::FindResources);
    EXPECT_EQ(enemy->_nowState, StateEnemy::FindResources);
    EXPECT_EQ(enemy->Target(), piece->transform());

    // An inactive piece is not a target, and with no other one on the island the search turns into
    // wandering.
    piece->gameObject()->SetActive(false);  // collected, cooling down
    Complete(StateEnemy::FindResources);
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToRandomGex);
}

TEST_F(Completion, ReportedTwiceCompletesOnce) {
    enemy->_NowResourse = 0;
    enemy->_resultResorceNeeded = 4;
    Complete(StateEnemy::MoveToStartBildingPoint);
    ASSERT_EQ(enemy->_nowState, StateEnemy::BildingBridge);
    // Taken after the first completion, when the mark sits on the bridge mission.
    const std::vector<ChoisePart> before = enemy->_choiseSettings;
    enemy->_nowState = StateEnemy::MoveToStartBildingPoint;  // as if the report came again
    enemy->MissionCompleteResult();
    // The state was put back by hand but its mark is gone, so the second report must leave both
    // the state and the marks alone.
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToStartBildingPoint);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(enemy->_choiseSettings[i]._inProgress, before[i]._inProgress) << i;
}

TEST_F(Completion, SimpleRows) {
    struct Row {
        StateEnemy completed;
        // Whether the opponent's piece is active when the mission completes. This decides what
        // follows wandering: a new search, or more wandering.
        bool pieceOnIsland;
        StateEnemy next;
    };
    const Row rows[] = {
        {StateEnemy::MoveToStartBildingPoint, false, StateEnemy::BildingBridge},
        {StateEnemy::MoveToResource, false, StateEnemy::FindResources},
        {StateEnemy::MoveToRandomGex, true, StateEnemy::FindResources},
        {StateEnemy::MoveToRandomGex, false, StateEnemy::MoveToRandomGex},
    };
    // One piece serves the whole table and is switched on or off per row, while Complete clears
    // the marks left by the row before.
    AllocateRes* piece = gameplay_test::MakePickup(fixture.scene(), *world, enemy, tile(1));
    for (const Row& row : rows) {
        piece->gameObject()->SetActive(row.pieceOnIsland);
        Complete(row.completed);
        EXPECT_EQ(enemy->_nowState, row.next) << ToString(row.completed);
        // In the last row wandering follows itself, so the old mark is cleared and a new one set
        // on the same mission.
        EXPECT_TRUE(Marked(row.next)) << ToString(row.completed);
    }
}

TEST_F(Completion, MissionsWithoutAFollowerChangeNothing) {
    // These two states need entries of their own, otherwise there would be no mark to set and then
    // see cleared. Chance 0 keeps them out of the weighted choice.
    enemy->_choiseSettings.push_back(Part(StateEnemy::ShopUpgrade, 0));
    enemy->_choiseSettings.push_back(Part(StateEnemy::FindPathToNextIsland, 0));
    for (StateEnemy state : {StateEnemy::MoveToFinish, StateEnemy::ShopUpgrade, StateEnemy::FindPathToNextIsland}) {
        Complete(state);
        EXPECT_EQ(enemy->_nowState, state);
        EXPECT_FALSE(Marked(state)) << "the mark is cleared all the same";
    }
}

TEST_F(Completion, BildingBridgeCrossesWhenStandingOnTheEndTile) {
    // Drops the lines written during setup, so the count below belongs to this completion.
    fixture.log().Clear();
    enemy->_startPointGexa = tile(3);
    enemy->_endPointGexa = tile(4);
    // The current tile equals the end tile, which is enough to cross, even with two pieces in
    // hand.
    enemy->NowGexaPlayerRay = tile(4);
    enemy->_lastGexaPlayerRay = tile(4);
    enemy->_NowResourse = 2;  // pieces left do not matter here
    Complete(StateEnemy::BildingBridge);
    EXPECT_EQ(fixture.log().Find(core_test::White("Перешли на след остров")).size(), 1u) << fixture.log().Dump();
    // Crossing moves the opponent's island number from 0 to 1 and forgets both ends of the old
    // bridge.
    EXPECT_EQ(enemy->_nowIslandIndx, 1);
    EXPECT_EQ(enemy->_startPointGexa, nullptr);
    EXPECT_EQ(enemy->_endPointGexa, nullptr);
    // Island 1 is the last one, yet the first start (MoveToResource) holds: the second start
    // of the same completion is refused.
    EXPECT_TRUE(Marked(StateEnemy::MoveToResource) || Marked(StateEnemy::MoveToRandomGex));
    EXPECT_NE(enemy->_nowState, StateEnemy::MoveToFinish);
    EXPECT_FALSE(Marked(StateEnemy::MoveToFinish));
}

// The other way to cross: the opponent still stands on tile 2, but has no pieces left and faces
// tile 3, which is linked to end tile 4.
TEST_F(Completion, BildingBridgeCrossesWhenOutOfPiecesFacingTheEndTile) {
    enemy->_startPointGexa = tile(2);
    enemy->_endPointGexa = tile(4);
    enemy->NowGexaPlayerRay = tile(2);
    enemy->_ForwardGexaRay = tile(3);  // a neighbour of the end tile
    enemy->_NowResourse = 0;
    Complete(StateEnemy::BildingBridge);
    EXPECT_EQ(enemy->_nowIslandIndx, 1);
    EXPECT_EQ(enemy->_endPointGexa, nullptr);
}

TEST_F(Completion, BildingBridgeWithoutCrossing) {
    // Pieces left while facing a neighbour of the end tile: no crossing, back to gathering.
    enemy->_startPointGexa = tile(2);
    enemy->_endPointGexa = tile(4);
    enemy->_ForwardGexaRay = tile(3);
    // One piece is the only change in the crossing conditions from the test before, and it is
    // enough to prevent the crossing.
    enemy->_NowResourse = 1;
    gameplay_test::MakePickup(fixture.scene(), *world, enemy, tile(1));
    Complete(StateEnemy::BildingBridge);
    EXPECT_EQ(enemy->_nowIslandIndx, 0);
    EXPECT_EQ(enemy->_startPointGexa, tile(2)) << "the bridge is kept for the next attempt";
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToResource);

    // Working from the last island: the finish follows.
    enemy->_nowIslandIndx = 1;
    Complete(StateEnemy::BildingBridge);
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToFinish);
    EXPECT_TRUE(Marked(StateEnemy::MoveToFinish));
}

}  // namespace
