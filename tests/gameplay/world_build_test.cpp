// The world build: grid, neighbours, islands, characters, dealing, shops, goal building,
// decor, and how a level that breaks the build's expectations is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "gameplay/allocate_res.h"
#include "gameplay/gexa.h"
#include "gameplay/structure.h"
#include "gameplay/unit.h"
#include "platform/log/engine_log.h"
#include "tests/gameplay/support/world_fixture.h"

namespace {

using gameplay_test::kOffsetX;
using gameplay_test::kOffsetZ;
using gameplay_test::kPopravka;
using gameplay_test::WorldFixture;
using platform::assets::Json;

// CountCell counts rings around the centre tile: a value of 1 around tile 12 of a 5 x 5 grid
// raises seven tiles, the centre and its six neighbours. The ring is smaller where the grid ends.
Json IslandRecord(int number, int centre, int cells) {
    return {{"index_Island_Number", number}, {"CentreNumbGexa", centre}, {"CountCell", cells}};
}
// The side is given as text, as in a level's own data. Tile 0 is a special value here: a spawn
// record that names it creates no character, so tests that need a character must use another tile.
Json Spawn(const char* side, int tile) { return {{"_owner", side}, {"_index", tile}}; }
// One record lays a countX by countY grid of pickups on the tile, 0.4 apart both ways, so
// Pickups(41, 2, 2) makes four of them.
Json Pickups(int tile, int countX, int countY) {
    return {{"_numb", tile}, {"_countX", countX}, {"_countY", countY}, {"offsetX", 0.4}, {"offsetY", 0.4}};
}

// _x is the number of rows and _y the number of columns. Tiles are numbered row by row, so an
// index splits into row and column by dividing by the column count.
TEST(WorldBuild, GridOfThreeRowsAndFourColumns) {
    WorldFixture f;
    GexaHelper* world = f.Build({{"_x", 3}, {"_y", 4}});
    ASSERT_NE(world, nullptr);
    EXPECT_FLOAT_EQ(world->HRespawn, 0.2f);
    EXPECT_NEAR(world->_offsetX, kOffsetX, 1e-5f);
    EXPECT_NEAR(world->_offsetZ, kOffsetZ, 1e-5f);
    EXPECT_NEAR(world->_popravka, kPopravka, 1e-5f);
    ASSERT_EQ(world->_allGexa.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        Gexa* tile = world->_allGexa[static_cast<std::size_t>(i)];
        EXPECT_EQ(tile->_myIndex, i);
        // With four columns, tile 6 gives 6 / 4 = 1 and 6 % 4 = 2: row 1, column 2.
        EXPECT_EQ(tile->_X, i / 4);
        EXPECT_EQ(tile->_Y, i % 4);
        EXPECT_EQ(tile->gameObject()->name(), std::to_string(i));
        EXPECT_EQ(tile->_partGexaResource->name(), "R_" + std::to_string(i));
        EXPECT_EQ(tile->_costCapture, 1);
        // A grid without islands raises nothing, so each tile must be in its hidden state: a
        // trigger collider, a zero scale, the renderer's object off and no owner.
        EXPECT_TRUE(tile->_mColl->isTrigger()) << "hidden tiles are triggers";
        EXPECT_EQ(tile->_scaleTarget->localScale(), glm::vec3(0.0f));
        EXPECT_FALSE(tile->_mR->gameObject()->activeSelf());
        EXPECT_FALSE(tile->_tMesh->gameObject()->activeSelf()) << "index labels are off without _showIndex";
        EXPECT_EQ(tile->_owner, Owner::None);
        // The lookups by index and by transform must lead to the same tile object.
        EXPECT_EQ(world->GiveMeGexa(i), tile);
        EXPECT_EQ(world->GiveMeGexa(tile->transform()), tile);
    }
    // Tile 5 is row 1, column 1. Rows advance along x and columns along z, and an odd row is moved
    // back by the correction, hence one row step in x and one column step less the correction in
    // z.
    const glm::vec3 p5 = world->GiveMeGexa(5)->Position();
    EXPECT_NEAR(p5.x, kOffsetX, 1e-4f);
    EXPECT_NEAR(p5.z, kOffsetZ - kPopravka, 1e-4f);
    // The last valid index is 11, so 12 is the first one past the end. An index out of range and a
    // null transform both give null instead of failing.
    EXPECT_EQ(world->GiveMeGexa(12), nullptr);
    EXPECT_EQ(world->GiveMeGexa(-1), nullptr);
    EXPECT_EQ(world->GiveMeGexa(static_cast<const platform::scene::Transform*>(nullptr)), nullptr);
    EXPECT_EQ(f.ErrorLines(), 0) << f.log().Dump();
}

TEST(WorldBuild, NeighboursOfTheThreeByFourGrid) {
    WorldFixture f;
    GexaHelper* world = f.Build({{"_x", 3}, {"_y", 4}});
    ASSERT_NE(world, nullptr);
    // Tile 5 (row 1, column 1) has all six; odd rows are shifted toward lower columns, so
    // their neighbours in the rows around are the columns c - 1 and c (c and c + 1 for even rows).
    std::set<int> around5;
    for (Gexa* n : world->GiveMeGexa(5)->_gexaNeighbor) around5.insert(n->_myIndex);
    // For row 1, column 1 the rows around offer columns 0 and 1: tiles 0 and 1 above, 8 and 9
    // below. Tiles 4 and 6 are the two in the same row.
    EXPECT_EQ(around5, (std::set<int>{0, 1, 4, 6, 8, 9}));
    // The set above would hide a neighbour entered twice, so the length of the list itself is
    // checked as well.
    EXPECT_EQ(world->GiveMeGexa(5)->_gexaNeighbor.size(), 6u);
    // Corners and edges: only the tiles that exist, each found by its one probe.
    const std::map<int, std::set<int>> expected = {
        {0, {1, 4, 5}}, {3, {2, 7}}, {4, {0, 5, 8}}, {11, {7, 10}}, {8, {4, 5, 9}}};
    // Tile 4 is row 1, column 0. Its neighbours in the rows around would be columns -1 and 0, of
    // which just tiles 0 and 8 exist, and tile 5 is the one beside it. Tile 8 starts an even row,
    // so it keeps both 4 and 5.
    for (const auto& [index, neighbours] : expected) {
        std::set<int> found;
        for (Gexa* n : world->GiveMeGexa(index)->_gexaNeighbor) found.insert(n->_myIndex);
        EXPECT_EQ(found, neighbours) << "tile " << index;
        EXPECT_EQ(world->GiveMeGexa(index)->_gexaNeighbor.size(), neighbours.size()) << "tile " << index;
    }
}

// The island with the highest number gets the finish role and is left out of the dealing. When
// island 0 is the sole island, neither a finish nor a dealt pickup may result, although a
// character and pickups are present.
TEST(WorldBuild, IslandZeroOnlyRaisesWithoutFinishOrDealing) {
    WorldFixture f;
    GexaHelper* world = f.Build({{"_x", 5},
                                 {"_y", 5},
                                 {"_island", Json::array({IslandRecord(0, 12, 1)})},
                                 {"_UnitSpawn", Json::array({Spawn("Player", 12)})},
                                 {"_resGexIndexes", Json::array({Pickups(13, 1, 2)})}});
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->_maxIndexIsland, 0);
    EXPECT_EQ(world->_finishGexa, nullptr);
    // The 1 x 2 record makes two pickups. They exist in the world's list even though nobody owns
    // them.
    ASSERT_EQ(world->allAllocateres.size(), 2u);
    for (AllocateRes* res : world->allAllocateres) EXPECT_EQ(res->_unitOwner, nullptr);
    int raised = 0;
    for (Gexa* tile : world->_allGexa) {
        // _isCheckFormed tells raised tiles from hidden ones, so the checks below apply to the
        // island alone.
        if (!tile->_isCheckFormed) continue;
        ++raised;
        // Raising a tile turns its collider from a trigger into a solid one.
        EXPECT_FALSE(tile->_mColl->isTrigger());
        EXPECT_TRUE(tile->_isBlockCapture && tile->_isBuldingTrig && tile->_isBuldingCompleeteStatus);
        EXPECT_EQ(tile->_scaleTarget->localScale(), glm::vec3(1.0f));
        EXPECT_EQ(tile->_owner, Owner::None);
        // Standing on a tile does not claim it: this holds for tile 12 too, where the player was
        // placed.
        EXPECT_EQ(tile->_unitOwner, nullptr);
    }
    // Tile 12 is row 2, column 2, an even row, so the raised tiles are 12, 11, 13, 7, 8, 17 and
    // 18. The grid has room for the full ring.
    EXPECT_EQ(raised, 7) << "the centre and its ring";
    // The count starts at one record and grows by one for each dealt island; here no island is
    // dealt.
    EXPECT_EQ(world->_combine.size(), 1u);
}

// Islands 0, 1 and 2 on a 5 x 12 grid; pickups on one tile of each island.
class ThreeIslands : public ::testing::Test {
protected:
    // The centres 25, 29 and 33 are columns 1, 5 and 9 of row 2. Being four columns apart, the
    // islands share no tile. Tiles 37, 41 and 45 are the same columns of row 3, each within the
    // ring of its own centre, and the three spawns all stand on island 0.
    void SetUp() override {
        world =
            f.Build({{"_x", 5},
                     {"_y", 12},
                     {"_island", Json::array({IslandRecord(0, 25, 1), IslandRecord(1, 29, 1), IslandRecord(2, 33, 1)})},
                     {"_UnitSpawn", Json::array({Spawn("Player", 25), Spawn("Enemy", 24), Spawn("Enemy", 26)})},
                     {"_enemyNames", Json::array({"Rex", "Nova"})},
                     {"_resGexIndexes", Json::array({Pickups(37, 1, 7), Pickups(41, 2, 2), Pickups(45, 1, 3)})}});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // pointer without checking it again.
        ASSERT_NE(world, nullptr);
    }
    // GoogleTest creates a new fixture object for each test, so what one test changes on tiles,
    // pickups or characters does not reach the next.
    WorldFixture f;
    GexaHelper* world = nullptr;
};

TEST_F(ThreeIslands, IslandsTakeTheirNumbersAndTheLastCentreIsTheFinish) {
    EXPECT_EQ(world->_maxIndexIsland, 2);
    EXPECT_EQ(world->_finishGexa, world->GiveMeGexa(33));
    // The centres lie four apart, so the expected number follows from the index: (33 - 25) / 4 =
    // 2.
    for (int centre : {25, 29, 33}) EXPECT_EQ(world->GiveMeGexa(centre)->_islandIndex, (centre - 25) / 4);
    EXPECT_EQ(world->_combine.size(), 3u) << "one record, then one per dealt island";
}

TEST_F(ThreeIslands, PickupsOfIslandsZeroAndOneAreDealtInTurn) {
    ASSERT_EQ(world->_allUnit.size(), 3u);
    // The three records make 1 x 7, 2 x 2 and 1 x 3 pickups.
    ASSERT_EQ(world->allAllocateres.size(), 7u + 4u + 3u);
    // Pickups that were not dealt are counted under the null character, which lets the same map
    // prove that the last island was left alone.
    std::map<int, std::map<const Unit*, int>> shares;  // island -> character -> pickups
    for (Gexa* tile : world->_allGexa)
        for (AllocateRes* res : tile->_resourcesAllocate) ++shares[tile->_islandIndex][res->_unitOwner];
    // Seven pickups on island 0 over three characters: 3, 2, 2, first registered first.
    EXPECT_EQ(shares[0][world->_allUnit[0]], 3);
    EXPECT_EQ(shares[0][world->_allUnit[1]], 2);
    EXPECT_EQ(shares[0][world->_allUnit[2]], 2);
    // Four pickups give 2, 1, 1, so the dealing starts again at the first character on every dealt
    // island. Had it gone on from island 0, whose seventh pickup went to the first character, the
    // shares would be 1, 2, 1.
    EXPECT_EQ(shares[1][world->_allUnit[0]], 2);
    EXPECT_EQ(shares[1][world->_allUnit[1]], 1);
    EXPECT_EQ(shares[1][world->_allUnit[2]], 1);
    EXPECT_EQ(shares[2][nullptr], 3) << "the highest island is not dealt";
    for (AllocateRes* res : world->allAllocateres)
        if (res->_unitOwner) {
            // The owner's colour sits in the second material slot, so there must be at least two
            // slots before slot 1 is read. Pickups without an owner are skipped, as there is no
            // character whose colour they could take.
            const auto& materials = res->_mR->sharedMaterials();
            ASSERT_GE(materials.size(), 2u);
            EXPECT_EQ(materials[1]->color(), UnitColor(res->_unitOwner->indexUnit));
        }
}

TEST_F(ThreeIslands, CharactersRegisterInOrderAndOpponentsAreNamed) {
    ASSERT_EQ(world->_allUnit.size(), 3u);
    EXPECT_EQ(world->_player, world->_allUnit[0]);
    // A character's indexUnit is its place in _allUnit, and colours and opponents' names are
    // looked up by it. Registration order therefore has to follow the order of the spawn records.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(world->_allUnit[static_cast<std::size_t>(i)]->indexUnit, i);
    // The world's own counter holds the number the next character would get.
    EXPECT_EQ(world->_indexUnit, 3);
    Unit* first = world->_allUnit[1];
    Unit* second = world->_allUnit[2];
    // The object name counts from one: the character with index 1 becomes Enemy_2.
    EXPECT_EQ(first->gameObject()->name(), "Enemy_2");
    EXPECT_EQ(second->gameObject()->name(), "Enemy_3");
    // The name list holds opponents alone and the player takes index 0, so character k reads entry
    // k - 1: index 1 reads entry 0.
    EXPECT_EQ(first->_tmpRes->text, "Rex");
    EXPECT_EQ(second->_tmpRes->text, "Nova");
    EXPECT_EQ(world->gameObject()->name(), "World") << "the world manager above the characters keeps its name";
    EXPECT_EQ(world->_allUnit[0]->_RespawnGexa, world->GiveMeGexa(25));
    EXPECT_EQ(first->_RespawnGexa, world->GiveMeGexa(24));
    const glm::vec3 spawn = world->GiveMeGexa(24)->Position();
    // Characters start more than one unit above their tile and straight over it, so height must
    // differ while x must agree.
    EXPECT_GT(first->transform()->position().y, spawn.y + 1.0f);
    EXPECT_NEAR(first->transform()->position().x, spawn.x, 1e-4f);
    EXPECT_EQ(f.ErrorLines(), 0) << f.log().Dump();
}

// A second record for a tile adds to its pickups rather than replacing them. The test also fixes
// what this does to the world's list, which code that counts or walks allAllocateres has to
// expect.
TEST(WorldBuild, ATileNamedByTwoPickupRecordsGetsBothGrids) {
    WorldFixture f;
    GexaHelper* world = f.Build({{"_x", 5},
                                 {"_y", 5},
                                 {"_island", Json::array({IslandRecord(0, 12, 1), IslandRecord(1, 0, 0)})},
                                 {"_UnitSpawn", Json::array({Spawn("Player", 12)})},
                                 {"_resGexIndexes", Json::array({Pickups(13, 1, 2), Pickups(13, 2, 3)})}});
    ASSERT_NE(world, nullptr);
    Gexa* tile = world->GiveMeGexa(13);
    // The first record makes 1 x 2 and the second 2 x 3 pickups, and the tile holds all eight, the
    // first grid in front.
    ASSERT_EQ(tile->_resourcesAllocate.size(), 8u);
    EXPECT_TRUE(tile->_isSpawnRes);
    // After each record the tile's whole list is appended to the world's: two entries first, then
    // all eight, which include the first two again. Entries 0 and 1 therefore return as entries 2
    // and 3.
    ASSERT_EQ(world->allAllocateres.size(), 2u + 8u) << "the first grid's pickups are listed twice";
    EXPECT_EQ(world->allAllocateres[0], world->allAllocateres[2]);
    EXPECT_EQ(world->allAllocateres[1], world->allAllocateres[3]);
    // The 2 x 3 grid: x offsets 0 and offsetX, z offsets 0, offsetY and 2 offsetY, one up.
    const glm::vec3 at = tile->Position();
    for (int a = 0; a < 2; ++a)
        for (int j = 0; j < 3; ++j) {
            // The leading 2 skips the first grid. Within the second, j runs fastest: a = 1 and j =
            // 2 give 2 + 3 + 2 = 7, the last of the eight, at 0.4 in x and 0.8 in z from the tile.
            const glm::vec3 p = tile->_resourcesAllocate[static_cast<std::size_t>(2 + a * 3 + j)]->_startSpawnPosition;
            EXPECT_NEAR(p.x, at.x + 0.4f * static_cast<float>(a), 1e-4f);
            EXPECT_NEAR(p.y, at.y + 1.0f, 1e-4f);
            EXPECT_NEAR(p.z, at.z + 0.4f * static_cast<float>(j), 1e-4f);
        }
}

// Tile 0 exists in this grid, yet a spawn record naming it counts as having no place. Such records
// and those without a side are passed over silently, unlike a record whose tile lies outside the
// grid, which is reported.
TEST(WorldBuild, SpawnRecordsWithTileZeroOrNoSideCreateNoCharacter) {
    WorldFixture f;
    GexaHelper* world =
        f.Build({{"_x", 4},
                 {"_y", 4},
                 {"_island", Json::array({IslandRecord(0, 5, 1)})},
                 {"_UnitSpawn", Json::array({Spawn("Player", 5), Spawn("Enemy", 0), Spawn("None", 6)})}});
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->_allUnit.size(), 1u);
    EXPECT_EQ(f.ErrorLines(), 0) << f.log().Dump();
}

TEST(WorldBuild, ShopsRaiseTheirRingAndEnemyShopsBelongToTheLastOpponent) {
    WorldFixture f;
    // A record creates one shop for each tile it lists, so three records give four shops. All four
    // tiles lie in column 2 of rows 3 to 6, so the rings overlap and tile 22, for one, is both a
    // shop tile and part of the rings of 17 and 27.
    const Json shops = Json::array(
        {{{"_shops", Json::array({{{"_owner", "Enemy"}, {"_floorAmount", 3}, {"_index", Json::array({22, 27})}},
                                  {{"_owner", "Player"}, {"_unique", true}, {"_index", Json::array({17})}},
                                  {{"_owner", "None"}, {"_index", Json::array({32})}}})}}});
    GexaHelper* world =
        f.Build({{"_x", 7},
                 {"_y", 5},
                 {"_UnitSpawn", Json::array({Spawn("Player", 1), Spawn("Enemy", 2), Spawn("Enemy", 3)})},
                 {"_enemyNames", Json::array({"Rex", "Nova"})},
                 {"_settShop", shops}});
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->_allShopsStr.size(), 4u);
    ASSERT_EQ(world->_allShops.size(), 4u);
    // Characters 1 and 2 are the opponents; an enemy shop record names just a side, and the build
    // settles on the later of the two.
    Unit* lastOpponent = world->_allUnit[2];
    for (Shop* shop : world->_allShops) {
        Gexa* tile = shop->_targetGexa;
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->_isShop && tile->_PermamentBulding && tile->_isBuldingTrig);
        EXPECT_EQ(tile->_Shop, shop);
        EXPECT_FALSE(tile->_mColl->isTrigger());
        // A ring tile may itself carry another shop, so the flags checked here are the ones that
        // both kinds of tile must have.
        for (Gexa* ring : tile->_gexaNeighbor) {
            EXPECT_TRUE(ring->_isBlockCapture && ring->_isBuldingTrig);
            EXPECT_FALSE(ring->_mColl->isTrigger());
        }
        // The shop stands one unit above the centre of its tile.
        EXPECT_NEAR(glm::distance(shop->transform()->position(), tile->Position() + glm::vec3(0, 1, 0)), 0.0f, 1e-4f);
        if (shop->_shopOwner == Owner::Enemy) {
            EXPECT_EQ(shop->_shopOwnerRef, lastOpponent);
            EXPECT_EQ(shop->_maxGexFloors, 3);
            // Shops of one record share a parent object, so tiles 22 and 27 both hang under
            // Shop_0, while the other two records get parents of their own.
            EXPECT_EQ(shop->transform()->parent()->gameObject()->name(), "Shop_0");
        } else if (shop->_shopOwner == Owner::Player) {
            EXPECT_EQ(shop->_shopOwnerRef, world->_player);
            EXPECT_TRUE(shop->_unique);
            EXPECT_EQ(shop->transform()->parent()->gameObject()->name(), "Shop_1");
        } else {
            EXPECT_EQ(shop->_shopOwnerRef, nullptr);
            EXPECT_EQ(shop->transform()->parent()->gameObject()->name(), "Shop_2");
        }
    }
}

TEST(WorldBuild, GoalBuildingAndDecorIslands) {
    WorldFixture f;
    // The goal stands on the centre of island 1, the decor ring surrounds tile 24 and the single
    // decoration goes on tile 9, in the ring of island 0. The three areas share no tile, so a
    // count by island index cannot mix them up.
    GexaHelper* world =
        f.Build({{"_x", 7},
                 {"_y", 7},
                 {"_island", Json::array({IslandRecord(0, 8, 1), IslandRecord(1, 40, 1)})},
                 {"_UnitSpawn", Json::array({Spawn("Player", 8)})},
                 {"_castle",
                  {{"_prefab", "templates/goal_building.json"}, {"_gexaIndex", 40}, {"_relativePosition", {0, 1, 0}}}},
                 {"_decorObjects", Json::array({{{"_prefab", "templates/decor_mountain.json"},
                                                 {"_gexaIndex", 24},
                                                 {"_radius", 1},
                                                 {"_cancellGexas", Json::array({25})}}})},
                 {"_decorPrefabs", Json::array({"templates/decor_tree.json"})},
                 {"_decorIndexes", Json::array({9})}});
    ASSERT_NE(world, nullptr);
    Gexa* goalTile = world->GiveMeGexa(40);
    Shop* goal = nullptr;
    // The goal building is found through its tile, since it is placed below it in the scene tree.
    for (Shop* s : goalTile->GetComponentsInChildren<Shop>(true)) goal = s;
    ASSERT_NE(goal, nullptr);
    EXPECT_TRUE(goal->_castle);
    EXPECT_EQ(goal->_targetGexa, goalTile);
    EXPECT_EQ(goal->_shopOwnerRef, nullptr) << "the goal building gets no owner from the build";
    int decor = 0;
    // Tiles of a decor island take the index of its centre tile as their island index, which is
    // how they are told from the numbered islands.
    for (Gexa* tile : world->_allGexa)
        if (tile->_islandIndex == 24) {
            ++decor;
            EXPECT_TRUE(tile->_isimpassable && tile->_isBlockCapture);
        }
    // The centre and its six neighbours make seven, less the cancelled one: 16, 17, 23, 24, 30 and
    // 31.
    EXPECT_EQ(decor, 6) << "the ring of tile 24 but the cancelled tile 25";
    EXPECT_FALSE(world->GiveMeGexa(25)->_isimpassable);
    // With a single prefab in the list, the random choice has one possible result.
    EXPECT_TRUE(world->GiveMeGexa(9)->_isimpassable) << "random decoration";
    EXPECT_EQ(f.ErrorLines(), 0) << f.log().Dump();
}

// Two ways to leave tiles out of an island are covered: naming a tile, and cutting a circle around
// one. Tiles 23 and 31 both touch the centre, so without these settings they would be raised.
TEST(WorldBuild, CutOutsAndCancelledTilesStayHidden) {
    WorldFixture f;
    const Json island = {{"index_Island_Number", 0},
                         {"CentreNumbGexa", 24},
                         {"CountCell", 2},
                         {"CancellGaxaNumb", Json::array({23})},
                         {"_DellSettings", Json::array({{{"_radiusDell", 0.5}, {"_indexDellCentre", 31}}})}};
    GexaHelper* world = f.Build({{"_x", 7}, {"_y", 7}, {"_island", Json::array({island})}});
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->GiveMeGexa(24)->_isCheckFormed);
    EXPECT_FALSE(world->GiveMeGexa(23)->_isCheckFormed);
    EXPECT_FALSE(world->GiveMeGexa(31)->_isCheckFormed);
    // Tile 25 borders the cut-out centre 31 and must stay raised: a radius of 0.5 does not reach
    // the next tile.
    EXPECT_TRUE(world->GiveMeGexa(25)->_isCheckFormed);
}

// ---- Levels that break the build's expectations ----

struct BrokenLevel {
    // Shown by the trace in a failure message, to tell which case of the loop it came from.
    const char* what;
    // Holds just the fields that matter to the case; the loop adds the grid and the island.
    Json fields;
    const char* record;  // named in the one error line
};

TEST(WorldBuild, EachBrokenExpectationIsOneErrorLineAndTheBuildGoesOn) {
    const Json island = Json::array({IslandRecord(0, 12, 1)});
    // The grid has tiles 0 to 24, so 25, 40, 99, 250 and -3 lie outside it. Where a list mixes
    // good and bad entries, the expected record name carries the position of the bad one: 250 is
    // entry 1 behind the valid 7. The opponent on tile 99 also has no name in the level, and still
    // one line is expected.
    const std::vector<BrokenLevel> cases = {
        {"player not first",
         {{"_UnitSpawn", Json::array({Spawn("Enemy", 11), Spawn("Player", 12)})},
          {"_enemyNames", Json::array({"Rex"})}},
         "_UnitSpawn[0]"},
        {"fewer names than opponents",
         {{"_UnitSpawn", Json::array({Spawn("Player", 12), Spawn("Enemy", 11), Spawn("Enemy", 13)})},
          {"_enemyNames", Json::array({"Rex"})}},
         "_enemyNames"},
        {"character on no tile",
         {{"_UnitSpawn", Json::array({Spawn("Player", 12), Spawn("Enemy", 99)})}},
         "_UnitSpawn[1]"},
        {"shop on no tile",
         {{"_settShop",
           Json::array({{{"_shops", Json::array({{{"_owner", "None"}, {"_index", Json::array({7, 250})}}})}}})}},
         "_settShop[0]._shops[0]._index[1]"},
        {"goal building on no tile",
         {{"_castle", {{"_prefab", "templates/goal_building.json"}, {"_gexaIndex", 25}}}},
         "_castle"},
        {"decor island on no tile",
         {{"_decorObjects", Json::array({{{"_prefab", "templates/decor_rock.json"}, {"_gexaIndex", -3}}})}},
         "_decorObjects[0]"},
        {"decor index on no tile",
         {{"_decorPrefabs", Json::array({"templates/decor_rock.json"})}, {"_decorIndexes", Json::array({3, 40})}},
         "_decorIndexes[1]"},
    };
    for (const BrokenLevel& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world and log for each case keep the line counts from adding up over the loop.
        WorldFixture f;
        Json fields = c.fields;
        fields["_x"] = 5;
        fields["_y"] = 5;
        fields["_island"] = island;
        GexaHelper* world = f.Build(fields, "Level_Broken");
        ASSERT_NE(world, nullptr);
        const auto lines = f.log().FindContaining("GexaHelper: Level_Broken: ");
        ASSERT_EQ(lines.size(), 1u) << f.log().Dump();
        EXPECT_EQ(lines[0].type, platform::log::LogType::Error);
        // The record name must stand between two colons, so a longer path that merely contains it
        // does not pass.
        EXPECT_NE(lines[0].text.find(std::string(": ") + c.record + ": "), std::string::npos) << lines[0].text;
        // The first count covers lines with the level's prefix; this one also rules out errors
        // logged from elsewhere as a result of the bad record.
        EXPECT_EQ(f.ErrorLines(), 1) << f.log().Dump();
        EXPECT_EQ(world->_allGexa.size(), 25u) << "the build goes on";
        EXPECT_TRUE(world->GiveMeGexa(12)->_isCheckFormed);
    }
}

// With an opponent in front, its index is 0 and entry k - 1 would be -1, so its label stays empty
// instead of reading outside the list. The numbering is not shifted to make up for it, so Rex goes
// unused.
TEST(WorldBuild, PlayerNotFirstLeavesTheOpponentsLabelEmpty) {
    WorldFixture f;
    GexaHelper* world =
        f.Build({{"_x", 5},
                 {"_y", 5},
                 {"_island", Json::array({IslandRecord(0, 12, 1)})},
                 {"_UnitSpawn", Json::array({Spawn("Enemy", 11), Spawn("Player", 12), Spawn("Enemy", 13)})},
                 {"_enemyNames", Json::array({"Rex", "Nova"})}});
    ASSERT_EQ(world->_allUnit.size(), 3u);
    EXPECT_EQ(world->_allUnit[0]->_tmpRes->text, "");
    EXPECT_EQ(world->_allUnit[0]->gameObject()->name(), "Enemy_1");
    EXPECT_EQ(world->_allUnit[2]->_tmpRes->text, "Nova") << "entry k - 1 with k = 2";
}

TEST(WorldBuild, FewerColoursThanCharactersIsOneLineAndWhite) {
    // The config is replaced in a copy of the assets, before the fixture that loads from it is
    // created. Being declared first, the copy is also destroyed after the fixture.
    core_test::AssetsCopy copy;
    copy.Write("Resources/Configs/ColorConfig.json",
               R"({"type": "ColorConfig", "fields": {"_newlistColor": ["#2F80EDFF"], "Res_Colllect_Radius": 2.0}})");
    WorldFixture f(copy.root());
    // The palette has just entry 0, while the second character would need entry 1.
    GexaHelper* world = f.Build({{"_x", 5},
                                 {"_y", 5},
                                 {"_island", Json::array({IslandRecord(0, 12, 1)})},
                                 {"_UnitSpawn", Json::array({Spawn("Player", 12), Spawn("Enemy", 11)})},
                                 {"_enemyNames", Json::array({"Rex"})}},
                                "Level_Colours");
    ASSERT_EQ(world->_allUnit.size(), 2u);
    EXPECT_EQ(f.log().FindContaining("GexaHelper: Level_Colours: _UnitSpawn: 2 characters").size(), 1u)
        << f.log().Dump();
    // The shortage is reported once for the level, not again by each colour lookup of the
    // character without an entry.
    EXPECT_EQ(f.log().FindContaining("_newlistColor has no entry 1").size(), 0u) << f.log().Dump();
}

TEST(WorldBuild, TileTemplateWithOneProbeIsReported) {
    core_test::AssetsCopy copy;
    // The regular tile finds six neighbours with six probes; this one has a single probe, 1.5
    // along x and 0.866 back along z.
    copy.Write("templates/one_probe_tile.json", R"({"object": {"name": "Tile", "id": "tile", "layer": 8, "components": [
        {"type": "HexPrismCollider", "fields": {"isTrigger": true}},
        {"type": "Gexa", "fields": {"_mColl": {"ref": "tile"}, "_gexaLM": 256, "_helpOverlapTr": [{"ref": "p0"}]}}],
        "children": [{"name": "P0", "id": "p0", "transform": {"position": [1.5, 0, -0.8660254]}}]}})");
    WorldFixture f(copy.root());
    GexaHelper* world =
        f.Build({{"_gexaPrefab", "templates/one_probe_tile.json"}, {"_x", 2}, {"_y", 2}}, "Level_Probe");
    ASSERT_NE(world, nullptr);
    const auto lines = f.log().FindContaining("GexaHelper: Level_Probe: _gexaPrefab: ");
    ASSERT_EQ(lines.size(), 1u) << f.log().Dump();
    EXPECT_NE(lines[0].text.find("1 probes"), std::string::npos);
    EXPECT_EQ(world->_allGexa.size(), 4u);
    // In a regular hexagon grid the next row is shifted by half a column, so a shift of 0.866
    // means columns 1.732 apart. The spacing must come out right although no probe points along
    // the row.
    EXPECT_NEAR(world->_offsetZ, kOffsetZ, 1e-4f) << "the column spacing of a regular grid";
}

TEST(WorldBuild, TheInstanceIsClearedOnlyByTheCurrentWorld) {
    WorldFixture f;
    GexaHelper* first = f.Build({{"_x", 2}, {"_y", 2}}, "Level_A");
    ASSERT_NE(first, nullptr);
    GexaHelper* second = f.Build({{"_x", 2}, {"_y", 2}}, "Level_B");
    ASSERT_NE(second, first);
    // Building a second world replaces the instance while the first one still exists.
    EXPECT_EQ(GexaHelper::_instance, second);
    platform::scene::Destroy(first->transform()->root()->gameObject());
    // The frame lets the destruction take effect before the instance is looked at.
    f.RunFrame();
    EXPECT_EQ(GexaHelper::_instance, second) << "an older world going does not clear the current one";
    platform::scene::Destroy(second->transform()->root()->gameObject());
    f.RunFrame();
    EXPECT_EQ(GexaHelper::_instance, nullptr);
}

// The colour asset normally supplies the palette, and _dontUseNewColors makes the level's own
// _allColor win. The exact size of one shows that the asset's entries were not appended to it.
TEST(WorldBuild, PaletteComesFromTheAssetUnlessKept) {
    WorldFixture f;
    GexaHelper* world = f.Build({{"_x", 2}, {"_y", 2}});
    ASSERT_GE(world->_allColor.size(), 8u);
    EXPECT_EQ(world->_allColor[0].name, "Neutral");
    WorldFixture g;
    GexaHelper* kept = g.Build({{"_x", 2},
                                {"_y", 2},
                                {"_dontUseNewColors", true},
                                {"_allColor", Json::array({{{"name", "Mine"}, {"_1", "#FF0000FF"}}})}});
    ASSERT_EQ(kept->_allColor.size(), 1u);
    EXPECT_EQ(kept->_allColor[0].name, "Mine");
}

}  // namespace
