// The AI opponent: mission starts, the per-frame completion checks, arrival, advancing
// along the route, the per-step speed, the need drawn at launch and the mends that keep an
// opponent from standing idle for good.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gameplay/structure.h"
#include "platform/random/random.h"
#include "platform/trace/trace.h"
#include "tests/gameplay/support/ai_fixture.h"
#include "tests/gameplay/support/gameplay_fixture.h"

namespace {

using gameplay_test::Entry;
using gameplay_test::HexGrid;

// The height of a character above the tile it stands on. Arrival is measured against a point
// lifted by the same amount.
const glm::vec3 kLift(0.0f, 1.6f, 0.0f);

// Island 0: rows 0..2 of a 6 x 4 grid; rows 3..4 hidden; island 1: row 5 (the last island).
// In a level the hidden tiles count as island 0; here they carry a number no character
// works from, so that the island queries see island 0's raised tiles only (the tests that
// are about the hidden tiles give them back their 0).
class EnemyLogic : public ::testing::Test {
protected:
    EnemyLogic() : grid(fixture.scene(), 6, 4) {
        world = gameplay_test::MakeWorld(fixture.scene());
        for (Gexa* g : grid.tiles()) {
            world->_allGexa.push_back(g);
            // Integer division turns the index into a row of four tiles: 0 to 11 are rows 0 to 2,
            // 12 to 19 the hidden rows, and 20 to 23 row 5.
            const int row = g->_myIndex / 4;
            if (row <= 2) gameplay_test::RaiseAsIsland(g, 0);
            if (row == 5) gameplay_test::RaiseAsIsland(g, 1);
            if (row == 3 || row == 4) g->_islandIndex = kNoOnesIsland;
        }
        world->_maxIndexIsland = 1;
        world->_finishGexa = grid.at(5, 2);
        enemy = gameplay_test::MakeEnemy(fixture.scene(), glm::vec3(0.0f));
        StandOn(grid.at(0, 0));
        // Replaces the drawn need with a fixed one, so a test that sets three held pieces meets it
        // exactly.
        enemy->_resultResorceNeeded = 3;
    }
    // Sets the position and both tile fields together, so the frame logic sees a consistent place
    // without a ray being cast. Routes start from the last tile, and without it none is made.
    void StandOn(Gexa* tile) {
        enemy->transform()->position(tile->Position() + kLift);
        enemy->NowGexaPlayerRay = tile;
        enemy->_lastGexaPlayerRay = tile;
    }
    // Puts the opponent at its target (1.6 above it) and runs its frame logic.
    void ArriveAndUpdate() {
        if (platform::scene::Transform* target = enemy->Target()) {
            enemy->transform()->position(target->position() + kLift);
            // A target can also be a piece, which has no tile component; the tile fields then keep
            // their previous values. Without a target only the frame logic runs.
            if (Gexa* tile = target->gameObject()->GetComponent<Gexa>()) {
                enemy->NowGexaPlayerRay = tile;
                enemy->_lastGexaPlayerRay = tile;
            }
        }
        enemy->LogickUpdate();
    }
    // The entry is dereferenced unchecked, so the mission asked about must have one among the
    // opponent's choice settings.
    bool Marked(StateEnemy state) { return Entry(*enemy, state)->_inProgress; }
    // Call it before a bridge mission starts: the start and end tiles are picked then and kept
    // afterwards.
    void HiddenTilesCountAsIslandZero() {
        for (Gexa* g : grid.tiles())
            if (g->_islandIndex == kNoOnesIsland) g->_islandIndex = 0;
    }

    // Lies above the highest island index, 1, so it matches neither island.
    static constexpr int kNoOnesIsland = 9;
    // Declared before the grid, which is built from this fixture's scene; members are initialised
    // in the order of declaration.
    gameplay_test::GameplayFixture fixture;
    HexGrid grid;
    GexaHelper* world = nullptr;
    Enemy* enemy = nullptr;
};

// ---- Starting missions ----

TEST_F(EnemyLogic, FindResourcesHeadsForTheNearestOwnPiece) {
    // The farther piece is added first and the rival's lies closest of all, so neither taking the
    // first in the list nor ignoring ownership would give the expected target.
    gameplay_test::MakePickup(fixture.scene(), *world, enemy, grid.at(2, 3));
    AllocateRes* near = gameplay_test::MakePickup(fixture.scene(), *world, enemy, grid.at(1, 1));
    Unit* rival = gameplay_test::MakeEnemy(fixture.scene(), glm::vec3(30.0f));
    gameplay_test::MakePickup(fixture.scene(), *world, rival, grid.at(0, 1));  // not its own
    enemy->GetMeNewMisiion(StateEnemy::FindResources);
    EXPECT_EQ(enemy->_nowState, StateEnemy::FindResources);
    EXPECT_TRUE(Marked(StateEnemy::FindResources));
    EXPECT_EQ(enemy->Target(), near->transform()) << "the piece itself, no tile route";
}

TEST_F(EnemyLogic, AStartIsRefusedWhileAMissionIsInProgress) {
    enemy->GetMeNewMisiion(StateEnemy::MoveToRandomGex);
    ASSERT_TRUE(Marked(StateEnemy::MoveToRandomGex));
    // The mark of the running mission blocks this start, which leaves both the state and the marks
    // as they were.
    enemy->GetMeNewMisiion(StateEnemy::MoveToFinish);
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToRandomGex);
    EXPECT_FALSE(Marked(StateEnemy::MoveToFinish));
}

TEST_F(EnemyLogic, NoneStartsTheWeightedChoice) {
    // All entries get the same chance and a single one is flagged as a base mission, so the
    // outcome is fixed although the choice is a weighted draw.
    for (ChoisePart& part : enemy->_choiseSettings) {
        part._baseMission = part._state == StateEnemy::MoveToFinish;
        part._chance = 10.0f;
    }
    enemy->GetMeNewMisiion(StateEnemy::None);
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToFinish);
    EXPECT_TRUE(Marked(StateEnemy::MoveToFinish));
    EXPECT_EQ(enemy->RouteGoal(), world->_finishGexa);
}

TEST_F(EnemyLogic, MissionsThatDoNothingAreStillMarked) {
    // The mark is kept on the mission's entry, so an entry is added before the mission starts.
    ChoisePart shop;
    shop._state = StateEnemy::ShopCapture;
    enemy->_choiseSettings.push_back(shop);
    enemy->GetMeNewMisiion(StateEnemy::ShopCapture);
    EXPECT_EQ(enemy->_nowState, StateEnemy::ShopCapture);
    EXPECT_TRUE(Marked(StateEnemy::ShopCapture));
    EXPECT_EQ(enemy->Target(), nullptr);
}

TEST_F(EnemyLogic, TheBridgeStartAndEndAreChosenOnce) {
    // The end tile is settled first, from where the opponent stands; the start is then the tile of
    // its own island nearest to that end. From (0, 0) this gives (5, 0) and then (2, 0).
    enemy->_NowResourse = 3;
    enemy->GetMeNewMisiion(StateEnemy::MoveToStartBildingPoint);
    ASSERT_NE(enemy->_endPointGexa, nullptr);
    EXPECT_EQ(enemy->_endPointGexa->_islandIndex, 1);
    EXPECT_EQ(enemy->_endPointGexa, grid.at(5, 0)) << "the next island's tile nearest to the opponent";
    ASSERT_NE(enemy->_startPointGexa, nullptr);
    EXPECT_EQ(enemy->_startPointGexa, grid.at(2, 0)) << "its own island's tile nearest to that";
    EXPECT_EQ(enemy->_path.back(), enemy->_startPointGexa);

    Gexa* chosen = enemy->_startPointGexa;
    // Clearing the marks lets the mission start again. From the far side of the island a new
    // search would favour other tiles, so an unchanged start shows that the first choice was kept.
    enemy->ResetAllProgressMisiion();
    StandOn(grid.at(0, 3));
    enemy->GetMeNewMisiion(StateEnemy::MoveToStartBildingPoint);
    EXPECT_EQ(enemy->_startPointGexa, chosen);
}

TEST_F(EnemyLogic, OnIslandZeroTheBridgeStartsOnAHiddenTileNextToTheNextIsland) {
    HiddenTilesCountAsIslandZero();
    enemy->_NowResourse = 3;
    enemy->GetMeNewMisiion(StateEnemy::MoveToStartBildingPoint);
    ASSERT_NE(enemy->_startPointGexa, nullptr);
    // With the hidden rows counted as island 0, the nearest tile to the next island lies in row 4,
    // right beside row 5, rather than in row 2.
    EXPECT_EQ(enemy->_startPointGexa->_myIndex / 4, 4);
    EXPECT_FALSE(enemy->_startPointGexa->_isBuldingTrig);
    EXPECT_EQ(enemy->_path.back(), enemy->_startPointGexa) << "built on the way there";
}

TEST_F(EnemyLogic, MoveToResourceWithoutAPieceWanders) {
    enemy->GetMeNewMisiion(StateEnemy::MoveToResource);
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToRandomGex);
    EXPECT_TRUE(Marked(StateEnemy::MoveToRandomGex));
    // The mission that gave way must not stay marked, since a mark left behind would refuse later
    // starts.
    EXPECT_FALSE(Marked(StateEnemy::MoveToResource));
    ASSERT_FALSE(enemy->_path.empty());
    EXPECT_EQ(enemy->RouteGoal()->_islandIndex, 0);
    EXPECT_NE(enemy->RouteGoal(), grid.at(0, 0)) << "not the tile it stands on";
}

TEST_F(EnemyLogic, MoveToResourceRoutesToThePiecesTile) {
    gameplay_test::MakePickup(fixture.scene(), *world, enemy, grid.at(2, 2));
    enemy->GetMeNewMisiion(StateEnemy::MoveToResource);
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToResource);
    EXPECT_EQ(enemy->_path.back(), grid.at(2, 2));
    // The walk aims at the first tile of the route, unlike the search for pieces, which targets
    // the piece itself.
    EXPECT_EQ(enemy->Target(), enemy->_path.front()->transform());
}

TEST_F(EnemyLogic, FindNextPointNeedsATileBelow) {
    enemy->_lastGexaPlayerRay = nullptr;  // right after a throw
    gameplay_test::MakePickup(fixture.scene(), *world, enemy, grid.at(2, 2));
    enemy->GetMeNewMisiion(StateEnemy::MoveToResource);
    // A piece is lying on the island, so the empty route comes from the missing start tile alone.
    EXPECT_TRUE(enemy->_path.empty());
    EXPECT_EQ(enemy->Target(), nullptr);
}

TEST_F(EnemyLogic, TheNeedIsDrawnFromMinToBelowMax) {
    enemy->_minResourceMission = 3;
    enemy->_maxResourceMission = 6;
    std::set<int> seen;
    // Seeding makes every draw repeatable. Over 60 seeds the set has to hold 3, 4 and 5, which
    // shows that each value can come up and that the upper bound, 6, does not.
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        platform::random::Random::InitState(seed);
        enemy->RecalculateResourseNedeed();
        seen.insert(enemy->_resultResorceNeeded);
    }
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
    // With equal bounds the range is empty, and the lower bound is the result.
    enemy->_maxResourceMission = 3;
    enemy->RecalculateResourseNedeed();
    EXPECT_EQ(enemy->_resultResorceNeeded, 3);
}

TEST_F(EnemyLogic, EveryStartWritesAWorldTraceLine) {
    std::vector<std::string> lines;
    platform::trace::Trace::Enable(platform::trace::Category::World);
    platform::trace::Trace::SetSink([&](std::string_view, std::string_view text) { lines.emplace_back(text); });
    enemy->GetMeNewMisiion(StateEnemy::MoveToResource);  // none lying: it wanders instead
    // The sink refers to a local vector while the trace is shared by the whole process, so both
    // are undone before the test ends.
    platform::trace::Trace::SetSink(nullptr);
    platform::trace::Trace::DisableAll();
    const std::string name = enemy->gameObject()->name();
    // Two lines for one call: the requested mission is written before its fallback starts, and the
    // fallback then writes its own.
    EXPECT_EQ(lines, (std::vector<std::string>{"mission\t" + name + "\tMoveToResource",
                                               "mission\t" + name + "\tMoveToRandomGex"}));
}

// ---- Frame logic ----

TEST_F(EnemyLogic, ArrivalIsWithinThreeQuartersOfAUnit) {
    gameplay_test::MakePickup(fixture.scene(), *world, enemy, grid.at(2, 0));
    enemy->GetMeNewMisiion(StateEnemy::MoveToResource);
    ASSERT_GE(enemy->_path.size(), 2u);
    ASSERT_EQ(enemy->_indexPath, 0);
    // Includes the lift, so the offsets below are the whole distance: 0.8 is outside the 0.75
    // limit and 0.7 inside it.
    const glm::vec3 point = enemy->_path[0]->Position() + kLift;

    enemy->transform()->position(point + glm::vec3(0.8f, 0.0f, 0.0f));
    enemy->LogickUpdate();
    EXPECT_EQ(enemy->_indexPath, 0) << "0.8 units away: not there yet";

    enemy->transform()->position(point + glm::vec3(0.0f, 0.0f, 0.7f));
    enemy->LogickUpdate();
    EXPECT_EQ(enemy->_indexPath, 1) << "0.7 units away: arrived, on to the next point";
    EXPECT_EQ(enemy->Target(), enemy->_path[1]->transform());
}

TEST_F(EnemyLogic, MarkersFollowTheTargetAndTheOpponent) {
    platform::scene::GameObject* one = fixture.scene().CreateGameObject("one");
    platform::scene::GameObject* two = fixture.scene().CreateGameObject("two");
    enemy->_one.reset(one->transform());
    enemy->_two.reset(two->transform());
    gameplay_test::MakePickup(fixture.scene(), *world, enemy, grid.at(2, 0));
    enemy->GetMeNewMisiion(StateEnemy::MoveToResource);
    // Far from every route point, so this frame cannot count as an arrival and move the target on
    // before the markers are compared.
    enemy->transform()->position(glm::vec3(20.0f, 1.6f, 0.0f));
    enemy->LogickUpdate();
    EXPECT_EQ(one->transform()->position(), enemy->Target()->position() + kLift);
    EXPECT_EQ(two->transform()->position(), glm::vec3(20.0f, 1.6f, 0.0f));
}

TEST_F(EnemyLogic, WalkingARouteToThePieceThenTakingIt) {
    AllocateRes* piece = gameplay_test::MakePickup(fixture.scene(), *world, enemy, grid.at(2, 3));
    enemy->GetMeNewMisiion(StateEnemy::MoveToResource);
    const std::size_t points = enemy->_path.size();
    ASSERT_GE(points, 2u);
    // Stops one short of the end, because the last arrival changes the mission instead of the
    // index. A route of three points would step through indices 1 and 2 here.
    for (std::size_t i = 0; i + 1 < points; ++i) {
        ArriveAndUpdate();
        EXPECT_EQ(enemy->_indexPath, static_cast<int>(i + 1));
        EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToResource);
    }
    ArriveAndUpdate();  // the last point: the piece's tile
    EXPECT_EQ(enemy->_nowState, StateEnemy::FindResources);
    EXPECT_EQ(enemy->Target(), piece->transform());
    // A piece target is not a route point: it is never advanced past.
    ArriveAndUpdate();
    EXPECT_EQ(enemy->_nowState, StateEnemy::FindResources);
    EXPECT_EQ(enemy->Target(), piece->transform());
}

TEST_F(EnemyLogic, PerFrameCompletions) {
    // Enough pieces while looking for more: on to the bridge.
    gameplay_test::MakePickup(fixture.scene(), *world, enemy, grid.at(2, 3));
    enemy->GetMeNewMisiion(StateEnemy::FindResources);
    enemy->_NowResourse = 3;
    enemy->LogickUpdate();
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToStartBildingPoint);

    // Wandering or heading for a piece without a target: complete.
    enemy->ResetAllProgressMisiion();
    // Back below the need, so the check for enough pieces does not send the opponent to the bridge
    // again.
    enemy->_NowResourse = 0;
    enemy->GetMeNewMisiion(StateEnemy::MoveToRandomGex);
    enemy->SetTarget(nullptr);
    enemy->LogickUpdate();
    EXPECT_EQ(enemy->_nowState, StateEnemy::FindResources) << "its piece lies on the island";

    enemy->ResetAllProgressMisiion();
    enemy->GetMeNewMisiion(StateEnemy::MoveToResource);
    enemy->SetTarget(nullptr);
    enemy->LogickUpdate();
    EXPECT_EQ(enemy->_nowState, StateEnemy::FindResources);
}

TEST_F(EnemyLogic, TheBridgeMissionsCompleteAtTheirTiles) {
    enemy->_NowResourse = 3;
    enemy->GetMeNewMisiion(StateEnemy::MoveToStartBildingPoint);
    Gexa* start = enemy->_startPointGexa;
    Gexa* end = enemy->_endPointGexa;
    // The guard bounds the loop, so a mission that never completes fails the check below instead
    // of hanging the test.
    for (int guard = 0; guard < 20 && enemy->_nowState == StateEnemy::MoveToStartBildingPoint; ++guard)
        ArriveAndUpdate();
    ASSERT_EQ(enemy->_nowState, StateEnemy::BildingBridge);
    EXPECT_EQ(enemy->NowGexaPlayerRay, start);
    EXPECT_EQ(enemy->_path.back(), end);
    // Walking the bridge (the tiles are taken by the character core as it goes).
    for (int guard = 0; guard < 20 && enemy->_nowState == StateEnemy::BildingBridge; ++guard) ArriveAndUpdate();
    EXPECT_EQ(enemy->_nowIslandIndx, 1) << "crossed onto the end tile";
    // Crossing clears the start tile, while a plain progress reset keeps it. The next bridge can
    // then choose its own.
    EXPECT_EQ(enemy->_startPointGexa, nullptr);
    // Island 1 holds no piece of its own: it wanders there.
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToRandomGex);
    EXPECT_EQ(enemy->RouteGoal()->_islandIndex, 1);
}

TEST_F(EnemyLogic, NothingHappensWhileThrownFightingOrDead) {
    enemy->GetMeNewMisiion(StateEnemy::MoveToRandomGex);
    // Wandering without a target would normally complete on the next frame, so an unchanged
    // mission shows that the frame logic was skipped.
    enemy->SetTarget(nullptr);
    enemy->_isDead = true;
    enemy->LogickUpdate();
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToRandomGex);
    EXPECT_TRUE(Marked(StateEnemy::MoveToRandomGex));
    enemy->_isDead = false;
    enemy->_flyAfterPvp = true;
    enemy->LogickUpdate();
    EXPECT_TRUE(Marked(StateEnemy::MoveToRandomGex));
}

TEST_F(EnemyLogic, ResetPathClearsTheRouteAndTheTarget) {
    gameplay_test::MakePickup(fixture.scene(), *world, enemy, grid.at(2, 3));
    enemy->GetMeNewMisiion(StateEnemy::MoveToResource);
    ArriveAndUpdate();
    // One point is walked first so that the index is not already 0 when the reset is checked.
    ASSERT_EQ(enemy->_indexPath, 1);
    enemy->ResetPath();
    EXPECT_TRUE(enemy->_path.empty());
    EXPECT_EQ(enemy->_indexPath, 0);
    EXPECT_EQ(enemy->Target(), nullptr);
}

TEST_F(EnemyLogic, PerStepSpeed) {
    enemy->_maxSpeed = 4.0f;
    enemy->LogickFixedUpdate();
    EXPECT_FLOAT_EQ(enemy->_nowSpeed, 4.0f);
    enemy->_unitStoped = true;
    // The base step clears the stop only when the ray ahead finds a tile; none here.
    enemy->LogickFixedUpdate();
    EXPECT_FLOAT_EQ(enemy->_nowSpeed, 0.0f);
    // Lifts the stop first, so the zero speed that follows comes from death alone.
    enemy->_unitStoped = false;
    enemy->_isDead = true;
    enemy->LogickFixedUpdate();
    EXPECT_FLOAT_EQ(enemy->_nowSpeed, 0.0f);
}

TEST_F(EnemyLogic, FreeTravelShop) {
    platform::scene::GameObject* shopRoot = fixture.scene().CreateGameObject("Shop_3");
    // The component sits on a child called "shop", so finding "Shop_3" in the log shows that the
    // parent's name is written.
    platform::scene::GameObject* shopObject = fixture.scene().CreateGameObject("shop", shopRoot->transform());
    Shop* shop = shopObject->AddComponent<Shop>();
    shop->_targetGexa = grid.at(1, 1);
    enemy->_ForwardGexaRay = grid.at(1, 2);
    // Drops whatever the setup logged, so the single match has to come from the call below.
    fixture.log().Clear();
    enemy->FreeTravelShop(shop);
    EXPECT_EQ(fixture.log().Find("Shop_3").size(), 1u) << fixture.log().Dump();
    EXPECT_EQ(enemy->_lastgexaTravel, grid.at(1, 2));
    EXPECT_EQ(enemy->_nowState, StateEnemy::None) << "nothing else changes";
}

// ---- An opponent never stands idle for good ----

TEST_F(EnemyLogic, WithoutAPieceToFindItWanders) {
    enemy->GetMeNewMisiion(StateEnemy::FindResources);
    // The start itself leaves the target empty. The fallback comes with the next frame's logic,
    // whereas heading for a resource falls back within the start.
    EXPECT_EQ(enemy->Target(), nullptr);
    enemy->LogickUpdate();
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToRandomGex);
    EXPECT_NE(enemy->Target(), nullptr);
}

TEST_F(EnemyLogic, NoNextIslandSendsTheBridgeStartBackToGathering) {
    StandOn(grid.at(5, 0));
    // StandOn sets the tile but not the island number, which decides where the next island is
    // looked for.
    enemy->_nowIslandIndx = 1;  // the last island
    enemy->_NowResourse = 3;
    enemy->GetMeNewMisiion(StateEnemy::MoveToStartBildingPoint);
    // A failed start leaves neither a bridge tile nor a route, and the following frame uses that
    // to choose another mission.
    EXPECT_EQ(enemy->_startPointGexa, nullptr);
    EXPECT_FALSE(enemy->HasRoute());
    enemy->LogickUpdate();
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToRandomGex) << "no piece of its own there: it wanders";
    EXPECT_EQ(enemy->RouteGoal()->_islandIndex, 1);
}

TEST_F(EnemyLogic, ARouteThatStopsShortOfTheBridgeEndSendsItBackToGathering) {
    enemy->_NowResourse = 3;
    gameplay_test::MakePickup(fixture.scene(), *world, enemy, grid.at(1, 1));
    // Both ends are given by hand, so the bridge mission can be started without the walk that
    // normally picks them.
    enemy->_startPointGexa = grid.at(2, 1);
    enemy->_endPointGexa = grid.at(5, 1);
    // Rows 3 and 4 are blocked: the walk toward the end tile ends on the island's edge.
    for (int c = 0; c < 4; ++c) {
        // Blocking all eight tiles of the two rows cuts island 1 off, so the route has to end on
        // island 0.
        grid.at(3, c)->_isimpassable = true;
        grid.at(4, c)->_isimpassable = true;
    }
    StandOn(grid.at(2, 1));
    enemy->GetMeNewMisiion(StateEnemy::BildingBridge);
    ASSERT_TRUE(enemy->HasRoute());
    // Guards the setup: if the route reached the end tile, the mission would complete normally and
    // the fallback would go untested.
    ASSERT_NE(enemy->_path.back(), grid.at(5, 1));
    for (int guard = 0; guard < 20 && enemy->_nowState == StateEnemy::BildingBridge; ++guard) ArriveAndUpdate();
    EXPECT_EQ(enemy->_nowState, StateEnemy::MoveToResource);
    EXPECT_EQ(enemy->_path.back(), grid.at(1, 1));
    EXPECT_EQ(enemy->_startPointGexa, grid.at(2, 1)) << "the bridge is kept";
}

TEST_F(EnemyLogic, ARouteMissionWithAStaleTargetAndNoRouteCompletes) {
    platform::scene::GameObject* stale = fixture.scene().CreateGameObject("stale");
    // An old target hides the failure from a check for a missing target. The mission can be given
    // up only by noticing that it has no route.
    enemy->SetTarget(stale->transform());
    enemy->_lastGexaPlayerRay = nullptr;  // no route can be made
    gameplay_test::MakePickup(fixture.scene(), *world, enemy, grid.at(2, 2));
    enemy->GetMeNewMisiion(StateEnemy::MoveToResource);
    ASSERT_EQ(enemy->Target(), stale->transform());
    enemy->LogickUpdate();
    // The piece on its island decides what follows: it goes looking for pieces rather than
    // wandering.
    EXPECT_EQ(enemy->_nowState, StateEnemy::FindResources);
}

}  // namespace
