/*
 * Moves objects along curves frame by frame and checks where they are, when a flight ends and what
 * it leaves behind. A flight needs a path with points, a speed and a state. Enabling the follower
 * sets its distance to zero, frames then add to it, and at the end of a piece's flight or a throw
 * the follower switches itself off and drops its references. The state decides what the end means:
 * a spent piece goes back to the backpack, while a throw releases the character. The last test
 * checks that a warmed-up flight takes no heap memory.
 */
#include <gtest/gtest.h>

#include <array>
#include <span>

#include "gameplay/allocate_res.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/unit.h"
#include "platform/bezier/bezier.h"
#include "platform/time/time.h"
#include "tests/gameplay/support/structure_world.h"
#include "tests/platform/support/allocation_count.h"

namespace {

using gameplay_test::StructureWorld;
using platform::bezier::PathObject;
using platform::scene::GameObject;

using alloc_count::CountAllocations;

// Puts the follower and the path on separate objects and leaves them unconnected, so a test can
// run without a path or choose when to assign it. The path comes back through the reference
// parameter, with no points set yet.
PathFollower* AddFollower(StructureWorld& world, GameObject*& pathObject) {
    GameObject* mover = world.scene().CreateGameObject("Mover");
    auto* follower = mover->AddComponent<PathFollower>();
    pathObject = world.scene().CreateGameObject("Path");
    pathObject->AddComponent<PathObject>();
    return follower;
}

TEST(PathFollower, WithoutAPathItStaysAndEnablingStartsOverAtTheBeginning) {
    StructureWorld world;
    GameObject* pathObject = nullptr;
    PathFollower* follower = AddFollower(world, pathObject);
    follower->transform()->position({1, 2, 3});
    world.RunFrames(5);
    EXPECT_EQ(follower->transform()->position(), glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(follower->distanceTravelled, 0.0f);
    // A leftover distance as after an earlier flight. Switching off and on must clear it, or the
    // next flight would start partway along its path.
    follower->distanceTravelled = 4.0f;
    follower->enabled(false);
    follower->enabled(true);
    EXPECT_FLOAT_EQ(follower->distanceTravelled, 0.0f);
}

TEST(PathFollower, APathSetBeforeItsFirstFrameIsFollowedAndItsChangesAreTracked) {
    StructureWorld world;
    GameObject* pathObject = nullptr;
    PathFollower* follower = AddFollower(world, pathObject);
    auto* path = pathObject->GetComponent<PathObject>();
    path->SetPoints({{0, 0, 0}, {0, 0, 100}});
    follower->pathObject = path;
    follower->speed = 6.0f;
    follower->endOfPathBehaviour = platform::bezier::EndOfPath::Stop;
    world.RunFrames(10);
    // Ten frames of 1/60 s at speed 6 give 10 * 6 / 60 = 1.
    EXPECT_NEAR(follower->distanceTravelled, 1.0f, 1e-4f);
    EXPECT_NEAR(follower->transform()->position().z, 1.0f, 1e-3f);
    // The same line moved 3 back: the follower is now 4 along it.
    path->SetPoints({{0, 0, -3}, {0, 0, 100}});
    // The follower stood at z = 1 and the line now starts at z = -3, so its distance becomes 1 + 3
    // = 4. No frame runs in between: the change of points itself updates the distance.
    EXPECT_NEAR(follower->distanceTravelled, 4.0f, 1e-3f);
}

// A spent piece flies from the backpack onto the tile being taken, then returns to the
// backpack, and its path to the pool.
TEST(PathFollower, ASpentPieceFliesOntoItsTileAndReturnsToTheBackpack) {
    StructureWorld world;
    Unit* player = world.AddPlayer({0.0f, 1.6f, 0.0f});
    Gexa* tile = world.AddTile({3.0f, 0.0f, 0.0f});
    StructureWorld::GivePieces(*player, 2);
    // The tile in front of the character is where the piece will fly, so it is set before the
    // launch.
    player->_ForwardGexaRay = tile;
    // The count drops from 2 to 1 first, and the piece that then flies is the one at index 1, the
    // slot just given up.
    player->ChangeResourceUnit(-1);
    player->ActivateTrailPart(player->_resInBack[1]->transform());
    // The launch takes a record from the character's pool, and the active object shows which one.
    ControlGexaResource* record = nullptr;
    for (ControlGexaResource& r : player->_allPartSystemTrail)
        if (r._go->activeSelf()) record = &r;
    ASSERT_NE(record, nullptr);
    PathFollower* follower = record->_tPf;
    ASSERT_EQ(follower->_nowState, NowState::CaptureGex);
    // Kept here because the follower clears its own pointer when the flight ends, and the path is
    // still checked after that.
    PathObject* path = follower->pathObject;
    ASSERT_NE(path, nullptr);
    float nearest = 1e9f;
    const int frames = world.RunUntil(
        [&] {
            // Measured in every frame, since by the time the flight is over the piece is back at
            // the backpack and its final position no longer shows that it reached the tile.
            nearest = std::min(nearest, glm::distance(record->_go->transform()->position(), tile->Position()));
            return !follower->enabled();
        },
        120);
    ASSERT_GT(frames, 0);
    EXPECT_LT(nearest, 0.4f);
    EXPECT_FALSE(record->_go->activeSelf());
    EXPECT_EQ(record->_go->transform()->parent(), record->_parentReturn);
    EXPECT_NEAR(glm::distance(record->_go->transform()->position(), record->_parentReturn->position()), 0.0f, 1e-4f);
    EXPECT_FALSE(record->_partSystem->emissionEnabled);
    EXPECT_FALSE(path->gameObject()->activeSelf());
    // The path is parked under its pool parent at local zero, inactive and ready for another
    // flight.
    EXPECT_EQ(path->transform()->parent(), player->_parentPC.get());
    EXPECT_EQ(path->transform()->localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(follower->pathObject, nullptr);
    EXPECT_EQ(follower->_unit, nullptr);
    EXPECT_EQ(follower->_ControlGR, nullptr);
    EXPECT_EQ(follower->_nowState, NowState::None);
    // The piece was paid for before the launch, so landing must not change the count again.
    EXPECT_EQ(player->_NowResourse, 1);
}

// The thrown character's arc ends both fights a third of the way and its own flight at the end.
TEST(PathFollower, AKnockBackArcEndsTheFightAtAThirdAndTheThrowAtTheEnd) {
    StructureWorld world;
    Unit* thrown = world.AddPlayer({0.0f, 6.0f, 0.0f});
    Unit* rival = world.AddPlayer({0.0f, 6.0f, -20.0f});
    thrown->Pvptarget = rival;
    rival->Pvptarget = thrown;
    thrown->_flyAfterPvp = true;
    rival->_flyAfterPvp = true;  // observes the rival's Fremove
    PathObject* arc = thrown->_pC.get();
    // Without a parent the arc stays in place while the character moves along it.
    arc->transform()->SetParent(nullptr, false);
    arc->SetPoints({{0, 6, 0}, {0, 6, 6}, {0, 6, 12}});
    PathFollower* follower = thrown->_pF.get();
    follower->pathObject = arc;
    follower->_unit = thrown;
    follower->speed = 20.0f;
    follower->_nowState = NowState::PvP;
    follower->endOfPathBehaviour = platform::bezier::EndOfPath::Stop;
    // Comes after the other settings, because enabling starts the flight from distance zero.
    follower->enabled(true);
    const float length = arc->length();
    bool fightEndedEarly = false;
    world.RunUntil([&] { return !thrown->Pvptarget; }, 60);
    EXPECT_GE(follower->distanceTravelled, length / 3.0f);
    // The fight ends in the first frame past the third, so the overshoot is less than one step of
    // 20 / 60, about 0.33. On an arc about 12 long that means between 4 and 4.33.
    EXPECT_LT(follower->distanceTravelled, length / 3.0f + 20.0f / 60.0f + 1e-4f);
    fightEndedEarly = !rival->Pvptarget && !rival->_flyAfterPvp;
    EXPECT_TRUE(fightEndedEarly);
    // The two parts end separately: the fight is over for both, but the thrown character keeps its
    // flying flag until the arc is finished.
    EXPECT_TRUE(thrown->_flyAfterPvp);
    EXPECT_TRUE(follower->enabled());
    world.RunUntil([&] { return !follower->enabled(); }, 60);
    EXPECT_FALSE(thrown->_flyAfterPvp);
    EXPECT_EQ(follower->_unit, nullptr);
    EXPECT_EQ(follower->_nowState, NowState::None);
    EXPECT_NEAR(thrown->transform()->position().z, 12.0f, 1e-3f);
}

// Flights reuse their path's buffers: once warmed up, setting the points of a flight and
// every frame of a flight take nothing from the heap.
TEST(PathFollower, AFlightInASteadyFrameAllocatesNothing) {
    StructureWorld world;
    GameObject* pathObject = nullptr;
    PathFollower* follower = AddFollower(world, pathObject);
    auto* path = pathObject->GetComponent<PathObject>();
    const std::array<glm::vec3, 3> points{glm::vec3(0, 0, 0), glm::vec3(0, 0.5f, 2), glm::vec3(0, 1, 0)};
    // The first call may allocate. Later calls pass the same number of points and spacing, so the
    // buffers already have the right size.
    path->SetPoints(std::span<const glm::vec3>(points), 0.1f);
    follower->pathObject = path;
    follower->speed = 1.0f;
    follower->_nowState = NowState::FindRes;
    world.RunFrames(2);
    EXPECT_EQ(CountAllocations([&] { path->SetPoints(std::span<const glm::vec3>(points), 0.1f); }), 0);
    // The same points as a braced list, so this way of calling is covered as well as the span.
    EXPECT_EQ(CountAllocations([&] { path->SetPoints({points[0], points[1], points[2]}, 0.1f); }), 0);
    EXPECT_EQ(CountAllocations([&] {
                  // Update is called directly, so allocations elsewhere in a world frame are not
                  // counted. At speed 1 the 30 calls cover about half a unit of a path more than 4
                  // long, so the end is not reached while counting.
                  for (int i = 0; i < 30; ++i) follower->Update();
              }),
              0);
    // Shows that the follower really moved, as an idle one would also allocate nothing.
    EXPECT_GT(follower->distanceTravelled, 0.0f);
}

}  // namespace
