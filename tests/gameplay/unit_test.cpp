/*
 * Checks what a character does on tiles: set-up from its template, tuning levels, walking,
 * building, picking up and respawning. A test places tiles first, since a character is added on
 * one, then writes the character's fields to reach the wanted state. From there it either calls
 * the single method under test or runs frames until a predicate holds. GivePieces, ShownPieces and
 * PickupAt are shared by these tests. Most run in a CharacterWorld of hand-placed tiles; the last
 * one lets the world manager build the tiles and steers through queued pointer events.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/configs/configs_catalogs_manager.h"
#include "core/configs/game_configs.h"
#include "gameplay/allocate_res.h"
#include "gameplay/enemy.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/player.h"
#include "platform/input/event_queue.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/scene/vector_math.h"
#include "platform/time/time.h"
#include "tests/gameplay/support/character_fixture.h"
#include "tests/gameplay/support/world_fixture.h"

namespace {

using gameplay_test::CharacterWorld;
using gameplay_test::GameplayFixture;
using gameplay_test::TileKind;

constexpr float kRest = CharacterWorld::kRestHeight;

// Adds pieces one by one through the character's own method, so the held count and the visible
// backpack pieces rise together; writing `_NowResourse` directly would leave the backpack empty.
void GivePieces(Unit* unit, int count) {
    for (int i = 0; i < count; ++i) unit->ChangeResourceUnit(1);
}

// Counts active backpack objects instead of reading `_NowResourse`, so a test can notice when the
// counter and the visible pieces disagree.
int ShownPieces(const Unit* unit) {
    int n = 0;
    for (auto* piece : unit->_resInBack) n += piece->activeSelf() ? 1 : 0;
    return n;
}

// The authored character templates load, and set-up builds the backpack, the flying
// copies and the path pool from them.
TEST(UnitTemplates, PlayerAndOpponentSetUpFromTheirTemplates) {
    GameplayFixture fixture;
    // Both objects stay in the one scene. A failing ASSERT returns from the test body, so a broken
    // player template also skips the opponent's pass.
    for (const char* path : {"templates/player.json", "templates/enemy.json"}) {
        SCOPED_TRACE(path);
        auto* object = fixture.Instantiate(path);
        ASSERT_NE(object, nullptr);
        auto* unit = object->GetComponent<Unit>();
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(object->tag(), "Unit");
        EXPECT_EQ(object->layer(), 9);
        EXPECT_EQ(unit->_layerGexa, 256);
        EXPECT_EQ(unit->_resInBack.size(), 20u) << "the places of the highest capacity level";
        EXPECT_EQ(unit->_allPartSystemTrail.size(), 20u);
        EXPECT_EQ(unit->_resPc.size(), 10u);
        // The starting capacity fills half of the 20 places built above; the authored levels go
        // 10, 15, 20, and the backpack is built for the last from the start.
        EXPECT_EQ(unit->_maxResourceCapacity, 10);
        // The same value the radius formula gives at level 1: 1 * 1.5.
        EXPECT_FLOAT_EQ(unit->_resultRadiusCR, 1.5f);
        EXPECT_NEAR(unit->_deltaH, 0.2f, 1e-5f);
        EXPECT_FLOAT_EQ(unit->_nowTimeBuldingGex, 0.3f);
        EXPECT_EQ(unit->hashCode, std::to_string(object->GetHashCode()));
        EXPECT_EQ(unit->_defaultChoiseSettings.size(), unit->_choiseSettings.size());
        for (auto* piece : unit->_resInBack) {
            EXPECT_FALSE(piece->activeSelf());
            EXPECT_FLOAT_EQ(piece->transform()->localScale().y, 1.8f);
        }
        for (auto& record : unit->_allPartSystemTrail) {
            EXPECT_FALSE(record._go->activeSelf()) << "flying copies start hidden";
            ASSERT_NE(record._partSystem, nullptr);
            EXPECT_FALSE(record._partSystem->emissionEnabled);
            EXPECT_TRUE(record._partSystem->colorOverLifetimeEnabled);
            ASSERT_EQ(record._partSystem->colorOverLifetime.alphaKeys().size(), 2u);
            // At the end of a particle's life the gradient is fully transparent, so the trail
            // fades out instead of vanishing at once.
            EXPECT_FLOAT_EQ(record._partSystem->colorOverLifetime.Evaluate(1.0f).a, 0.0f);
            ASSERT_NE(record._tPf, nullptr);
            EXPECT_EQ(record._parentReturn, unit->_backPackParent.get());
            EXPECT_EQ(record._tUnit, unit);
        }
        for (auto* path : unit->_resPc) EXPECT_FALSE(path->gameObject()->activeSelf());
        ASSERT_NE(unit->_rgb.get(), nullptr);
        EXPECT_EQ(unit->_rgb->constraints(), platform::physics::FreezeRotationX | platform::physics::FreezeRotationZ);
        ASSERT_NE(unit->_sphColl.get(), nullptr);
        EXPECT_FLOAT_EQ(unit->_sphColl->radius(), 0.6f);
        ASSERT_NE(unit->_anim.get(), nullptr);
        ASSERT_NE(unit->_rig.get(), nullptr);
    }
    // The object of the loop's second pass is still in the scene, which is why this search finds
    // an opponent.
    auto* enemy = fixture.scene().FindObjectOfType<Enemy>();
    ASSERT_NE(enemy, nullptr);
    EXPECT_NE(enemy->_desteny.get(), nullptr) << "an opponent takes its path-finding destination";
    EXPECT_TRUE(fixture.log().FindContaining("Error").empty()) << fixture.log().Dump();
}

// Too short authored lists are reported once per template and never read out of range.
TEST(UnitTemplates, ShortCapacityAndColourListsAreReportedOnce) {
    CharacterWorld world;
    auto row = world.AddRow(3, TileKind::Island);
    // The colour list has to be cut before the characters are added, because their set-up colours
    // the backpack pieces from it. With one entry left, index 0 still has a colour while indices 1
    // and 2 do not. Both opponents therefore run past the end, yet only one line may be logged for
    // their template.
    auto* config = const_cast<ColorConfig*>(GameplayColorConfig());
    ASSERT_NE(config, nullptr);
    config->_newlistColor.resize(1);
    Unit* first = world.AddPlayer(row[0]);
    Unit* second = world.AddEnemy(row[1]);
    Unit* third = world.AddEnemy(row[2]);
    EXPECT_EQ(first->indexUnit, 0);
    EXPECT_EQ(second->indexUnit, 1);
    EXPECT_EQ(third->indexUnit, 2);
    // White stands in for the missing colours of the backpack pieces.
    auto* renderer = third->_resInBack[0]->GetComponent<platform::render::Renderer>();
    EXPECT_EQ(renderer->materials()[1]->color(), glm::vec4(1.0f));
    EXPECT_EQ(world.log().FindContaining("Enemy: ColorConfig._newlistColor is too short").size(), 1u)
        << world.log().Dump();

    third->_nowLvlCapacity = 2;
    third->AddCapLevel();  // level 3 of a list of three
    EXPECT_EQ(third->_maxResourceCapacity, 20) << "the last entry stands in";
    // A second overrun, now at level 4, which must not log the shortage again.
    third->AddCapLevel();
    EXPECT_EQ(world.log().FindContaining("Enemy: _CapasitySettings is shorter than the capacity level").size(), 1u);
}

TEST(UnitTemplates, ACapacityBeyondTheBackpacksPlacesIsCut) {
    CharacterWorld world;
    auto row = world.AddRow(1, TileKind::Island);
    Unit* unit = world.AddPlayer(row[0]);
    // The list is replaced after set-up, so the backpack keeps the 20 places made from the
    // authored one. Entry 0 asks for 30 and is cut to 20; entry 1 asks for 15, which fits and
    // passes unchanged. The report comes from 30 being larger than the last entry, 20.
    unit->_CapasitySettings = {30, 15, 20};
    EXPECT_EQ(unit->GetMeCapacityByLevel(0), 20);
    EXPECT_EQ(unit->GetMeCapacityByLevel(1), 15);
    EXPECT_EQ(world.log().FindContaining("Player: _CapasitySettings has an entry above its last one").size(), 1u);
}

TEST(UnitTuning, LevelsFollowTheFormulas) {
    CharacterWorld world;
    auto row = world.AddRow(1, TileKind::Island);
    Unit* unit = world.AddPlayer(row[0]);
    // The build delay is the default minus one step per level, held at the minimum: one level
    // gives 0.5 - 0.1 = 0.4. The five further levels below would lead to -0.1, so the floor of 0.2
    // applies.
    unit->_defaultTimeBuldingGex = 0.5f;
    unit->_deltaTimdeBuldingLeftByLevel = 0.1f;
    unit->_minBuldSpeed = 0.2f;
    // Hidden by hand first, so that the check after the call proves the call itself shows it.
    unit->_Hammer->SetActive(false);
    unit->AddBuildSpeedLevel();
    EXPECT_FLOAT_EQ(unit->_nowTimeBuldingGex, 0.4f);
    EXPECT_TRUE(unit->_Hammer->activeSelf()) << "the hammer shows from the first build level";
    for (int i = 0; i < 5; ++i) unit->AddBuildSpeedLevel();
    EXPECT_FLOAT_EQ(unit->_nowTimeBuldingGex, 0.2f) << "never below the lowest build delay";

    // The collecting radius is level * 1.5 with nothing added: level 0 gives 0 and level 3 gives
    // 4.5.
    unit->_nowLevelCollectResourceRadius = 0;
    EXPECT_FLOAT_EQ(unit->GetMeRadiusCollectByLevel(), 0.0f) << "no base term";
    unit->_nowLevelCollectResourceRadius = 3;
    EXPECT_FLOAT_EQ(unit->GetMeRadiusCollectByLevel(), 4.5f);

    // Read before the level is raised, because the label's height is checked as a change of 0.2
    // and not as an absolute value.
    const float labelY = unit->_tText->localPosition().y;
    unit->AddCapLevel();
    EXPECT_EQ(unit->_maxResourceCapacity, 15);
    // Right after the call the result scale is 0.1 ahead of the model's current scale, so the two
    // must not be expected to match here.
    EXPECT_FLOAT_EQ(unit->_resultScale.x, unit->_tModel->localScale().x + 0.1f);
    EXPECT_FLOAT_EQ(unit->_tText->localPosition().y, labelY + 0.2f);
}

// ---- Walking onto hidden tiles ----

TEST(UnitGround, EmptyHandedStopsAtTheEdgeOfAHiddenTile) {
    // Four tiles in a line along z: islands at 0 and 1 columns, hidden ones at 2 and 3. The player
    // carries no pieces, so the first hidden tile has to hold it back.
    CharacterWorld world;
    world.AddTile(0, {0, 0, 0}, TileKind::Island);
    world.AddTile(1, {0, 0, CharacterWorld::kColumn}, TileKind::Island);
    Gexa* hidden = world.AddTile(2, {0, 0, 2 * CharacterWorld::kColumn}, TileKind::Hidden);
    world.AddTile(3, {0, 0, 3 * CharacterWorld::kColumn}, TileKind::Hidden);
    auto* player = static_cast<Player*>(world.AddPlayer(world.helper()->_allGexa[0]));
    player->first = true;
    world.PressJoystick({0.0f, 1.0f});
    world.Frames(150);
    const glm::vec3 p = player->transform()->position();
    // A tile's edge lies half a column before its centre, so the limit here is 1.5 columns.
    // Together with the lower bound of 0.5 below, it pins the player to the second island tile.
    EXPECT_LT(p.z, hidden->Position().z - CharacterWorld::kColumn / 2) << "it never steps onto the hidden tile";
    EXPECT_GT(p.z, CharacterWorld::kColumn * 0.5f) << "it walked up to the edge";
    EXPECT_NEAR(p.y, kRest, 0.05f);
    EXPECT_TRUE(player->_unitStoped);
    EXPECT_EQ(player->_ForwardGexaRay, hidden);
    EXPECT_NEAR(glm::length(player->_rgb->velocity()), 0.0f, 1e-3f) << "standing, velocity zero";
    // The remainder folds the yaw into -180 to 180, so a heading of 359.9 counts as -0.1 and
    // passes, where a plain comparison with 0 would fail.
    EXPECT_NEAR(std::remainder(player->transform()->eulerAngles().y, 360.0f), 0.0f, 0.5f)
        << "facing the joystick direction";
    EXPECT_FALSE(hidden->_isBuldingTrig) << "nothing is built without a piece";
}

TEST(UnitGround, WithCanFallItWalksOnFallsAndRespawns) {
    CharacterWorld world;
    world.helper()->_canFall = true;
    Gexa* spawn = world.AddTile(0, {0, 0, 0}, TileKind::Island);
    world.AddTile(1, {0, 0, CharacterWorld::kColumn}, TileKind::Hidden);
    world.AddTile(2, {0, 0, 2 * CharacterWorld::kColumn}, TileKind::Hidden);
    auto* player = static_cast<Player*>(world.AddPlayer(spawn));
    player->first = true;
    world.PressJoystick({0.0f, 1.0f});
    // Starts above the heights reached here, so the first sample replaces it. The predicate below
    // also acts as a sampler: it notes the lowest height on each frame, because by the time the
    // respawn is noticed the character is already back up.
    float lowest = 10.0f;
    const bool respawned = world.FramesUntil(
        [&] {
            lowest = std::min(lowest, player->transform()->position().y);
            // A positive `_nowDelayGod` is the sign of a respawn used throughout these tests,
            // since `_isDead` is already cleared again by then.
            return player->_nowDelayGod > 0.0f;
        },
        300);
    EXPECT_TRUE(respawned);
    EXPECT_LT(lowest, kRest - 0.5f) << "it fell through the hidden tiles";
    const glm::vec3 p = player->transform()->position();
    EXPECT_NEAR(p.x, spawn->Position().x, 1e-3f);
    EXPECT_NEAR(p.z, spawn->Position().z, 1e-3f);
    EXPECT_NEAR(p.y, spawn->Position().y + 2.0f, 0.05f) << "placed two units above its spawn tile";
    EXPECT_FALSE(player->_isDead);
}

TEST(UnitGround, DiesOnAnotherCharactersTileButNeverOnAnIsland) {
    CharacterWorld world;
    Gexa* island = world.AddTile(0, {0, 0, 0}, TileKind::Island);
    Gexa* owned = world.AddTile(1, {0, 0, CharacterWorld::kColumn}, TileKind::Raised);
    world.AddTile(2, {0, 0, 2 * CharacterWorld::kColumn}, TileKind::Hidden);
    Gexa* far = world.AddTile(5, {6, 0, 0}, TileKind::Island);
    Unit* enemy = world.AddEnemy(far);
    // Ownership is handed over directly, so the tile belongs to the opponent although that
    // character stands far off at x = 6 and takes no part in the walk.
    CharacterWorld::GiveTile(owned, enemy);

    Unit* safe = world.AddPlayer(island);  // faces the enemy's tile from an island tile
    safe->_RespawnGexa = far;
    world.Frames(30);
    EXPECT_NEAR(safe->transform()->position().z, 0.0f, 0.05f) << "an island tile never kills";
    // Being stopped and being killed are separate outcomes: the foreign tile ahead only blocks, as
    // long as the tile underfoot is an island.
    EXPECT_TRUE(safe->_unitStoped) << "a tile of the other side stops an empty-handed character";
    EXPECT_EQ(safe->_nowDelayGod, 0.0f);

    Unit* doomed = world.AddPlayer(owned);
    // The spawn tile is set to the island so that the death shows as a move, from one column along
    // z back to 0.
    doomed->_RespawnGexa = island;
    bool died = world.FramesUntil([&] { return doomed->_nowDelayGod > 0.0f; }, 10);
    EXPECT_TRUE(died) << "at once";
    EXPECT_NEAR(doomed->transform()->position().z, island->Position().z, 0.05f) << "back on its spawn tile";
    EXPECT_EQ(doomed->_NowResourse, 0);
    EXPECT_EQ(ShownPieces(doomed), 0);
}

TEST(UnitGround, RespawnHidesEveryHeldPiece) {
    CharacterWorld world;
    Gexa* spawn = world.AddTile(0, {0, 0, 0}, TileKind::Island);
    Unit* unit = world.AddPlayer(spawn);
    GivePieces(unit, 4);
    EXPECT_EQ(ShownPieces(unit), 4);
    // This height is under the respawn height passed to the next call, so the check kills the
    // character without a simulated fall, and the four pieces are still held when it does.
    unit->transform()->position({0.0f, 0.1f, 0.0f});
    unit->CheckIfDead(world.helper()->HRespawn);
    EXPECT_EQ(unit->_NowResourse, 0);
    EXPECT_EQ(ShownPieces(unit), 0) << "no piece is dropped, all are hidden";
    // The invulnerability time is still at its full default because no frame has run since the
    // respawn to count it down.
    EXPECT_FLOAT_EQ(unit->_nowDelayGod, world.helper()->_defaultDelayStateGod);
    EXPECT_FALSE(unit->_isDead);
}

// ---- Building ----

struct BridgeCase {
    // Becomes the suffix of the generated test's name, so it has to be unique and made of letters
    // and digits only.
    const char* name;
    bool player;
    // Multiplied by the three tiles taken: 2 per tile makes 6 for the player, and 0 keeps an
    // opponent's bridge silent.
    int vibrationsPerTile;
};

class UnitBridge : public ::testing::TestWithParam<BridgeCase> {};

// Runs the same bridge for both sides. The player is steered by the joystick and the opponent by
// its navigation agent, but the checks at the end are shared, so a rule that holds for one side
// only fails in the other's case.
TEST_P(UnitBridge, ThreePiecesTakeThreeHiddenTiles) {
    const BridgeCase& c = GetParam();
    CharacterWorld world;
    Gexa* start = world.AddTile(0, {0, 0, 0}, TileKind::Island);
    std::vector<Gexa*> hidden;
    for (int i = 1; i <= 3; ++i)
        hidden.push_back(world.AddTile(i, {0, 0, CharacterWorld::kColumn * i}, TileKind::Hidden));
    Gexa* goal = world.AddTile(4, {0, 0, CharacterWorld::kColumn * 4}, TileKind::Island);
    // One island past the goal, used as the opponent's destination. The loop below ends once the
    // character is beyond the goal's centre, and an agent sent to the goal itself could stop short
    // of that.
    Gexa* beyond = world.AddTile(5, {0, 0, CharacterWorld::kColumn * 5}, TileKind::Island);
    Unit* unit = c.player ? world.AddPlayer(start) : world.AddEnemy(start);
    GivePieces(unit, 3);
    // Taken after the pieces are handed out, so only vibrations from the crossing enter the
    // difference checked at the end.
    const auto before = world.vibrations().vibrationCount();
    if (c.player) {
        static_cast<Player*>(unit)->first = true;
        world.PressJoystick({0.0f, 1.0f});
    } else {
        unit->GetComponent<platform::navigation::NavMeshAgent>()->SetDestination(beyond->Position());
    }
    bool trailSeen = false;
    // The trail has to be looked for on each frame, because a flying copy is hidden again after
    // its flight and nothing of it need be left when the crossing ends.
    world.FramesUntil(
        [&] {
            for (auto& record : unit->_allPartSystemTrail)
                if (record._go->activeSelf() && record._tPf->_nowState == NowState::CaptureGex) trailSeen = true;
            return unit->transform()->position().z > goal->Position().z;
        },
        400);
    EXPECT_GT(unit->transform()->position().z, goal->Position().z) << "it crossed the bridge";
    EXPECT_NEAR(unit->transform()->position().y, kRest, 0.1f) << "on solid ground all the way";
    // Three pieces for three hidden tiles must come out at exactly zero: a leftover would mean a
    // tile was not paid for, and a shortage would have stopped the character on the way.
    EXPECT_EQ(unit->_NowResourse, 0) << "one piece per tile";
    EXPECT_TRUE(trailSeen) << "each spent piece flies to its tile";
    const glm::vec4 color = UnitColor(unit->indexUnit);
    for (Gexa* tile : hidden) {
        EXPECT_EQ(tile->_unitOwner, unit);
        EXPECT_EQ(tile->Owner(), unit->_unitOwner);
        EXPECT_FALSE(tile->_mColl->isTrigger()) << "solid once taken";
        EXPECT_EQ(tile->_costCapture, 1);
        EXPECT_EQ(tile->_otherGexaMesh->materials()[1]->color(), color) << "the owner's colour";
    }
    EXPECT_EQ(world.vibrations().vibrationCount() - before, 3 * c.vibrationsPerTile);
}

INSTANTIATE_TEST_SUITE_P(Sides, UnitBridge,
                         ::testing::Values(BridgeCase{"Player", true, 2}, BridgeCase{"Opponent", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnitBridge, ASpentPieceWithoutAFreePathStillTakesItsTile) {
    CharacterWorld world;
    Gexa* start = world.AddTile(0, {0, 0, 0}, TileKind::Island);
    Gexa* hidden = world.AddTile(1, {0, 0, CharacterWorld::kColumn}, TileKind::Hidden);
    Unit* unit = world.AddPlayer(start);
    GivePieces(unit, 1);
    // A path counts as free while its object is inactive, so switching them on makes the pool look
    // fully in use.
    for (auto* path : unit->_resPc) path->gameObject()->SetActive(true);
    // Supplies by hand what walking would have set up, the tile ahead and the tile's target unit,
    // so the build result can be called directly without running frames.
    unit->_ForwardGexaRay = hidden;
    hidden->NowTargetUnit(unit);
    unit->Do_ResultBulding();
    // The piece is spent and the tile captured even though no copy can fly: the trail is only for
    // show, and the capture must not wait for it.
    EXPECT_EQ(unit->_NowResourse, 0);
    EXPECT_EQ(hidden->_unitOwner, unit);
    for (auto& record : unit->_allPartSystemTrail)
        EXPECT_FALSE(record._go->activeSelf()) << "no trail, and none left behind in the world";
}

// ---- Picking pieces up ----

AllocateRes* PickupAt(CharacterWorld& world, Unit* owner, const glm::vec3& at) {
    // Creates a pickup without adding it to the world manager's `allAllocateres`. A test either
    // hands it to CheckResRadius itself or, to have the frames find it, adds it to that list.
    auto* object = world.Instantiate("templates/pickup.json");
    object->transform()->position(at);
    auto* res = object->GetComponent<AllocateRes>();
    res->_UnitOwner(owner);
    return res;
}

struct RadiusCase {
    int level;
    // Distance along x from the character's pivot, not from the tile's centre.
    float offset;
    bool taken;
};

class UnitPickUpRadius : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(UnitPickUpRadius, TheTestAdmitsEquality) {
    const RadiusCase& c = GetParam();
    CharacterWorld world;
    Gexa* tile = world.AddTile(0, {0, 0, 0}, TileKind::Island);
    Unit* unit = world.AddPlayer(tile);
    unit->_nowLevelCollectResourceRadius = c.level;
    // The radius in use is a stored result, so it has to be worked out again after the level is
    // changed; otherwise the check would run with the old level's radius.
    unit->_resultRadiusCR = unit->GetMeRadiusCollectByLevel();
    // Measured from the character's present position, with no frame run before the check, so that
    // the distance is the case's offset and physics cannot shift it across the limit.
    const glm::vec3 at = unit->transform()->position() + glm::vec3(c.offset, 0.0f, 0.0f);
    AllocateRes* res = PickupAt(world, unit, at);
    unit->CheckResRadius(res);
    EXPECT_EQ(res->_flyToOwner, c.taken);
    // A taken pickup counts as in flight first; it is added to the held pieces only when it lands.
    EXPECT_EQ(unit->flygexCount, c.taken ? 1 : 0);
    if (c.taken) {
        EXPECT_EQ(res->transform()->parent(), unit->transform());
    }
}

// Each level is tried at its limit and just past it. Level 0 has radius 0, so only a pickup
// exactly at the pivot is taken; level 1 reaches 1.5, and 1.501 is already too far.
INSTANTIATE_TEST_SUITE_P(Cases, UnitPickUpRadius,
                         ::testing::Values(RadiusCase{0, 0.0f, true}, RadiusCase{0, 0.001f, false},
                                           RadiusCase{1, 1.5f, true}, RadiusCase{1, 1.501f, false}));

TEST(UnitPickUp, CapacityCountsPiecesInFlight) {
    CharacterWorld world;
    auto row = world.AddRow(2, TileKind::Island);
    Unit* player = world.AddPlayer(row[0]);
    player->_maxResourceCapacity = 5;
    GivePieces(player, 4);
    player->flygexCount = 1;
    AllocateRes* near = PickupAt(world, player, player->transform()->position());
    player->CheckResRadius(near);
    EXPECT_FALSE(near->_flyToOwner) << "4 held + 1 flying fill a backpack of 5";
    EXPECT_EQ(player->flygexCount, 1);

    Unit* enemy = world.AddEnemy(row[1]);
    // An opponent is limited by its need, and equality is admitted, unlike the player's full
    // backpack above. With 2 held and 1 flying, 3 <= 3 takes another, which brings the sum to 4,
    // one over the need; the next pickup is then refused.
    enemy->_resultResorceNeeded = 3;
    GivePieces(enemy, 2);
    enemy->flygexCount = 1;
    AllocateRes* first = PickupAt(world, enemy, enemy->transform()->position());
    enemy->CheckResRadius(first);
    EXPECT_TRUE(first->_flyToOwner) << "an opponent takes up to its need: 3 <= 3";
    EXPECT_EQ(enemy->flygexCount, 2);
    AllocateRes* second = PickupAt(world, enemy, enemy->transform()->position());
    enemy->CheckResRadius(second);
    EXPECT_FALSE(second->_flyToOwner) << "4 > 3";
}

TEST(UnitPickUp, AnOpponentNeverOutgrowsItsBackpack) {
    CharacterWorld world;
    auto row = world.AddRow(1, TileKind::Island);
    Unit* enemy = world.AddEnemy(row[0]);
    const int places = static_cast<int>(enemy->_resInBack.size());
    enemy->_maxResourceCapacity = places;
    // The need is set well above the backpack's size so that it cannot be what refuses the pickup.
    // With 20 places, 18 are held and 1 is flying: the first pickup makes 20, and the second would
    // make 21.
    enemy->_resultResorceNeeded = places + 10;
    GivePieces(enemy, places - 2);
    enemy->flygexCount = 1;
    AllocateRes* last = PickupAt(world, enemy, enemy->transform()->position());
    enemy->CheckResRadius(last);
    EXPECT_TRUE(last->_flyToOwner) << "the last place";
    AllocateRes* extra = PickupAt(world, enemy, enemy->transform()->position());
    enemy->CheckResRadius(extra);
    EXPECT_FALSE(extra->_flyToOwner) << "held + flying may not pass the backpack's places";
    EXPECT_EQ(enemy->_NowResourse + enemy->flygexCount, places);
}

TEST(UnitPickUp, WithoutAFreePathThePickupStaysAndNothingIsCounted) {
    CharacterWorld world;
    auto row = world.AddRow(1, TileKind::Island);
    Unit* player = world.AddPlayer(row[0]);
    // With no free path the flight cannot start, and the refusal has to come before the state is
    // touched. A raised `flygexCount` would never be brought down by a landing and would block a
    // backpack place for good.
    for (auto* path : player->_resPc) path->gameObject()->SetActive(true);
    AllocateRes* res = PickupAt(world, player, player->transform()->position());
    player->CheckResRadius(res);
    EXPECT_FALSE(res->_flyToOwner);
    EXPECT_EQ(player->flygexCount, 0);
    EXPECT_TRUE(res->gameObject()->activeSelf());
    EXPECT_NE(res->transform()->parent(), player->transform());
}

TEST(UnitPickUp, AFlightLandsInTheBackpackAndCountsOnce) {
    CharacterWorld world;
    auto row = world.AddRow(1, TileKind::Island);
    Unit* player = world.AddPlayer(row[0]);
    // The offset is about 0.64 long, well inside the starting radius of 1.5, so the pickup is
    // within reach at once.
    AllocateRes* res = PickupAt(world, player, player->transform()->position() + glm::vec3(0.5f, -0.4f, 0.0f));
    // In the list the frames work through, the pickup is found and collected by the normal frame
    // step; this test does not call CheckResRadius itself.
    world.helper()->allAllocateres.push_back(res);
    const bool landed = world.FramesUntil([&] { return player->_NowResourse == 1; }, 120);
    EXPECT_TRUE(landed);
    // Landing moves the piece from one count to the other: in flight back to 0, held to 1. If both
    // kept it, a single pickup would use up two places.
    EXPECT_EQ(player->flygexCount, 0);
    EXPECT_EQ(ShownPieces(player), 1);
    EXPECT_FALSE(res->gameObject()->activeSelf()) << "hidden until its cool-down has passed";
}

// ---- Invulnerability after respawn ----

TEST(UnitRespawn, BlinksEveryTenthOfASecondAndCannotFightMeanwhile) {
    CharacterWorld world;
    auto row = world.AddRow(2, TileKind::Island);
    Unit* unit = world.AddPlayer(row[0]);
    world.Frames(2);
    // Marks the character dead directly, so the next call respawns it from where it stands,
    // without a fall.
    unit->_isDead = true;
    unit->CheckIfDead(world.helper()->HRespawn);
    ASSERT_GT(unit->_nowDelayGod, 0.0f);
    auto* body = unit->_allMrMaterial[0].get();
    std::vector<bool> shown;
    const float start = platform::time::Time::time();
    // Negative means invulnerability is still running; afterwards it holds the seconds it lasted.
    float over = -1.0f;
    // Records the renderer's state on each frame and keeps going for 0.2 s after invulnerability
    // ends, so that the last check sees the settled state and not the middle of a blink.
    world.FramesUntil(
        [&] {
            shown.push_back(body->enabled());
            if (over < 0 && unit->_nowDelayGod <= 0.0f) over = platform::time::Time::time() - start;
            return over >= 0.0f && platform::time::Time::time() - start > over + 0.2f;
        },
        400);
    ASSERT_GE(over, 0.0f);
    // Falling by the frame time and by 0.1 per blink, 2 s of invulnerability last about 1 s.
    EXPECT_NEAR(over, world.helper()->_defaultDelayStateGod / 2, 0.15f);
    // Counts changes between neighbouring samples. About 1 s at one flip per 0.1 s gives roughly
    // ten, and the limit of 8 leaves room for blinks falling between frames.
    int flips = 0;
    for (std::size_t i = 1; i < shown.size(); ++i) flips += shown[i] != shown[i - 1] ? 1 : 0;
    EXPECT_GE(flips, 8) << "about one flip per 0.1 s";
    EXPECT_TRUE(body->enabled()) << "shown again once invulnerability has run out";
}

// On the authored tile template, built by the world manager: a player with three pieces
// runs from one island across three hidden tiles to the next.
TEST(UnitOnTheAuthoredTiles, ThreePiecesBridgeTheGapBetweenTwoIslands) {
    gameplay_test::WorldFixture f;
    using platform::assets::Json;
    // Replaces the global input source, so pointer events come from this test's queue; the Reset
    // after the loop undoes it.
    auto source = std::make_shared<platform::input::QueuedInputSource>();
    platform::input::Input::SetSource(source);
    auto* js = f.scene().CreateGameObject("Joystick");
    auto* joystick = js->AddComponent<platform::ui::Joystick>();
    // A single column of tiles. The islands around 1 and 7 leave 3, 4 and 5 hidden between them,
    // one for each of the three pieces given below.
    GexaHelper* world =
        f.Build({{"_x", 1},
                 {"_y", 9},
                 {"_island", Json::array({{{"index_Island_Number", 0}, {"CentreNumbGexa", 1}, {"CountCell", 1}},
                                          {{"index_Island_Number", 1}, {"CentreNumbGexa", 7}, {"CountCell", 1}}})},
                 {"_UnitSpawn", Json::array({{{"_owner", "Player"}, {"_index", 1}}})}});
    ASSERT_NE(world, nullptr);
    auto* player = static_cast<Player*>(world->_player);
    ASSERT_NE(player, nullptr);
    // The joystick is made by hand outside the level, so it has to be connected to the player once
    // the world has created it.
    player->_myJS.reset(joystick);
    player->first = true;
    GivePieces(player, 3);
    // A drag of 100 along y alone steers the player straight along z. The pointer is never lifted,
    // so the stick stays deflected for the whole run.
    source->queue().PointerDown(0, {360, 640});
    source->queue().PointerMoved({360, 740});
    // Stops on reaching the far island's centre or after 300 frames; a player stuck on the way
    // shows up in the position check below.
    for (int i = 0; i < 300 && player->transform()->position().z < world->GiveMeGexa(7)->Position().z; ++i) {
        // Polled before the frame, so that the queued events are already in effect when the
        // characters move.
        platform::input::Input::Poll();
        f.RunFrame();
    }
    platform::input::Input::Reset();
    EXPECT_GE(player->transform()->position().z, world->GiveMeGexa(7)->Position().z);
    EXPECT_NEAR(player->transform()->position().y, kRest, 0.1f);
    for (int i : {3, 4, 5}) {
        EXPECT_EQ(world->GiveMeGexa(i)->_unitOwner, player) << i;
        EXPECT_FALSE(world->GiveMeGexa(i)->_mColl->isTrigger()) << i;
    }
    EXPECT_EQ(player->_NowResourse, 0);
    // The player ran across this tile with pieces in hand, and it still has no owner.
    EXPECT_EQ(world->GiveMeGexa(2)->_unitOwner, nullptr) << "island tiles are never taken";
}

}  // namespace
