/*
 * Exercises a tower that characters pay for one piece at a time, inside a small simulated world
 * stepped frame by frame. The fixture registers one tower with the world's helper and puts a
 * player and an enemy outside it; tests then either push pieces in directly, with no frames
 * passing, or move a character inside and let frames do the work. Ownership, block colours, cash
 * and flag height are read back from the tower's own fields. The later tests check the helper's
 * searches over its list of towers and the cost table, the latter without a world.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gameplay/castle.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/structure.h"
#include "gameplay/unit.h"
#include "platform/time/time.h"
#include "tests/gameplay/support/structure_world.h"

namespace {

using gameplay_test::StructureWorld;
using platform::scene::GameObject;
constexpr auto& kCastleAt = gameplay_test::kSite;
constexpr auto& kInCastle = gameplay_test::kInSite;
constexpr auto& kAway = gameplay_test::kOutside;

// No level creates a castle: the tests set one up the way a level would have to.
class CastleTower : public ::testing::Test {
protected:
    // The root is moved before Init, because the flag and block heights checked later are world
    // positions. The helper's two lists are handed to Init, which enters the tower in both. The
    // closing frame lets the per-frame update run once before a test begins.
    void SetUp() override {
        GameObject* root = world.Instantiate("templates/castle.json");
        root->transform()->position(kCastleAt);
        castle = root->GetComponent<Castle>();
        base = world.AddTile(kCastleAt - glm::vec3(0.0f, 1.0f, 0.0f));
        GexaHelper& helper = world.helper();
        castle->Init(base, helper._allCastleStr, helper._allCastle, nullptr);
        // The lambda captures this local copy of the pointer, so it does not depend on the fixture
        // object itself.
        Castle* c = castle;
        world.EveryFrame([c] { c->CustomUpdate(); });
        a = world.AddPlayer(kAway);
        b = world.AddEnemy(kAway + glm::vec3(0.0f, 0.0f, 4.0f));
        // The block rates differ, 10 against 7, so a cash total shows whose rate was applied. Only
        // the player gets a per-second rate here, and the tests of timed pay use the player.
        a->_cashPerBlock = 10;
        a->_cashPerSecond = 3;
        a->_captureColor = glm::vec4(0.1f, 0.2f, 0.3f, 1.0f);
        b->_cashPerBlock = 7;
        b->_captureColor = glm::vec4(0.9f, 0.8f, 0.7f, 1.0f);
        world.RunFrame();
    }
    // Init leaves the blocks hidden, so the count equals the blocks paid for so far. Repainting a
    // block that already shows does not change it.
    int Shown() const {
        int n = 0;
        for (const CellCastle& cell : castle->_allObjCellCastle) n += cell._Mr->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
    // Hands pieces over one by one without running a frame, so neither the hand-over delay nor the
    // timed pay plays a part. A piece the tower refuses stays with the unit.
    void Deposit(Unit& unit, int count) {
        for (int i = 0; i < count; ++i) {
            StructureWorld::GivePieces(unit, 1);
            castle->AddResourceCastle(&unit);
        }
    }

    StructureWorld world;
    Castle* castle = nullptr;
    Gexa* base = nullptr;
    Unit* a = nullptr;
    Unit* b = nullptr;
};

TEST_F(CastleTower, InitStacksHiddenBlocksFromTheFlagAndRegistersTheTower) {
    ASSERT_EQ(castle->_allObjCellCastle.size(), 6u);
    EXPECT_EQ(castle->BlockCount(), 6);
    EXPECT_EQ(castle->_targetGexa, base);
    EXPECT_EQ(world.helper()._allCastle, std::vector<Castle*>{castle});
    // Stops the test here on a wrong size, since the next line indexes the first element.
    ASSERT_EQ(world.helper()._allCastleStr.size(), 1u);
    EXPECT_EQ(world.helper()._allCastleStr[0], castle);
    EXPECT_TRUE(castle->_allGexaHp.empty());
    EXPECT_EQ(castle->_startFlagPosition, castle->_flagTr->position());
    EXPECT_FLOAT_EQ(castle->_animCastle->speed, 1.0f / 0.5f);
    for (std::size_t i = 0; i < castle->_allObjCellCastle.size(); ++i) {
        const CellCastle& cell = castle->_allObjCellCastle[i];
        ASSERT_NE(cell._Mr, nullptr);
        EXPECT_EQ(cell._unit, nullptr);
        EXPECT_FALSE(cell._Mr->gameObject()->activeSelf());
        // The renderer sits on a child of the block. Showing a block switches that child, while
        // the parent object carries the height in the stack.
        GameObject* block = cell._Mr->transform()->parent()->gameObject();
        EXPECT_EQ(block->transform()->parent(), castle->_parentCastleFundament.get());
        // Blocks are 0.3 apart starting at the flag's height: block 0 is level with the flag's
        // start and block 5 is 1.5 above it.
        EXPECT_NEAR(block->transform()->position().y, castle->_startFlagPosition.y + 0.3f * static_cast<float>(i),
                    1e-4f);
    }
    EXPECT_FALSE(castle->MaxLevel());
    EXPECT_TRUE(castle->EnoughResoureForUpgrade(a));
}

TEST_F(CastleTower, SixDepositsOfOneCharacterShowSixBlocksInItsColourEarnItsCashAndFinishTheTower) {
    Deposit(*a, 6);
    EXPECT_EQ(Shown(), 6);
    for (const CellCastle& cell : castle->_allObjCellCastle) {
        EXPECT_EQ(cell._unit, a);
        EXPECT_EQ(cell._Mr->sharedMaterial()->color(), a->_captureColor);
    }
    // Six blocks at 10 each. No frame has run since the deposits, so no timed pay is mixed in.
    EXPECT_EQ(a->_currentCash, 60);
    EXPECT_EQ(a->_NowResourse, 0);
    EXPECT_TRUE(castle->MaxLevel());
    EXPECT_EQ(castle->_animCastle->TriggerCount("GInput"), 6);
    EXPECT_EQ(castle->_lastMaxIndex, 5);
    // The flag goes by the number of blocks, 6 x 0.3 = 1.8 above its start. The comparison is
    // exact, so a height summed up block by block could fail through rounding alone.
    EXPECT_EQ(castle->_newflagPosition.y, castle->_startFlagPosition.y + 0.3f * 6.0f);
    EXPECT_FLOAT_EQ(castle->_targetFire->localScale().x, 15.0f);
    // The fire goes by the index of the top block, not the count: 0.5 + 0.3 x 5 = 2.0.
    EXPECT_FLOAT_EQ(castle->_targetFire->localPosition().y, 0.5f + 0.3f * 5.0f);
    EXPECT_EQ(world.log().Find("ShowBlock").size(), 6u);
    // A finished tower takes no more.
    Deposit(*a, 1);
    EXPECT_EQ(a->_NowResourse, 1);
    EXPECT_EQ(a->_currentCash, 60);
}

TEST_F(CastleTower, ASecondCharacterRepaintsFromTheBottomAndResetsTheCashWaiting) {
    Deposit(*a, 3);
    // Planted by hand: the tower is unfinished and no frames run, so nothing would have built up
    // by itself.
    castle->_castleCash = 12;
    Deposit(*b, 1);
    EXPECT_EQ(castle->_allObjCellCastle[0]._unit, b);
    EXPECT_EQ(castle->_allObjCellCastle[0]._Mr->sharedMaterial()->color(), b->_captureColor);
    EXPECT_EQ(castle->_allObjCellCastle[1]._unit, a);
    EXPECT_EQ(castle->_castleCash, 0);
    // Each deposit takes the lowest block that is not yet the depositor's, so the second one moves
    // on to block 1. The tower does not grow meanwhile: three blocks still show, and the enemy has
    // earned 2 x 7 = 14.
    Deposit(*b, 1);
    EXPECT_EQ(castle->_allObjCellCastle[1]._unit, b);
    EXPECT_EQ(castle->_allObjCellCastle[2]._unit, a);
    EXPECT_EQ(Shown(), 3);
    EXPECT_EQ(b->_currentCash, 14);
    // On a finished tower the blocks change hands the same way when shown directly.
    Deposit(*a, 6);
    // By the same rule, two of the six deposits win back blocks 0 and 1 and three add blocks 3 to
    // 5. The tower is complete after five, and the sixth piece is refused.
    ASSERT_TRUE(castle->MaxLevel());
    // Called directly because a deposit on a finished tower is refused before any block changes.
    castle->ShowBlock(b);
    EXPECT_EQ(castle->_allObjCellCastle[0]._unit, b);
    EXPECT_EQ(castle->_realIndex, 0);
}

TEST_F(CastleTower, TheHandOverDepositsOnePieceEveryDelayWhileStandingInIt) {
    StructureWorld::GivePieces(*a, 3);
    Unit* unit = a;
    world.EveryFrame([unit] { unit->CastleInteraction(); });
    StructureWorld::MoveTo(*a, kInCastle);
    world.RunUntil([&] { return a->_nowCastle == castle; }, 10);
    EXPECT_EQ(castle->_LastUnitOwnerStruct, a);  // the first visitor owns it
    std::vector<float> times;
    // Three changes are recorded below only if all three pieces are still held at this point, so
    // the first hand-over must come after the frame in which the visit is noticed.
    int held = a->_NowResourse;
    world.RunUntil(
        [&] {
            if (a->_NowResourse != held) times.push_back(platform::time::Time::time());
            held = a->_NowResourse;
            return held == 0;
        },
        300);
    ASSERT_EQ(times.size(), 3u);
    // The tolerance of 0.05 s is three frames at 60 frames a second.
    EXPECT_NEAR(times[1] - times[0], 0.5f, 0.05f);
    EXPECT_NEAR(times[2] - times[1], 0.5f, 0.05f);
    EXPECT_EQ(Shown(), 3);
    StructureWorld::MoveTo(*a, kAway);
    world.RunFrames(3);
    EXPECT_EQ(a->_nowCastle, nullptr);
}

TEST_F(CastleTower, AFinishedTowerPaysItsOwnerEverySecondAndTheOwnerCollectsByEntering) {
    // A first visit to the unfinished tower makes the player its owner. The player then leaves
    // before the tower is completed, because an owner standing inside receives no timed pay.
    StructureWorld::MoveTo(*a, kInCastle);
    world.RunUntil([&] { return a->_nowCastle == castle; }, 10);
    StructureWorld::MoveTo(*a, kAway);
    world.RunUntil([&] { return !a->_nowCastle; }, 10);
    Deposit(*a, 6);
    ASSERT_TRUE(castle->_isTowerFinished);
    const int cashBefore = a->_currentCash;
    // Three and a half seconds hold payments at 0, 1, 2 and 3 seconds, four times 3 = 12. The
    // extra half second keeps the count away from the edge of a payment.
    world.RunFrames(60 * 3 + 30);  // away: paid at once, then after each second
    EXPECT_EQ(castle->_castleCash, 4 * 3);
    EXPECT_TRUE(castle->_cashCounter->gameObject()->activeSelf());
    EXPECT_EQ(castle->_cashCounter->text, "12");
    StructureWorld::MoveTo(*a, kInCastle);
    world.RunUntil([&] { return a->_nowCastle == castle; }, 10);
    EXPECT_EQ(a->_currentCash, cashBefore + 12);
    EXPECT_EQ(castle->_castleCash, 0);
    world.RunFrames(60 * 2);
    EXPECT_EQ(castle->_castleCash, 0);  // no pay while the owner is inside
    StructureWorld::MoveTo(*a, kAway);
    world.RunUntil([&] { return !a->_nowCastle; }, 10);
    // Two frames are enough because pay resumes at once on leaving; the next payment is a full
    // second away, so exactly 3 is waiting.
    world.RunFrames(2);
    EXPECT_EQ(castle->_castleCash, 3);  // paying again
}

TEST_F(CastleTower, TheFlagClimbsTowardItsTarget) {
    Deposit(*a, 2);
    const float start = castle->_flagTr->position().y;
    const float target = castle->_newflagPosition.y;
    ASSERT_GT(target, start);
    world.RunFrame();
    // One frame covers 1/30 of the distance left. Two blocks put the target 0.6 up, so the first
    // step is about 0.02.
    const float t = 2.0f / 60.0f;  // clamp01(frame time x _speedUp)
    EXPECT_NEAR(castle->_flagTr->position().y, start + (target - start) * t, 1e-4f);
    // Each frame leaves 29/30 of the gap, so the flag nears its target without a fixed arrival
    // time. After 300 frames less than 0.0001 of the 0.6 remains.
    world.RunFrames(300);
    EXPECT_NEAR(castle->_flagTr->position().y, target, 1e-3f);
}

TEST_F(CastleTower, RepaintingBySidePaintsTowerFlagBlocksAndTiles) {
    Gexa* t1 = world.AddTile({5, 0, 5});
    castle->_allGexaHp = {t1};
    // Four deposits leave two blocks hidden, and the loop below expects those to be repainted as
    // well.
    Deposit(*a, 4);
    struct Case {
        Unit* unit;
        std::size_t light, dark, flag;
        Owner side;
    };
    // The enemy comes first, so the player's pass has to replace materials and tile ownership that
    // are already set.
    for (const Case& c : {Case{b, 2, 3, 1, Owner::Enemy}, Case{a, 0, 1, 0, Owner::Player}}) {
        castle->RecolorCastle(c.unit);
        EXPECT_EQ(castle->_LastUnitOwnerStruct, c.unit);
        // Walls have two slots (slot 0 takes it), the roof one (it becomes its material).
        EXPECT_EQ(castle->_light[0]->sharedMaterials()[0], castle->_castleBlockMaterial[c.light]);
        EXPECT_EQ(castle->_light[0]->sharedMaterials().size(), 2u);
        EXPECT_EQ(castle->_darkList[0]->sharedMaterials(),
                  std::vector<Castle::MaterialPtr>{castle->_castleBlockMaterial[c.dark]});
        EXPECT_EQ(castle->_flag->sharedMaterials()[1], castle->_flagMaterials[c.flag]);
        // Materials alternate up the stack: blocks 0, 2 and 4 take the dark one, blocks 1, 3 and 5
        // the light one.
        for (std::size_t i = 0; i < castle->_allObjCellCastle.size(); ++i)
            EXPECT_EQ(castle->_allObjCellCastle[i]._Mr->sharedMaterial(),
                      castle->_castleBlockMaterial[i % 2 == 1 ? c.light : c.dark])
                << i;
        EXPECT_EQ(t1->_unitOwner, c.unit);
        EXPECT_EQ(t1->_owner, c.side);
        EXPECT_TRUE(castle->_casTmp->gameObject()->activeSelf());
    }
}

TEST_F(CastleTower, TheNearestTowerTileIsTheFirstOfTheClosest) {
    EXPECT_EQ(castle->GiveMeLowActiveGexa(a), nullptr);
    const glm::vec3 at = a->transform()->position();
    Gexa* far = world.AddTile(at + glm::vec3(5, 0, 0));
    Gexa* nearA = world.AddTile(at + glm::vec3(0, 0, 2));
    Gexa* nearB = world.AddTile(at + glm::vec3(0, 0, -2));
    // The far tile leads the list, so taking the first entry would fail. The other two are both 2
    // units away, and the tie goes to the one listed earlier.
    castle->_allGexaHp = {far, nearA, nearB};
    EXPECT_EQ(castle->GiveMeLowActiveGexa(a), nearA);
}

TEST_F(CastleTower, WorldManagerQueriesFindTowersAndStructures) {
    GexaHelper& helper = world.helper();
    Shop* shop = world.PlaceShop(kCastleAt + glm::vec3(0, 0, 20), 5, Owner::None);
    // The shop query answers with this tile, not with the shop, so the shop needs one to be found.
    shop->_targetGexa = world.AddTile(kCastleAt + glm::vec3(0, -1, 20));
    // Nobody has visited the tower yet: it is everyone's to capture.
    EXPECT_TRUE(helper.HaveCastleForCapture(a));
    EXPECT_FALSE(helper.HaveCastleForUpgrade(a));
    EXPECT_EQ(helper.GiveMeLowCastle(a), castle);
    EXPECT_EQ(helper.GiveMeTargetGexaStructure(a, StructureInquiry::OtherCastle), base);
    // The query also writes to the unit: besides returning the tile, it records the structure the
    // unit is now after.
    EXPECT_EQ(a->_missionCaptureCastle, castle);
    EXPECT_EQ(helper.GiveMeTargetGexaStructure(a, StructureInquiry::MyCastle), nullptr);
    EXPECT_EQ(helper.GiveMeTargetGexaStructure(a, StructureInquiry::Shop), shop->_targetGexa);
    EXPECT_EQ(a->_missionShop, shop);

    // Ownership is set directly in place of a visit. The tower stops being a capture target for
    // its owner but stays one for the enemy.
    castle->_LastUnitOwnerStruct = a;
    EXPECT_FALSE(helper.HaveCastleForCapture(a));
    EXPECT_TRUE(helper.HaveCastleForCapture(b));
    EXPECT_TRUE(helper.HaveCastleForUpgrade(a));
    EXPECT_EQ(helper.GiveMeTargetGexaStructure(a, StructureInquiry::MyCastle), base);
    EXPECT_EQ(a->_missionUpgrdeCastle, castle);
    // Completing the tower ends its use as an upgrade target, even for its owner.
    Deposit(*a, 6);
    EXPECT_FALSE(helper.HaveCastleForUpgrade(a));
    EXPECT_EQ(helper.GiveMeTargetGexaStructure(a, StructureInquiry::MyCastle), nullptr);

    Gexa* own = world.AddTile({9, 0, 9});
    EXPECT_EQ(helper.WhoCastleThisSpawngexa(own), nullptr);
    EXPECT_EQ(helper.WhoCastleOwnerThisGexa(own), nullptr);
    // A tile leads to a tower only through the tower's own tile list, and the owner reported is
    // the tower's.
    castle->_allGexaHp = {own};
    EXPECT_EQ(helper.WhoCastleThisSpawngexa(own), castle);
    EXPECT_EQ(helper.WhoCastleOwnerThisGexa(own), a);
    EXPECT_EQ(helper.GiveMeCastleList(), std::vector<Castle*>{castle});
}

TEST(CastleQueries, WithoutTowersEveryQueryFindsNothing) {
    StructureWorld world;
    Unit* player = world.AddPlayer({0, 1.6f, 0});
    GexaHelper& helper = world.helper();
    EXPECT_FALSE(helper.HaveCastleForCapture(player));
    EXPECT_FALSE(helper.HaveCastleForUpgrade(player));
    EXPECT_EQ(helper.GiveMeLowCastle(player), nullptr);
    for (StructureInquiry kind : {StructureInquiry::MyCastle, StructureInquiry::OtherCastle, StructureInquiry::Shop})
        EXPECT_EQ(helper.GiveMeTargetGexaStructure(player, kind), nullptr);
    EXPECT_EQ(player->_missionShop, nullptr);
    EXPECT_EQ(helper.WhoCastleOwnerThisGexa(nullptr), nullptr);
}

TEST(CastleConfig, TheCostComesFromTheFirstMatchingLevelAndLineOrIsOne) {
    CastleConfig config;
    config._myCastleUpgrade = {
        {1, {{{0, 5}}, {{1, 7}}}},
        {2, {{{1, 9}}}},
        {2, {{{3, 11}}}},
    };
    struct Case {
        int level, line, cost;
    };
    for (const Case& c : {Case{1, 0, 5}, Case{1, 1, 7}, Case{2, 1, 9}, Case{2, 3, 11}, Case{1, 3, 1}, Case{4, 0, 1}})
        EXPECT_EQ(config.GiveMeCost(c.level, c.line), c.cost) << c.level << " " << c.line;
}

}  // namespace
