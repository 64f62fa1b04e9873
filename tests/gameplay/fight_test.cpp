/*
 * Brings two characters carrying pieces into contact and checks who is thrown, which pieces are
 * dropped and when each side is released. Tests built on Duel only place the pair and step world
 * frames, so contacts and delays play out as they do in the game. The others call collision
 * handlers with a hand-made Collision, or drive StartPvp, FrameStep and Fremove directly, to look
 * at one rule without the rest of the fight. Outcomes are read from Unit's public fields, above
 * all Pvptarget, _flyAfterPvp and _NowResourse, and from scene objects tagged AResDrop.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/audio_config.h"
#include "gameplay/allocate_res.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/unit.h"
#include "platform/physics/physics.h"
#include "tests/gameplay/support/character_fixture.h"

namespace {

using gameplay_test::CharacterWorld;
using gameplay_test::TileKind;

// Pieces go in one call at a time, so a count of 0 makes no call and leaves the unit as it was
// created.
void GivePieces(Unit* unit, int count) {
    for (int i = 0; i < count; ++i) unit->ChangeResourceUnit(1);
}

// Two characters standing in contact on one island: a player and an opponent facing it.
struct Duel {
    CharacterWorld world;
    Unit* player = nullptr;
    Unit* enemy = nullptr;

    // The loads are handed out before the enemy is moved into contact, and no frame is stepped
    // here. The first frame a test runs therefore meets both characters with their final counts,
    // which is what decides the loser.
    Duel(int playerPieces, int enemyPieces) {
        auto row = world.AddRow(3, TileKind::Island);
        player = world.AddPlayer(row[0]);
        enemy = world.AddEnemy(row[1], 180.0f);
        GivePieces(player, playerPieces);
        GivePieces(enemy, enemyPieces);
        // Overrides the place the enemy got from its tile: it ends up 1.1 along z from the player,
        // whatever the tile spacing is.
        enemy->transform()->position(player->transform()->position() + glm::vec3(0.0f, 0.0f, 1.1f));
    }

    const platform::audio::AudioClip* hammer() const { return world.helper()->_audioConfig->attackHammer; }

    // A dropped piece is traced to its loser by its object name, which equals that unit's
    // hashCode. Objects already waiting to be destroyed are still found by tag, so they are
    // filtered out to keep the counts exact.
    std::vector<platform::scene::GameObject*> Dropped(const Unit* by) {
        std::vector<platform::scene::GameObject*> out;
        for (auto* object : world.scene().FindGameObjectsWithTag("AResDrop"))
            if (!object->isDestroyPending() && object->name() == by->hashCode) out.push_back(object);
        return out;
    }
};

// Only gameObject and transform are filled in. A handler that starts to read other Collision
// fields would see their defaults in the tests that use this helper.
platform::physics::Collision ContactWith(const platform::scene::Component* other) {
    platform::physics::Collision c;
    c.gameObject = other->gameObject();
    c.transform = other->transform();
    return c;
}

TEST(Fight, ThreeAgainstFiveThrowsThePoorerOne) {
    Duel duel(3, 5);
    // The counter is compared as a difference, so vibrations counted before the fight do not
    // matter.
    const auto vibrationsBefore = duel.world.vibrations().vibrationCount();
    duel.world.Frames(3);
    EXPECT_TRUE(duel.player->_flyAfterPvp) << "the player with fewer pieces is thrown";
    EXPECT_EQ(duel.player->Pvptarget, duel.enemy);
    EXPECT_EQ(duel.enemy->Pvptarget, duel.player);
    EXPECT_FALSE(duel.enemy->_flyAfterPvp);
    EXPECT_TRUE(duel.enemy->_anim->GetBool("PVP"));
    EXPECT_EQ(duel.enemy->_rgb->constraints(), platform::physics::FreezeAll) << "frozen while fighting";
    // One request goes with one thrown character: 1 here, against 2 in the four against four test,
    // where both fly.
    EXPECT_EQ(duel.world.SoundRequests(duel.hammer()), 1);
    EXPECT_EQ(duel.world.vibrations().vibrationCount() - vibrationsBefore, 1) << "the player side is thrown";

    // The load drops once the fight delay is over.
    duel.world.FramesUntil([&] { return duel.player->_NowResourse == 0; }, 120);
    const auto dropped = duel.Dropped(duel.player);
    // The wait above does not assert its own result, so a load that never drops within 120 frames
    // is caught here at the latest.
    ASSERT_EQ(dropped.size(), 3u);
    for (auto* piece : dropped) {
        EXPECT_EQ(piece->tag(), "AResDrop");
        auto* renderer = piece->GetComponent<platform::render::Renderer>();
        EXPECT_EQ(renderer->materials()[1]->color(), UnitColor(8)) << "the colour of dropped pieces";
        EXPECT_TRUE(piece->GetComponent<AllocateRes>()->_isDropRes);
    }
    EXPECT_EQ(duel.enemy->_NowResourse, 5) << "the richer one keeps its load";
    EXPECT_TRUE(duel.Dropped(duel.enemy).empty());
    // One more frame lets the pose follow the count, which may have reached zero only in the last
    // frame of the wait.
    duel.world.Frame();
    EXPECT_EQ(duel.player->_rig->weight(), 0.0f) << "empty-handed pose";

    // The winner fights on until the loser's arc is a third done.
    ASSERT_TRUE(duel.world.FramesUntil([&] { return duel.enemy->Pvptarget == nullptr; }, 120));
    auto* follower = duel.player->_pF.get();
    // The distance is checked as a lower bound because movement goes in frame steps and may pass
    // the mark before the release. On an arc 12 long, for example, the winner must not be free
    // before 4.
    EXPECT_GE(follower->distanceTravelled, follower->pathObject->length() / 3.0f);
    // FreezeAll from the fight is replaced, not just cleared: position and turning about y are
    // free again, while the character still cannot tip over.
    EXPECT_EQ(duel.enemy->_rgb->constraints(), platform::physics::FreezeRotationX | platform::physics::FreezeRotationZ)
        << "released from the fight";
    EXPECT_EQ(duel.world.SoundRequests(duel.hammer()), 1);
}

TEST(Fight, FourAgainstFourThrowsBoth) {
    Duel duel(4, 4);
    duel.world.Frames(3);
    EXPECT_TRUE(duel.player->_flyAfterPvp);
    EXPECT_TRUE(duel.enemy->_flyAfterPvp);
    EXPECT_EQ(duel.world.SoundRequests(duel.hammer()), 2);
    // Waits for both loads, so the counts below do not depend on the two being emptied in the same
    // frame.
    duel.world.FramesUntil([&] { return duel.player->_NowResourse == 0 && duel.enemy->_NowResourse == 0; }, 120);
    EXPECT_EQ(duel.Dropped(duel.player).size(), 4u);
    EXPECT_EQ(duel.Dropped(duel.enemy).size(), 4u);
}

TEST(Fight, APieceKeptFromAnEarlierFightIsDroppedAgainBeforeANewOneIsMade) {
    Duel duel(3, 5);
    // A piece of an earlier fight, collected and hidden since.
    GexaHelper& helper = *duel.world.helper();
    // Built from the helper's own prefab and under the helper's transform, so the piece looks like
    // one that an earlier fight left behind.
    auto* kept = duel.world.scene().Instantiate(*helper._allocateResPl, helper.transform());
    auto* keptPiece = kept->GetComponent<AllocateRes>();
    keptPiece->ActivateStateRespawn();
    // The reuse is only tested if the piece really is hidden before the fight, hence the hard
    // stop.
    ASSERT_FALSE(kept->activeSelf());

    duel.world.FramesUntil([&] { return duel.player->_NowResourse == 0; }, 120);
    const auto dropped = duel.Dropped(duel.player);
    ASSERT_EQ(dropped.size(), 3u);
    // Three pieces are needed and one is at hand, so two are new. A count of exactly 1 also rules
    // out the kept piece being listed twice.
    EXPECT_EQ(std::count(dropped.begin(), dropped.end(), kept), 1) << "the kept piece is one of them";
    EXPECT_TRUE(kept->activeInHierarchy());
    EXPECT_EQ(kept->transform()->parent(), helper.transform());
    const glm::vec3 at = kept->transform()->position();
    EXPECT_GT(at.y, 1.0f) << "dropped from above the loser's backpack, not where it was hidden";
    EXPECT_EQ(kept->GetComponent<platform::render::Renderer>()->materials()[1]->color(), UnitColor(8));
}

TEST(Fight, TheArcRisesToAFixedHeightAndEndsEightAway) {
    Duel duel(1, 2);
    // The path object appears only once the throw begins, so the arc is not read before that.
    duel.world.FramesUntil([&] { return duel.player->_pF->pathObject != nullptr; }, 120);
    auto* arc = duel.player->_pC.get();
    ASSERT_NE(arc, nullptr);
    const auto& points = arc->path().points();
    // The points are start, top and landing. The top is at y 5, and the landing is level with the
    // start.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FLOAT_EQ(points[1].y, 5.0f);
    // Measured in the xz plane, so the 8 is the ground distance and does not include the climb.
    EXPECT_NEAR(glm::distance(glm::vec2(points[0].x, points[0].z), glm::vec2(points[2].x, points[2].z)), 8.0f, 1e-4f);
    EXPECT_FLOAT_EQ(points[2].y, points[0].y);
    EXPECT_EQ(duel.player->_pF->_nowState, NowState::PvP);
    EXPECT_FLOAT_EQ(duel.player->_pF->speed, 20.0f);
}

struct NoFightCase {
    const char* name;
    int playerPieces;
    int enemyPieces;
    float playerInvulnerable;
};

class NoFight : public ::testing::TestWithParam<NoFightCase> {};

TEST_P(NoFight, NobodyIsThrown) {
    const NoFightCase& c = GetParam();
    Duel duel(c.playerPieces, c.enemyPieces);
    // In the two cases with an empty-handed side the value is 0, so the piece counts alone prevent
    // the fight. With 3 against 3 both would otherwise be thrown, as equal loads are, so there
    // only _nowDelayGod holds it off.
    duel.player->_nowDelayGod = c.playerInvulnerable;
    // The opponent's own contact event: it only fights a character that can fight back.
    duel.enemy->_nowDelayGod = c.playerInvulnerable;
    duel.world.Frames(5);
    EXPECT_EQ(duel.player->Pvptarget, nullptr);
    EXPECT_FALSE(duel.player->_flyAfterPvp);
    EXPECT_FALSE(duel.enemy->_flyAfterPvp);
}

// Each side is empty once, because a fight needs pieces on both. The case name becomes part of the
// test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, NoFight,
                         ::testing::Values(NoFightCase{"EmptyHanded", 0, 3, 0.0f},
                                           NoFightCase{"OtherEmpty", 3, 0, 0.0f},
                                           NoFightCase{"Invulnerable", 3, 3, 5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Fight, OpponentsNeverFightEachOther) {
    CharacterWorld world;
    auto row = world.AddRow(2, TileKind::Island);
    Unit* a = world.AddEnemy(row[0]);
    Unit* b = world.AddEnemy(row[1], 180.0f);
    // Loads of 2 and 3 would make a fight between a player and an opponent, so the null targets
    // below come from the pairing and not from empty hands.
    GivePieces(a, 2);
    GivePieces(b, 3);
    a->OnCollisionEnter(ContactWith(b));
    b->OnCollisionEnter(ContactWith(a));
    EXPECT_EQ(a->Pvptarget, nullptr);
    EXPECT_EQ(b->Pvptarget, nullptr);
}

TEST(Fight, StuckOpponentsGetASidewaysKickAfterAHundredSteps) {
    CharacterWorld world;
    auto row = world.AddRow(2, TileKind::Island);
    Unit* a = world.AddEnemy(row[0]);
    Unit* b = world.AddEnemy(row[1], 180.0f);
    world.Frames(2);
    // Clears whatever speed the first frames left, so that the only sideways speed measured later
    // is the kick.
    a->_rgb->velocity(glm::vec3(0.0f));
    // Stops one step short: 99 contacts only count up, and the hundredth kicks and sets the count
    // back to 0.
    for (int i = 0; i < 99; ++i) a->OnCollisionStay(ContactWith(b));
    EXPECT_EQ(a->_stopCount, 99);
    EXPECT_NEAR(a->_rgb->velocity().x, 0.0f, 1e-4f);
    a->OnCollisionStay(ContactWith(b));
    EXPECT_EQ(a->_stopCount, 0);
    // The kick is measured along the character's own right axis, so the check holds whichever way
    // it faces.
    EXPECT_NEAR(glm::dot(a->_rgb->velocity(), a->transform()->right()), 1.5f, 1e-3f);
    // Ten further steps make the count non-zero again, otherwise the reset on exit could not be
    // seen.
    for (int i = 0; i < 10; ++i) a->OnCollisionStay(ContactWith(b));
    a->OnCollisionExit(ContactWith(b));
    EXPECT_EQ(a->_stopCount, 0) << "separated, the count starts again";
}

TEST(Fight, AThrownCharacterLandsOnTheFirstContactThatIsNotAPiece) {
    CharacterWorld world;
    auto row = world.AddRow(2, TileKind::Island);
    Unit* unit = world.AddPlayer(row[0]);
    auto* pickup = world.Instantiate("templates/pickup.json");
    auto* dropped = world.Instantiate("templates/dropped_piece.json");
    // The flag is set by hand, with no fight behind it, so the contacts alone decide when the
    // flight ends.
    unit->_flyAfterPvp = true;
    unit->OnCollisionStay(ContactWith(pickup->transform()));
    unit->OnCollisionStay(ContactWith(dropped->transform()));
    EXPECT_TRUE(unit->_flyAfterPvp) << "flying through loose pieces";
    unit->OnCollisionStay(ContactWith(row[1]));
    EXPECT_FALSE(unit->_flyAfterPvp);
}

TEST(Fight, DroppedPiecesAreCollectedByTouchWhenThereIsRoom) {
    CharacterWorld world;
    auto row = world.AddRow(2, TileKind::Island);
    Unit* unit = world.AddPlayer(row[0]);
    auto* object = world.Instantiate("templates/dropped_piece.json");
    auto* piece = object->GetComponent<AllocateRes>();
    const glm::vec4 colour = object->GetComponent<platform::render::Renderer>()->materials()[1]->color();

    unit->_flyAfterPvp = true;
    // Any non-null target counts as fighting, so the unit itself serves and no second character is
    // needed.
    unit->Pvptarget = unit;  // still fighting: no collecting
    unit->OnCollisionStay(ContactWith(piece));
    EXPECT_FALSE(piece->_flyToOwner);
    unit->Pvptarget = nullptr;
    unit->_flyAfterPvp = false;

    unit->_maxResourceCapacity = 1;
    // A piece in flight takes up room: 0 carried plus 1 flying already fills a capacity of 1.
    unit->flygexCount = 1;
    unit->OnCollisionStay(ContactWith(piece));
    EXPECT_FALSE(piece->_flyToOwner) << "no room";

    unit->flygexCount = 0;
    unit->OnCollisionStay(ContactWith(piece));
    EXPECT_TRUE(piece->_flyToOwner);
    EXPECT_EQ(unit->flygexCount, 1);
    EXPECT_EQ(piece->_unitOwner, unit);
    EXPECT_EQ(object->transform()->parent(), unit->transform());
    EXPECT_EQ(object->GetComponent<platform::render::Renderer>()->materials()[1]->color(), colour)
        << "a dropped piece keeps its colour";
    ASSERT_TRUE(world.FramesUntil([&] { return unit->_NowResourse == 1; }, 120));
    // On arrival the piece moves from one count to the other: flygexCount goes from 1 to 0 as
    // _NowResourse goes from 0 to 1.
    EXPECT_EQ(unit->flygexCount, 0);
}

// The world driver breaks a fight off once the rival has left it and is more than 2 away.
TEST(Fight, BreakOffAtTwoPointZeroOneButNotAtTwo) {
    for (const float apart : {2.0f, 2.01f}) {
        SCOPED_TRACE(apart);
        CharacterWorld world;
        auto row = world.AddRow(3, TileKind::Island);
        Unit* a = world.AddPlayer(row[0]);
        Unit* b = world.AddEnemy(row[2]);
        // No matching call is made on b, and both passes do the same, so the distance is the only
        // difference between them.
        a->StartPvp(b, true);
        b->transform()->position(a->transform()->position() + glm::vec3(0.0f, 0.0f, apart));
        // The step is called directly after placing b, with no world frame between, so physics
        // cannot shift the pair before the distance is judged.
        world.helper()->FrameStep();
        if (apart <= 2.0f) {
            EXPECT_EQ(a->Pvptarget, b) << "still in the fight";
        } else {
            EXPECT_EQ(a->Pvptarget, nullptr) << "broken off";
            EXPECT_FALSE(a->_unitStoped);
            EXPECT_EQ(a->_rgb->constraints(), platform::physics::FreezeRotationX | platform::physics::FreezeRotationZ);
        }
    }
}

// Flights under way still land after a fight is broken off: the count is not zeroed.
TEST(Fight, RemovalFromAFightKeepsTheCountOfPiecesInFlight) {
    CharacterWorld world;
    auto row = world.AddRow(1, TileKind::Island);
    Unit* unit = world.AddPlayer(row[0]);
    // Two flights are pretended, so a removal that cleared every fight field would show up as 0.
    unit->flygexCount = 2;
    unit->_flyAfterPvp = true;
    unit->Fremove();
    EXPECT_FALSE(unit->_flyAfterPvp);
    EXPECT_EQ(unit->flygexCount, 2);
}

}  // namespace
