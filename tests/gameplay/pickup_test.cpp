/*
 * Takes resource pieces through their life: loaded from a template, lying on a tile, flying into a
 * unit's backpack, then hidden until they return or are dropped again. The Pickups fixture builds
 * a world with one tile and one player, and AddPickup places pieces in it. Some tests drive the
 * world and let nearness start the flight; others set the flag, parent and flight count by hand
 * around MoveToBackUnit. The flight checks tie together state that must agree: a piece's
 * _flyToOwner, its owner's flygexCount and the owner's active path objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gameplay/allocate_res.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/unit.h"
#include "platform/assets/assets.h"
#include "platform/scene/template.h"
#include "platform/time/time.h"
#include "tests/gameplay/support/structure_world.h"

namespace {

using gameplay_test::StructureWorld;
using platform::scene::GameObject;

struct PieceTemplateCase {
    const char* path;
    const char* tag;
    int layer;
    bool isDropRes;
};

class PieceTemplates : public ::testing::TestWithParam<PieceTemplateCase> {};

// Pickups lie on their tile by physics and are coloured in slot 1.
TEST_P(PieceTemplates, CarryBodyColliderTwoMaterialsAndFollower) {
    gameplay_test::GameplayFixture fixture;
    const PieceTemplateCase c = GetParam();
    GameObject* piece = fixture.Instantiate(c.path);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->tag(), c.tag);
    EXPECT_EQ(piece->layer(), c.layer);
    auto* res = piece->GetComponent<AllocateRes>();
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->_isDropRes, c.isDropRes);
    EXPECT_NE(piece->GetComponent<platform::physics::Rigidbody>(), nullptr);
    EXPECT_NE(piece->GetComponent<platform::physics::Collider>(), nullptr);
    ASSERT_TRUE(res->_mR);
    // Two slots are required because setting an owner on a pickup recolours sharedMaterials()[1];
    // with a single material that index would be out of range.
    EXPECT_EQ(res->_mR->sharedMaterials().size(), 2u);
    ASSERT_TRUE(res->_pF);
    EXPECT_FALSE(res->_pF->enabled());
    EXPECT_EQ(res->_pF->endOfPathBehaviour, platform::bezier::EndOfPath::Stop);
    EXPECT_GT(res->_TimeCoolDown, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Templates, PieceTemplates,
                         ::testing::Values(PieceTemplateCase{"templates/pickup.json", "ARes", 10, false},
                                           PieceTemplateCase{"templates/dropped_piece.json", "AResDrop", 12, true}));

// A world with one big tile at the origin (top at y = 1) and the player standing on it.
class Pickups : public ::testing::Test {
protected:
    void SetUp() override {
        tile = world.AddTile(glm::vec3(0.0f));
        tile->transform()->localScale(glm::vec3(4.0f, 1.0f, 4.0f));
        player = world.AddPlayer(kStand);
    }

    // A pickup of the authored template lying at `at` (on the tile: y = 1), dealt to `owner`.
    AllocateRes* AddPickup(const glm::vec3& at, Unit* owner, const char* path = "templates/pickup.json") {
        GameObject* object = world.Instantiate(path);
        object->transform()->SetParent(world.helper().transform(), true);
        object->transform()->position(at);
        auto* res = object->GetComponent<AllocateRes>();
        // A collected pickup is put back at this point, so it has to match the place where the
        // piece is laid.
        res->_startSpawnPosition = at;
        // Dropped pieces stay out of the list, so Flying() does not count them.
        if (!res->_isDropRes) world.helper().allAllocateres.push_back(res);
        res->_UnitOwner(owner);
        return res;
    }
    // Counts flights from the pieces' own flags. That makes it a second source beside the unit's
    // flygexCount, so a missed increment or decrement shows up as a difference.
    int Flying() const {
        int n = 0;
        for (const AllocateRes* res : world_helper()->allAllocateres) n += res->_flyToOwner ? 1 : 0;
        return n;
    }
    const GexaHelper* world_helper() const { return GexaHelper::_instance; }

    const glm::vec3 kStand{0.0f, 1.6f, 0.0f};
    StructureWorld world;
    Gexa* tile = nullptr;
    Unit* player = nullptr;
};

TEST_F(Pickups, ADealtPickupTakesItsOwnersColourAndADroppedPieceKeepsItsOwn) {
    Unit* other = world.AddPlayer(kStand + glm::vec3(0, 0, 9));
    AllocateRes* pickup = AddPickup({3, 1, 3}, other);
    EXPECT_EQ(pickup->_UnitOwner(), other);
    EXPECT_EQ(pickup->_mR->sharedMaterials()[1]->color(), UnitColor(other->indexUnit));
    AllocateRes* dropped = AddPickup({-3, 1, 3}, nullptr, "templates/dropped_piece.json");
    // Copied before the owner is set; read afterwards, it would be compared with itself and a
    // recoloured piece would pass.
    const glm::vec4 authored = dropped->_mR->sharedMaterials()[1]->color();
    dropped->_UnitOwner(other);
    EXPECT_EQ(dropped->_UnitOwner(), other);
    EXPECT_EQ(dropped->_mR->sharedMaterials()[1]->color(), authored);
}

TEST_F(Pickups, APickupLandsOnItsTileAndKeepsTheFirstTileItTouched) {
    // Gives the moved piece another tile to touch; without it the last check would hold merely
    // because nothing new was met.
    Gexa* second = world.AddTile(glm::vec3(20.0f, 0.0f, 0.0f));
    AllocateRes* pickup = AddPickup({3, 1, 3}, nullptr);
    world.RunFrames(30);
    EXPECT_EQ(pickup->_currentGexa, tile);
    // Its collider's bottom (0.1 above its pivot) rests on the tile's top.
    EXPECT_NEAR(pickup->transform()->position().y, 0.9f, 0.02f);
    pickup->transform()->position({20.0f, 1.0f, 0.0f});
    world.RunFrames(30);
    EXPECT_EQ(pickup->_currentGexa, tile);
    (void)second;
}

TEST_F(Pickups, APickupIsCollectedOnlyByItsOwner) {
    Unit* owner = world.AddPlayer(kStand + glm::vec3(0, 0, 9));
    AllocateRes* pickup = AddPickup({0.3f, 1.0f, 0.0f}, owner);  // next to the player, not to its owner
    world.DriveWorld();
    world.RunFrames(60);
    EXPECT_TRUE(pickup->gameObject()->activeSelf());
    EXPECT_EQ(player->_NowResourse, 0);
    EXPECT_EQ(owner->_NowResourse, 0);
    // The owner comes to x = 0.3, z = 0.5, half a unit from the piece on the ground plane. The
    // player stays where it was, so the one change is that the owner is now near.
    StructureWorld::MoveTo(*owner, kStand + glm::vec3(0.3f, 0.0f, 0.5f));
    EXPECT_GT(world.RunUntil([&] { return owner->_NowResourse == 1; }, 60), 0);
    EXPECT_EQ(player->_NowResourse, 0);
}

TEST_F(Pickups, APickupFliesIntoTheNextFreeBackpackSlotAndHidesAtItsStart) {
    StructureWorld::GivePieces(*player, 2);
    const glm::vec3 start{0.4f, 1.0f, 0.3f};
    AllocateRes* pickup = AddPickup(start, player);
    world.RunFrames(10);  // it settles on the tile
    // These steps stand in for the touch: raise the flag, move the piece under its owner with its
    // world position kept, and count the flight. The count goes up before the slot is worked out,
    // so the flight includes itself: 2 carried + 1 flying = slot 3.
    pickup->_flyToOwner = true;
    pickup->transform()->SetParent(player->transform(), true);
    player->flygexCount += 1;
    const int slot = player->_NowResourse + player->flygexCount;
    ASSERT_TRUE(pickup->MoveToBackUnit(player, slot));
    PathFollower* follower = pickup->_pF.get();
    ASSERT_NE(follower->pathObject, nullptr);
    EXPECT_EQ(follower->_nowState, NowState::FindRes);
    EXPECT_EQ(follower->_tAllocate, pickup);
    EXPECT_FLOAT_EQ(follower->speed, 25.0f);
    EXPECT_TRUE(follower->pathObject->gameObject()->activeSelf());
    // The path ends on backpack place `slot`, passing two units ahead and half a unit above.
    platform::scene::Transform* back = player->_backPackParent.get();
    const glm::vec3 target = back->position() + back->up() * (player->_deltaH * static_cast<float>(slot));
    const float length = follower->pathObject->length();
    using platform::bezier::EndOfPath;
    EXPECT_NEAR(glm::distance(follower->pathObject->PointAtDistance(length, EndOfPath::Stop), target), 0.0f, 1e-3f);
    EXPECT_NEAR(
        glm::distance(follower->pathObject->PointAtDistance(0.0f, EndOfPath::Stop), pickup->transform()->position()),
        0.0f, 1e-3f);
    // The path keeps its points in the player's local space, so the target is converted before the
    // offsets ahead (z) and above (y) are added.
    const glm::vec3 localTarget = player->transform()->InverseTransformPoint(target);
    EXPECT_NEAR(follower->pathObject->path().points()[1].z, localTarget.z + 2.0f, 1e-3f);
    EXPECT_NEAR(follower->pathObject->path().points()[1].y, localTarget.y + 0.5f, 1e-3f);

    // The flight ends in the first frame in which 25 x the summed frame times reaches its length.
    const int frames = static_cast<int>(std::ceil(length / (25.0f / 60.0f) - 1e-4f));
    // A frame covers 25 / 60 = 0.4167 units, so a length of 1 gives 2.4 and needs 3 frames. The
    // small subtraction before ceil stops a rounding error just above a whole number from adding a
    // frame. One frame early, nothing may be credited yet.
    world.RunFrames(frames - 1);
    EXPECT_EQ(player->_NowResourse, 2);
    EXPECT_TRUE(pickup->gameObject()->activeSelf());
    world.RunFrame();
    // Arrival happens as a whole within one frame: the pack grows, its third piece (index 2)
    // shows, the flight is counted off and the pickup hides. A count left at 1 would put the next
    // piece one place too high.
    EXPECT_EQ(player->_NowResourse, 3);
    EXPECT_TRUE(player->_resInBack[2]->activeSelf());
    EXPECT_EQ(player->flygexCount, 0);
    EXPECT_FALSE(pickup->gameObject()->activeSelf());
    EXPECT_FALSE(pickup->_flyToOwner);
    EXPECT_EQ(pickup->transform()->parent(), world.helper().transform());
    EXPECT_NEAR(glm::distance(pickup->transform()->position(), start), 0.0f, 1e-4f);
    // The cool-down is measured from here, so this has to be the time of arrival, not of the
    // touch.
    EXPECT_FLOAT_EQ(pickup->_TimeInvisible, platform::time::Time::time());
    EXPECT_EQ(follower->pathObject, nullptr);
    EXPECT_EQ(follower->_nowState, NowState::None);
    EXPECT_FALSE(follower->enabled());
    EXPECT_NE(player->GiveMeFreePc(), nullptr);
}

TEST_F(Pickups, ACollectedPickupComesBackStrictlyAfterItsCoolDown) {
    AllocateRes* pickup = AddPickup({0.3f, 1.0f, 0.0f}, player);
    world.DriveWorld();
    ASSERT_GT(world.RunUntil([&] { return player->_NowResourse == 1; }, 60), 0);
    StructureWorld::MoveTo(*player, kStand + glm::vec3(0, 0, 9));
    const float hidden = pickup->_TimeInvisible;
    // Holds the time of the latest frame that still found the piece hidden. The predicate stops
    // updating it once the piece is active, so this and the current time enclose the moment of
    // return.
    float before = platform::time::Time::time();
    ASSERT_GT(world.RunUntil(
                  [&] {
                      if (pickup->gameObject()->activeSelf()) return true;
                      before = platform::time::Time::time();
                      return false;
                  },
                  60 * 10),
              0);
    // If the cool-down ended at exactly 5.0, a frame at 5.0 would still find the piece hidden and
    // the next would show it. The two checks together rule out both an early return and an extra
    // frame of delay.
    EXPECT_GT(platform::time::Time::time(), hidden + pickup->_TimeCoolDown);
    EXPECT_LE(before, hidden + pickup->_TimeCoolDown);
    EXPECT_NEAR(glm::distance(pickup->transform()->position(), glm::vec3(0.3f, 1.0f, 0.0f)), 0.0f, 1e-3f);
}

// Ten paths fly ten pieces at once; the eleventh waits, lying, until a path is free again.
TEST_F(Pickups, AnExhaustedPathPoolLosesNoPiece) {
    // Room for 15 keeps the pack from being the limit, so with 11 pieces it is the paths that run
    // out.
    player->_maxResourceCapacity = 15;
    std::vector<AllocateRes*> pickups;
    // Remainder and integer division lay the pieces in rows of four: i = 10 gives column 2, row 2,
    // so x = -0.5 + 0.7 = 0.2 and z = -0.4 + 0.8 = 0.4.
    for (int i = 0; i < 11; ++i)
        pickups.push_back(AddPickup({-0.5f + 0.35f * static_cast<float>(i % 4), 1.0f, -0.4f + 0.4f * (i / 4)}, player));
    world.RunFrames(10);
    world.DriveWorld();
    int mostInFlight = 0;
    bool consistent = true;
    const int frames = world.RunUntil(
        [&] {
            // Peak and mismatch are gathered while the world runs, because at the end both counts
            // are 0 again and would hide them.
            mostInFlight = std::max(mostInFlight, player->flygexCount);
            consistent = consistent && player->flygexCount == Flying();
            return player->_NowResourse == 11;
        },
        120);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(mostInFlight, 10);
    EXPECT_TRUE(consistent);
    EXPECT_EQ(player->flygexCount, 0);
    for (AllocateRes* res : pickups) EXPECT_FALSE(res->gameObject()->activeSelf());
}

TEST_F(Pickups, WithoutAFreePathAPieceStaysLyingAndCollectable) {
    // An active path object counts as in use, so activating them all empties the pool without any
    // flight.
    for (platform::bezier::PathObject* path : player->_resPc) path->gameObject()->SetActive(true);
    AllocateRes* pickup = AddPickup({0.3f, 1.0f, 0.0f}, player);
    pickup->_flyToOwner = true;
    pickup->transform()->SetParent(player->transform(), true);
    EXPECT_FALSE(AllocateRes::HasFreePath(player));
    // A refused flight undoes what its caller prepared: the flag falls and the piece goes back
    // under the world helper. Otherwise it would hang on the player, marked as flying, with
    // nothing to move it.
    EXPECT_FALSE(pickup->MoveToBackUnit(player, 1));
    EXPECT_FALSE(pickup->_flyToOwner);
    EXPECT_EQ(pickup->transform()->parent(), world.helper().transform());
    EXPECT_TRUE(pickup->gameObject()->activeSelf());
    EXPECT_FALSE(pickup->_pF->enabled());
    player->_resPc.back()->gameObject()->SetActive(false);
    EXPECT_TRUE(AllocateRes::HasFreePath(player));
}

// Dropped pieces are not made and destroyed in play: a collected one leaves play and waits,
// hidden and ownerless under the world manager, for the next fight to drop it again.
TEST_F(Pickups, ADroppedPieceLeavesPlayWhenItsFlightEndsAndWaitsForTheNextFight) {
    // Out of the player's reach: a touch would collect it by itself.
    AllocateRes* dropped = AddPickup({1.2f, 1.0f, 0.0f}, nullptr, "templates/dropped_piece.json");
    // This reference turns false if the piece is destroyed, which the raw pointer could not tell.
    platform::scene::Ref<AllocateRes> ref(dropped);
    world.RunFrames(5);
    dropped->_UnitOwner(player);
    dropped->transform()->SetParent(player->transform(), true);
    // Here the slot is worked out before the count goes up, so it is 0 + 0 = 0; flag and count
    // follow once the flight is accepted.
    ASSERT_TRUE(dropped->MoveToBackUnit(player, player->_NowResourse + player->flygexCount));
    player->flygexCount += 1;
    dropped->_flyToOwner = true;
    world.RunUntil([&] { return !dropped->gameObject()->activeSelf(); }, 60);
    ASSERT_TRUE(ref);
    EXPECT_FALSE(dropped->gameObject()->activeInHierarchy());
    EXPECT_EQ(dropped->_unitOwner, nullptr);
    EXPECT_FALSE(dropped->_flyToOwner);
    EXPECT_EQ(dropped->transform()->parent(), world.helper().transform());
    EXPECT_EQ(player->_NowResourse, 1);
    EXPECT_EQ(player->flygexCount, 0);
    // Taking the piece removes it from those waiting, so a second call finds none and one piece
    // cannot be handed out twice.
    EXPECT_EQ(world.helper().TakeDroppedPiece(), dropped);
    EXPECT_EQ(world.helper().TakeDroppedPiece(), nullptr);
}

TEST(Resource, FlyTurnsOnTheTrailOfTheTilesSideAndCountsTheFlights) {
    gameplay_test::GameplayFixture fixture;
    GameObject* object = fixture.scene().CreateGameObject("R");
    auto* resource = object->AddComponent<Resource>();
    auto* gexa = object->AddComponent<Gexa>();
    resource->_parentGexa = gexa;
    auto* player =
        fixture.scene().CreateGameObject("P", object->transform())->AddComponent<platform::render::ParticleSystem>();
    auto* other =
        fixture.scene().CreateGameObject("O", object->transform())->AddComponent<platform::render::ParticleSystem>();
    // The order matters: on a player-owned tile the first system emits, on an enemy-owned one the
    // second.
    resource->_allResPartsystem = {player, other};
    int counter = 0;
    gexa->_owner = Owner::Player;
    resource->Fly(true, counter);
    EXPECT_TRUE(resource->_flyToOwner);
    EXPECT_TRUE(player->emissionEnabled);
    EXPECT_FALSE(other->emissionEnabled);
    gexa->_owner = Owner::Enemy;
    // The tile's owner is read again on this call, so the trail changes sides although the piece
    // is already flying. The counter follows the calls, not the flag: 0, 1, 2, then 1 after
    // Fly(false).
    resource->Fly(true, counter);
    EXPECT_FALSE(player->emissionEnabled);
    EXPECT_TRUE(other->emissionEnabled);
    EXPECT_EQ(counter, 2);
    resource->Fly(false, counter);
    EXPECT_FALSE(resource->_flyToOwner);
    EXPECT_EQ(counter, 1);
    resource->DisableAllTrail();
    EXPECT_FALSE(player->emissionEnabled);
    EXPECT_FALSE(other->emissionEnabled);
}

}  // namespace
