// The hex tile: visibility and growth, owner colours, the index label, the palette blend,
// neighbours, and the nearest-element search.
#include <gtest/gtest.h>

#include "gameplay/gexa.h"
#include "gameplay/unit.h"
#include "platform/log/engine_log.h"
#include "platform/time/time.h"
#include "tests/gameplay/support/world_fixture.h"

namespace {

using gameplay_test::WorldFixture;
using platform::assets::Json;
using platform::time::Time;

Json Spawn(const char* side, int tile) { return {{"_owner", side}, {"_index", tile}}; }

// A 4 x 4 world with the player on tile 5 and two opponents on tiles 6 and 9 (all hidden).
class GexaTest : public ::testing::Test {
protected:
    // Tile 10 is none of the spawn tiles, so the tests start from one that no character holds. The
    // characters register in the order of the spawn list: index 0 is the player, 1 and 2 are the
    // opponents.
    void SetUp() override {
        world = f.Build({{"_x", 4},
                         {"_y", 4},
                         {"_UnitSpawn", Json::array({Spawn("Player", 5), Spawn("Enemy", 6), Spawn("Enemy", 9)})},
                         {"_enemyNames", Json::array({"Rex", "Nova"})}});
        ASSERT_NE(world, nullptr);
        ASSERT_EQ(world->_allUnit.size(), 3u);
        tile = world->GiveMeGexa(10);
    }
    // Reads x alone, so a test that cares about uneven scaling has to look at the whole vector.
    float Scale() const { return tile->_scaleTarget->localScale().x; }
    WorldFixture f;
    GexaHelper* world = nullptr;
    Gexa* tile = nullptr;
};

TEST_F(GexaTest, GrowingWithADelayStaysHiddenThenScalesLinearly) {
    Unit* claimant = world->_allUnit[1];
    // The claim must come first: StartBulding does nothing for a unit that is not the tile's
    // current target.
    tile->NowTargetUnit(claimant);
    const float start = Time::time();
    tile->StartBulding(0.5f, claimant);
    EXPECT_TRUE(tile->_isBuldingTrig);
    EXPECT_TRUE(tile->_mR->gameObject()->activeSelf());
    // The stored time is when growth begins, not when the call was made, so the delay is already
    // included.
    EXPECT_NEAR(tile->_starChangeSizeTime, start + 0.5f, 1e-5f);
    // The small margin ends the loop before a frame that would land on the start of growth through
    // rounding.
    while (Time::time() < start + 0.5f - 1e-4f) {
        f.RunFrame();
        EXPECT_EQ(Scale(), 0.0f) << "at " << Time::time() - start;
    }
    // Linear over _destroyTimer (0.4 s on the authored tile).
    while (!tile->_isFormedComplete) {
        f.RunFrame();
        // The scale is the share of _destroyTimer that has passed: 0.1 s into a 0.4 s growth gives
        // 0.25.
        const float expected = std::clamp((Time::time() - tile->_starChangeSizeTime) / tile->_destroyTimer, 0.0f, 1.0f);
        // Asked again because the frame just run may have completed the tile, which sets the full
        // scale.
        if (!tile->_isFormedComplete) {
            EXPECT_NEAR(Scale(), expected, 1e-4f);
        }
        // Keeps a tile that never completes from looping forever.
        ASSERT_LT(Time::time(), start + 2.0f);
    }
    EXPECT_TRUE(tile->_isBuldingCompleeteStatus);
    EXPECT_EQ(Scale(), 1.0f);
    // Delay and growth add up, so with 0.4 s of growth the tile is complete no earlier than 0.9 s
    // after the call.
    EXPECT_GE(Time::time(), start + 0.5f + tile->_destroyTimer - 1e-4f);
    EXPECT_TRUE(tile->_mColl->isTrigger()) << "the grow routine does not make the tile solid";
}

TEST_F(GexaTest, GrowingWithoutDelayIsFullSizeAtOnceAndNeverFormed) {
    tile->PlathormIsPhVisible(true, 0.0f);
    EXPECT_EQ(Scale(), 1.0f);
    // Sixty frames would be ample for a delayed growth to finish, so the flag staying false shows
    // that no grow routine runs on this path.
    f.RunFrames(60);
    EXPECT_FALSE(tile->_isFormedComplete);
    tile->PlathormIsPhVisible(false, 0.0f);
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_FALSE(tile->_mR->gameObject()->activeSelf());
}

TEST_F(GexaTest, OnlyTheClaimantStartsBuildingAndOnlyOnce) {
    Unit* claimant = world->_allUnit[1];
    Unit* other = world->_allUnit[2];
    tile->StartBulding(0.2f, claimant);
    EXPECT_FALSE(tile->_isBuldingTrig) << "no claimant yet";
    tile->NowTargetUnit(claimant);
    tile->StartBulding(0.2f, other);
    EXPECT_FALSE(tile->_isBuldingTrig);
    tile->StartBulding(0.2f, claimant);
    EXPECT_TRUE(tile->_isBuldingTrig);
    // A later call with a longer delay must not move the start, or repeated calls could put off
    // the growth again and again.
    const float first = tile->_starChangeSizeTime;
    f.RunFrame();
    tile->StartBulding(0.9f, claimant);
    EXPECT_EQ(tile->_starChangeSizeTime, first) << "a second StartBulding does nothing";
}

TEST_F(GexaTest, OwnerColourFollowsTheOwningCharactersRegistrationIndex) {
    Gexa* a = world->GiveMeGexa(10);
    Gexa* b = world->GiveMeGexa(11);
    // The character is set before the side, because the colour comes from _unitOwner and not from
    // the Owner value, which is the same for both opponents.
    a->_unitOwner = world->_allUnit[1];
    a->Owner(Owner::Enemy);
    b->_unitOwner = world->_allUnit[2];
    b->Owner(Owner::Enemy);
    for (Gexa* t : {a, b}) {
        EXPECT_EQ(t->Owner(), Owner::Enemy);
        // An owned tile swaps models: its own mesh goes off and _otherGexa, which carries the
        // owner's colour in its second material, comes on.
        EXPECT_FALSE(t->_mR->gameObject()->activeSelf());
        EXPECT_TRUE(t->_otherGexa->activeSelf());
    }
    const auto colourOf = [](Gexa* t) { return t->_otherGexaMesh->sharedMaterials().at(1)->color(); };
    EXPECT_EQ(colourOf(a), UnitColor(1));
    EXPECT_EQ(colourOf(b), UnitColor(2));
    EXPECT_NE(colourOf(a), colourOf(b)) << "two opponents, two colours";
    // Another character takes it over: the colour follows.
    a->_unitOwner = world->_allUnit[0];
    a->Owner(Owner::Player);
    EXPECT_EQ(colourOf(a), UnitColor(0));
}

TEST_F(GexaTest, IndexLabelCoordinatesAndSpawnTime) {
    // The 4 x 4 world uses indices 0 to 15, so 77 collides with no other tile, and 10 has no
    // holder until it is given back.
    tile->SetIndex(77, true);
    EXPECT_EQ(tile->_myIndex, 77);
    EXPECT_TRUE(tile->_tMesh->gameObject()->activeSelf());
    EXPECT_EQ(tile->_tMesh->text, "77");
    EXPECT_EQ(world->GiveMeGexa(77), tile) << "the lookup follows a changed index";
    EXPECT_EQ(world->GiveMeGexa(10), nullptr);
    tile->SetIndex(10, false);
    EXPECT_FALSE(tile->_tMesh->gameObject()->activeSelf());
    EXPECT_EQ(world->GiveMeGexa(10), tile);
    tile->SetXY(3, 9);
    EXPECT_EQ(tile->_X, 3);
    EXPECT_EQ(tile->_Y, 9);
    // One call sets both times, so the next resource is timed from the spawn.
    tile->SetSpawnTime(4.5f);
    EXPECT_EQ(tile->_nowTimeGexaSpawn, 4.5f);
    EXPECT_EQ(tile->_timerNextGexaResource, 4.5f);
    tile->CreateMyBaseCell(3.0f, 2, nullptr);
    EXPECT_TRUE(tile->_isCastle);
}

TEST_F(GexaTest, NamePropertyLogsTheParentsName) {
    // Drops the lines logged while the world was built, so exactly one is left to check.
    f.log().Clear();
    tile->Name("ignored");
    ASSERT_EQ(f.log().lines().size(), 1u);
    // The argument is not used for the text: the parent's name is logged whatever is passed in.
    EXPECT_EQ(f.log().lines()[0].text, "Tiles");
    EXPECT_EQ(f.log().lines()[0].type, platform::log::LogType::Log);
}

TEST_F(GexaTest, NeighbourSpawnRaisesTheRingAsBlocked) {
    // Tile 5 lies inside the 4 x 4 grid and so has all six neighbours; a border tile would have
    // fewer.
    Gexa* centre = world->GiveMeGexa(5);
    centre->NeighborSpawn();
    ASSERT_EQ(centre->_gexaNeighbor.size(), 6u);
    for (Gexa* n : centre->_gexaNeighbor) {
        EXPECT_EQ(n->_scaleTarget->localScale(), glm::vec3(1.0f));
        EXPECT_TRUE(n->_isBlockCapture && n->_isBuldingTrig);
        EXPECT_FALSE(n->_mColl->isTrigger());
    }
    // Only the ring is raised; the centre does not mark itself as building.
    EXPECT_FALSE(centre->_isBuldingTrig);
}

TEST_F(GexaTest, ResourceDisplayPositionIsSavedAndRestored) {
    const glm::vec3 saved = tile->_startPositionResourse;
    EXPECT_EQ(saved, tile->_partGexaResource->transform()->position());
    // Both position and visibility are spoiled first, so the checks show that ShowResource
    // restores each of them.
    tile->_partGexaResource->transform()->position(saved + glm::vec3(0, 3, 0));
    tile->_partGexaResource->SetActive(false);
    tile->ShowResource(true, true);
    EXPECT_EQ(tile->_partGexaResource->transform()->position(), saved);
    EXPECT_TRUE(tile->_partGexaResource->activeSelf());
}

TEST_F(GexaTest, PaletteBlendMovesTowardTheEntryAndEndsOnIt) {
    VColor target{"Goal", {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    platform::render::Material& material = tile->_mR->material();
    const glm::vec4 from = material.GetColor("_Color");
    const float start = Time::time();
    // The routine is started by hand with the current time as its start, so the blend's progress
    // is measured from this frame.
    tile->StartCoroutine(tile->ChangeMaterial(target, 0.5f, start));
    f.RunFrame();
    const glm::vec4 after1 = material.GetColor("_Color");
    EXPECT_NE(after1, from);
    // After one frame the colour has to be nearer the goal without being required to be there,
    // which tells a blend from a jump.
    EXPECT_LT(glm::distance(after1, target._1), glm::distance(from, target._1));
    f.RunFrames(40);
    // This flag marks the blend as done, and it is what makes the second blend below end without
    // touching the material.
    EXPECT_TRUE(tile->_changeColor);
    EXPECT_EQ(material.GetColor("_Color"), target._1);
    EXPECT_EQ(material.GetColor("_HColor"), target._2);
    EXPECT_EQ(material.GetColor("_SColor"), target._3);
    // Once blended, a new blend ends at once.
    tile->StartCoroutine(
        tile->ChangeMaterial(VColor{"Other", glm::vec4(0.5f), glm::vec4(0.5f), glm::vec4(0.5f)}, 0.5f, Time::time()));
    f.RunFrames(40);
    EXPECT_EQ(material.GetColor("_Color"), target._1);
}

TEST(GexaNeighbours, ATileFoundByTwoProbesIsListedTwice) {
    // P1 and P2 are 0.1 apart, so both probes hit the same tile, while P0 points to where a 1 x 2
    // world has none. The mask 256 is bit 8, matching the tile's layer 8; with another layer the
    // probes would find nothing.
    core_test::AssetsCopy copy;
    copy.Write("templates/twice_tile.json", R"({"object": {"name": "Tile", "id": "tile", "layer": 8, "components": [
        {"type": "HexPrismCollider", "fields": {"isTrigger": true}},
        {"type": "Gexa", "fields": {"_mColl": {"ref": "tile"}, "_gexaLM": 256,
                                    "_helpOverlapTr": [{"ref": "p0"}, {"ref": "p1"}, {"ref": "p2"}]}}],
        "children": [{"name": "P0", "id": "p0", "transform": {"position": [1.5, 0, -0.8660254]}},
                     {"name": "P1", "id": "p1", "transform": {"position": [0, 0, 1.7320508]}},
                     {"name": "P2", "id": "p2", "transform": {"position": [0.1, 0, 1.7320508]}}]}})");
    WorldFixture f(copy.root());
    GexaHelper* world = f.Build({{"_gexaPrefab", "templates/twice_tile.json"}, {"_x", 1}, {"_y", 2}});
    ASSERT_NE(world, nullptr);
    const auto& neighbours = world->GiveMeGexa(0)->_gexaNeighbor;
    // The list has one entry per successful probe and is not made unique, so code that walks it
    // may handle the same neighbour twice.
    ASSERT_EQ(neighbours.size(), 2u);
    EXPECT_EQ(neighbours[0], world->GiveMeGexa(1));
    EXPECT_EQ(neighbours[1], world->GiveMeGexa(1));
}

// ---- Nearest element ----

struct Point : IElementForSearch {
    explicit Point(glm::vec3 at) : at_(at) {}
    glm::vec3 Position() const override { return at_; }
    glm::vec3 at_;
};
// Shares the interface but not the type with Point, so the conversion to Point fails for it. It
// sits at the origin, where the searches start.
struct OtherPoint : IElementForSearch {
    glm::vec3 Position() const override { return glm::vec3(0.0f); }
};

TEST(FindClosestElement, EmptyTiesAndConversion) {
    std::vector<Point*> none;
    EXPECT_EQ(Tools::FindClosestElement<Point>(none, glm::vec3(0.0f)), nullptr);
    // From the origin, a and b are both 1 away and c only 0.5, so c wins although it comes last in
    // the list.
    Point a({1, 0, 0}), b({-1, 0, 0}), c({0, 0, 0.5f});
    std::vector<Point*> tie = {&a, &b};
    EXPECT_EQ(Tools::FindClosestElement<Point>(tie, glm::vec3(0.0f)), &a) << "ties keep the earlier element";
    std::vector<Point*> three = {&a, &b, &c};
    EXPECT_EQ(Tools::FindClosestElement<Point>(three, glm::vec3(0.0f)), &c);
    OtherPoint o;
    std::vector<IElementForSearch*> mixed = {&a, &o};
    // The nearest element is chosen first and converted afterwards. The other point at distance 0
    // beats a at 1, and the search does not fall back to a.
    EXPECT_EQ(Tools::FindClosestElement<Point>(mixed, glm::vec3(0.0f)), nullptr) << "the nearest is not a Point";
    // Seen from x = 2, a is 1 away and the other point 2, so the same list now gives a Point.
    EXPECT_EQ(Tools::FindClosestElement<Point>(mixed, glm::vec3(2, 0, 0)), &a);
}

}  // namespace
