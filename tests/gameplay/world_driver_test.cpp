// The world driver (frame step, physics step, the launch of the opponents, sounds) and the
// actor queries, with stand-in characters that record what the driver asks of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/ui_helper.h"
#include "entity/audio/audio_matcher.h"
#include "entity/contexts.h"
#include "gameplay/allocate_res.h"
#include "gameplay/gexa.h"
#include "gameplay/structure.h"
#include "gameplay/unit.h"
#include "platform/time/time.h"
#include "tests/gameplay/support/world_fixture.h"

namespace {

using gameplay_test::WorldFixture;
using platform::assets::Json;
using platform::scene::GameObject;
using platform::time::Time;

std::vector<std::string>* gCalls = nullptr;

// A character without set-up: it registers and records the driver's calls.
class ProbeUnit : public Unit {
public:
    void OnEnable() override {
        if (!registered_ && GexaHelper::_instance) GexaHelper::_instance->TakeUnit(this);
        registered_ = true;
    }
    void LogickUpdate() override { Note("update"); }
    void LogickFixedUpdate() override { Note("fixed"); }
    void RecalculateResourseNedeed() override { Note("need"); }
    // The mission is written out by name, so a test can check which state was asked for and not
    // merely that a call came.
    void GetMeNewMisiion(StateEnemy state) override { Note(std::string("mission ") + ToString(state)); }

private:
    // The object's name is read at the moment of the call, so tests can use the names they gave
    // after registration.
    void Note(const std::string& what) {
        if (gCalls) gCalls->push_back(gameObject()->name() + " " + what);
    }
    bool registered_ = false;
};

class WorldDriver : public ::testing::Test {
protected:
    // On this 5 x 6 grid island 0 is tiles 1, 2, 7, 8, 9, 13 and 14. Island 1 sits on the last
    // row, so its ring is cut short and it has five tiles: 20, 21, 25, 26 and 27. The level has no
    // spawn records, so each test registers its own characters.
    void SetUp() override {
        gCalls = &calls;
        const Json islands = Json::array({{{"index_Island_Number", 0}, {"CentreNumbGexa", 8}, {"CountCell", 1}},
                                          {{"index_Island_Number", 1}, {"CentreNumbGexa", 26}, {"CountCell", 1}}});
        world = f.Build({{"_x", 5}, {"_y", 6}, {"_island", islands}});
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override { gCalls = nullptr; }
    // The object is switched off while the component is added and its side set, because activation
    // registers it and the world should see the right side by then. Name and position come last,
    // so registration cannot overwrite them.
    ProbeUnit* Probe(const std::string& name, Owner side, glm::vec3 at) {
        GameObject* o = f.scene().CreateGameObject("", world->transform());
        o->SetActive(false);
        auto* u = o->AddComponent<ProbeUnit>();
        u->_unitOwner = side;
        o->SetActive(true);
        o->name(name);
        o->transform()->position(at);
        return u;
    }
    // Builds a pickup by hand, past the dealing. It has to be entered in the world's list, since
    // the driver and the queries look there. A null owner or tile is allowed and used for loose
    // pickups.
    AllocateRes* Pickup(Unit* owner, Gexa* on, glm::vec3 at) {
        GameObject* o = f.scene().CreateGameObject("Pickup", world->transform());
        o->transform()->position(at);
        auto* res = o->AddComponent<AllocateRes>();
        res->_unitOwner = owner;
        res->_currentGexa = on;
        world->allAllocateres.push_back(res);
        return res;
    }
    WorldFixture f;
    GexaHelper* world = nullptr;
    std::vector<std::string> calls;
};

TEST_F(WorldDriver, CharactersAreDrivenInRegistrationOrder) {
    // The opponent registers first and has the later name, so the expected order can come from
    // neither side nor name.
    Probe("B", Owner::Enemy, {0, 5, 0});
    Probe("A", Owner::Player, {3, 5, 0});
    calls.clear();
    world->FrameStep();
    world->PhysicsStep();
    EXPECT_EQ(calls, (std::vector<std::string>{"B update", "A update", "B fixed", "A fixed"}));
    EXPECT_EQ(world->_allUnit[0]->indexUnit, 0);
    EXPECT_EQ(world->_allUnit[1]->indexUnit, 1);
    // The engine's callbacks go through the same steps: one Update and one physics step a frame.
    calls.clear();
    f.RunFrame();
    // Within a frame the physics step runs before the update, the reverse of the order in which
    // the steps were called by hand above.
    EXPECT_EQ(calls, (std::vector<std::string>{"B fixed", "A fixed", "B update", "A update"}));
}

TEST_F(WorldDriver, TheLoadingScreenIsHiddenInTheFirstFrameOnly) {
    WorldFixture g;
    // The screen object has to exist before the world is built, as the build already brings the
    // first frame step with it: the screen is off right after Build returns.
    g.InstantiateJson(R"({"object": {"name": "UIHelper", "components": [{"type": "UIHelper",
        "fields": {"_ScreenLoading": {"ref": "loading"}}}], "children": [{"name": "Loading", "id": "loading"}]}})");
    ASSERT_NE(UIHelper::_instance, nullptr);
    GameObject* loading = UIHelper::_instance->_ScreenLoading.get();
    GexaHelper* w = g.Build({{"_x", 2}, {"_y", 2}});
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_TRUE(w->_first);
    // Switched on again by hand, so a second hiding in the following frames would show.
    loading->SetActive(true);
    g.RunFrames(3);
    EXPECT_TRUE(loading->activeSelf()) << "never touched again";
}

TEST_F(WorldDriver, APickupComesBackOnlyAfterItsCoolDownHasPassed) {
    Unit* a = Probe("A", Owner::Player, {0, 5, 0});
    AllocateRes* res = Pickup(a, world->GiveMeGexa(8), {0, 1, 0});
    res->gameObject()->SetActive(false);
    // With a cool-down of zero the pickup is due at the present time. A step called directly does
    // not advance the clock, so this meets the exact limit, where the comparison has to be strict.
    res->_TimeInvisible = Time::time();
    res->_TimeCoolDown = 0.0f;
    world->FrameStep();
    EXPECT_FALSE(res->gameObject()->activeSelf()) << "at t + c exactly it stays hidden";
    f.RunFrame();
    EXPECT_TRUE(res->gameObject()->activeSelf());

    res->gameObject()->SetActive(false);
    res->_TimeInvisible = Time::time();
    res->_TimeCoolDown = 0.1f;
    const float due = res->_TimeInvisible + res->_TimeCoolDown;
    // Runs frames as long as the next one, a sixtieth of a second on, would still not pass the due
    // time. The pickup has to stay hidden in each of them; 0.1 seconds is about six frames.
    while (Time::time() + 1.0f / 60.0f <= due) {
        f.RunFrame();
        ASSERT_FALSE(res->gameObject()->activeSelf()) << Time::time();
    }
    // Two frames instead of one leave room for rounding in the summed frame times.
    f.RunFrames(2);
    EXPECT_TRUE(res->gameObject()->activeSelf());
}

// Breaking off takes both conditions, a distance above 2.0 and a partner without a target. Each
// step below meets one of them and then both.
TEST_F(WorldDriver, AFightPartnerMoreThanTwoAwayWhoLeftTheFightIsLetGo) {
    Unit* a = Probe("A", Owner::Player, {0, 5, 0});
    Unit* b = Probe("B", Owner::Enemy, {2.0f, 5, 0});
    a->Pvptarget = b;
    // The partner has no target yet, so the distance alone keeps the pair together; at exactly 2.0
    // the limit is not exceeded.
    world->FrameStep();
    EXPECT_EQ(a->Pvptarget, b) << "2.0 apart stays in the fight";
    b->transform()->position({2.01f, 5, 0});
    b->Pvptarget = a;
    world->FrameStep();
    EXPECT_EQ(a->Pvptarget, b) << "the partner is still in the fight";
    b->Pvptarget = nullptr;
    world->FrameStep();
    EXPECT_EQ(a->Pvptarget, nullptr) << "2.01 apart, the partner gone: broken off";
}

TEST_F(WorldDriver, OnlyTheCharactersOwnActivePickupsAreOfferedToItsPickUpCheck) {
    Unit* a = Probe("A", Owner::Player, {0, 5, 0});
    Unit* b = Probe("B", Owner::Enemy, {10, 5, 0});
    a->_maxResourceCapacity = 5;
    b->_maxResourceCapacity = 5;
    Pickup(a, world->GiveMeGexa(8), {3, 5, 0});
    Pickup(b, world->GiveMeGexa(8), {7, 5, 0});
    // Were the hidden pickup measured, dir would end as 4 in x. The long cool-down keeps the step
    // from bringing it back and so making it count.
    AllocateRes* hidden = Pickup(a, world->GiveMeGexa(8), {-4, 5, 0});
    hidden->gameObject()->SetActive(false);
    hidden->_TimeInvisible = Time::time();
    hidden->_TimeCoolDown = 100.0f;
    Pickup(nullptr, world->GiveMeGexa(8), {1, 5, 0});
    world->FrameStep();
    // The check leaves the last offset it measured in dir.
    EXPECT_EQ(a->dir, glm::vec3(-3, 0, 0));
    EXPECT_EQ(b->dir, glm::vec3(3, 0, 0));
}

TEST_F(WorldDriver, OpponentsAreLaunchedOnceAndThePlayerNever) {
    Probe("P", Owner::Player, {0, 5, 0});
    Unit* e1 = Probe("E1", Owner::Enemy, {1, 5, 0});
    Probe("E2", Owner::Enemy, {2, 5, 0});
    calls.clear();
    // For each opponent the need is worked out before the mission is handed over, and one opponent
    // is finished before the next begins.
    world->HeartLaunchEnUnit();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"E1 need", "E1 mission FindResources", "E2 need", "E2 mission FindResources"}));
    // This mark is what makes the second launch pass the opponent over.
    EXPECT_TRUE(e1->_notFirst);
    calls.clear();
    world->HeartLaunchEnUnit();
    EXPECT_TRUE(calls.empty()) << "every opponent is already marked";
}

TEST_F(WorldDriver, PlaySoundRequestsTheClipAndNothingElse) {
    auto* audio = Contexts::sharedInstance()->audio();
    // The contexts are shared by the whole process, so requests may exist already; the test
    // compares against the count from before.
    const auto before = audio->GetGroup(AudioMatcher::RequestPlaySound())->count();
    // The pointer is merely compared and not read through here, so it need not refer to a real
    // clip.
    const auto* clip = reinterpret_cast<const platform::audio::AudioClip*>(world);  // any address will do
    world->PlaySound(clip);
    auto requests = audio->GetGroup(AudioMatcher::RequestPlaySound())->GetEntities();
    // Has to stop the test on failure, because back() on an empty list is undefined.
    ASSERT_EQ(static_cast<int>(requests.size()), before + 1);
    AudioEntity* request = requests.back();
    EXPECT_EQ(request->requestPlaySound()->value, clip);
    EXPECT_FALSE(request->hasVolume());
    EXPECT_FALSE(request->hasPitch());
    EXPECT_FALSE(request->isLoop());
    EXPECT_FALSE(request->hasDelayPlay());
    // Removes the request from the shared contexts, so no later test meets one whose clip pointer
    // leads to no clip.
    request->Destroy();
}

// ---- Queries ----

TEST_F(WorldDriver, UnitByTransform) {
    Unit* a = Probe("A", Owner::Player, {0, 5, 0});
    EXPECT_EQ(world->GiveMeUnitByTr(a->transform()), a);
    // The world's own transform belongs to no character, so a valid transform can still give null.
    EXPECT_EQ(world->GiveMeUnitByTr(world->transform()), nullptr);
    EXPECT_EQ(world->GiveMeUnitByTr(nullptr), nullptr);
}

TEST_F(WorldDriver, HaveAllocateIslandIgnoresHiddenForeignOtherIslandAndLoosePickups) {
    Unit* a = Probe("A", Owner::Player, {0, 5, 0});
    Unit* b = Probe("B", Owner::Enemy, {0, 5, 0});
    Gexa* island0 = world->GiveMeGexa(8);
    Gexa* island1 = world->GiveMeGexa(26);
    ASSERT_EQ(island1->_islandIndex, 1);
    EXPECT_FALSE(world->HaveAllocateIsland(a));
    // From here each pickup fails one condition: hidden, owned by B, on the other island, or on no
    // tile. Together they must still give no match for A.
    AllocateRes* hidden = Pickup(a, island0, {0, 1, 0});
    hidden->gameObject()->SetActive(false);
    Pickup(b, island0, {0, 1, 0});
    Pickup(a, island1, {0, 1, 0});
    Pickup(a, nullptr, {0, 1, 0});
    EXPECT_FALSE(world->HaveAllocateIsland(a));
    // Moving A to island 1 makes the pickup on tile 26 count, which shows that the character's
    // current island decides.
    a->_nowIslandIndx = 1;
    EXPECT_TRUE(world->HaveAllocateIsland(a));
    EXPECT_TRUE(world->HaveAllocateIsland(b)) << "B's own pickup lies on B's island";
}

TEST_F(WorldDriver, NearestPickupAndItsTileOfTheCharactersIsland) {
    Unit* a = Probe("A", Owner::Player, {0, 5, 0});
    Gexa* near = world->GiveMeGexa(8);
    Gexa* far = world->GiveMeGexa(14);  // on island 0 as well
    ASSERT_EQ(far->_islandIndex, 0);
    EXPECT_EQ(world->GetLowARes(a), nullptr);
    EXPECT_EQ(world->GetLowAResGexa(a), nullptr);
    // The flying pickup is the closest of the three, 0.2 nearer along z than the expected one, so
    // it would win if pickups in flight were not passed over.
    AllocateRes* flying = Pickup(a, near, near->Position() + glm::vec3(0, 1, 0));
    flying->_flyToOwner = true;
    AllocateRes* second = Pickup(a, far, far->Position() + glm::vec3(0, 1, 0));
    AllocateRes* first = Pickup(a, near, near->Position() + glm::vec3(0, 1, 0.2f));
    EXPECT_EQ(world->GetLowARes(a), first);
    EXPECT_EQ(world->GetLowAResGexa(a), near);
    // With the nearest one hidden, both queries have to move on to the pickup on tile 14, and the
    // tile query must agree with the pickup query.
    first->gameObject()->SetActive(false);
    EXPECT_EQ(world->GetLowARes(a), second);
    EXPECT_EQ(world->GetLowAResGexa(a), far);
}

TEST_F(WorldDriver, LowGexaByListInputKeepsTheFirstAndHasABound) {
    Unit* a = Probe("A", Owner::Player, {0, 0, 0});
    EXPECT_EQ(world->LowGexaByListInput({}, a->transform()), nullptr);
    // From 1000 units up both tiles lie beyond the search's distance limit, so even a list with
    // tiles in it gives null.
    a->transform()->position({0, 1000, 0});
    EXPECT_EQ(world->LowGexaByListInput({world->GiveMeGexa(0), world->GiveMeGexa(1)}, a->transform()), nullptr);
    // Exactly halfway between tiles 0 and 1 (the column spacing is twice the odd-row shift).
    a->transform()->position(world->GiveMeGexa(0)->Position() + glm::vec3(0, 0, world->_popravka));
    // At equal distance the earlier entry is kept, so swapping the list swaps the answer. Callers
    // can rely on the order of the list to settle ties.
    EXPECT_EQ(world->LowGexaByListInput({world->GiveMeGexa(1), world->GiveMeGexa(0)}, a->transform()),
              world->GiveMeGexa(1));
    EXPECT_EQ(world->LowGexaByListInput({world->GiveMeGexa(0), world->GiveMeGexa(1)}, a->transform()),
              world->GiveMeGexa(0));
}

TEST_F(WorldDriver, RandomIslandTileIsNeverTheOneStoodOnOrImpassableAndNoneWithoutCandidates) {
    Unit* a = Probe("A", Owner::Player, {0, 5, 0});
    a->_nowIslandIndx = 1;
    a->NowGexaPlayerRay = world->GiveMeGexa(26);
    // The choice is random, so it is repeated: with tile 26 excluded, four candidates remain, and
    // fifty draws make a wrong one very likely to show.
    for (int i = 0; i < 50; ++i) {
        Gexa* pick = world->GetRandomGexaIsland(a);
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(pick->_islandIndex, 1);
        EXPECT_NE(pick, a->NowGexaPlayerRay);
    }
    // Every tile of the island but the one stood on is made impassable, which leaves no candidate
    // at all.
    for (Gexa* t : world->_allGexa)
        if (t->_islandIndex == 1 && t != a->NowGexaPlayerRay) t->_isimpassable = true;
    EXPECT_EQ(world->GetRandomGexaIsland(a), nullptr);
    // No island has number 7, so the list of candidates is empty from the start.
    a->_nowIslandIndx = 7;
    EXPECT_EQ(world->GetRandomGexaIsland(a), nullptr);
}

TEST_F(WorldDriver, NextAndPreviousIslandTilesLeaveOutBridgeEnds) {
    Unit* a = Probe("A", Owner::Player, world->GiveMeGexa(8)->Position() + glm::vec3(0, 1.6f, 0));
    Unit* b = Probe("B", Owner::Enemy, {0, 5, 0});
    Gexa* next = world->GiveMeGexaNextIsland(a);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->_islandIndex, 1);
    // Another character's bridge end is not offered; its start only counts when set.
    b->_startPointGexa = world->GiveMeGexa(9);
    b->_endPointGexa = next;
    Gexa* other = world->GiveMeGexaNextIsland(a);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, next);
    b->_startPointGexa = nullptr;
    EXPECT_EQ(world->GiveMeGexaNextIsland(a), next) << "an end without a start is not excluded";
    // The previous island: the own island's tile nearest the given tile, bridge ends left out.
    Gexa* given = world->GiveMeGexa(14);
    // The given tile is on A's own island, so the nearest tile to it is itself.
    EXPECT_EQ(world->GiveMeGexaPreviousIsland(a, given), given);
    b->_endPointGexa = given;
    // The start of B's bridge is still null here, yet the end is left out. The previous-island
    // query thus needs no start, unlike the next-island one.
    Gexa* previous = world->GiveMeGexaPreviousIsland(a, given);
    ASSERT_NE(previous, nullptr);
    EXPECT_NE(previous, given);
    EXPECT_EQ(previous->_islandIndex, 0);
    EXPECT_EQ(world->GiveMeGexaPreviousIsland(a, nullptr), nullptr);
}

TEST_F(WorldDriver, ShopQueries) {
    Unit* a = Probe("A", Owner::Player, {0, 5, 0});
    Unit* e = Probe("E", Owner::Enemy, {0, 5, 0});
    // One floor is the maximum for these shops, so a single upgrade makes them full. By distance
    // from A the tiles used below rank 0, 1, 2, 20, 25, so each query's answer shows which nearer
    // shops it passed over.
    const auto shopAt = [&](int tile, Unit* owner, Owner side, bool unique) {
        GameObject* o = f.scene().CreateGameObject("Shop", world->transform());
        auto* s = o->AddComponent<Shop>();
        o->transform()->position(world->GiveMeGexa(tile)->Position());
        s->_targetGexa = world->GiveMeGexa(tile);
        s->_shopOwnerRef = owner;
        s->_shopOwner = side;
        s->_unique = unique;
        s->_maxGexFloors = 1;
        world->_allShops.push_back(s);
        return s;
    };
    EXPECT_EQ(world->GetLowGexaShop(a), nullptr);
    EXPECT_FALSE(world->HaveShopForUpgrade(a));
    Shop* farOwn = shopAt(20, a, Owner::Player, false);
    Shop* nearOwn = shopAt(2, a, Owner::Player, false);
    Shop* enemy = shopAt(1, e, Owner::Enemy, false);
    Shop* unique = shopAt(0, nullptr, Owner::None, true);
    Shop* free = shopAt(25, nullptr, Owner::None, false);
    EXPECT_EQ(world->GetLowGexaShop(a), nearOwn->_targetGexa);
    EXPECT_EQ(world->GetLowShop(a), nearOwn);
    EXPECT_TRUE(world->HaveShopForUpgrade(a));
    nearOwn->UpgradeConstruction();
    ASSERT_TRUE(nearOwn->_maxUpgrade());
    EXPECT_EQ(world->GetLowGexaShopForUpgrade(a), farOwn->_targetGexa);
    // A full shop drops out of the upgrade query but is still found as the nearest own shop.
    EXPECT_EQ(world->GetLowGexaShop(a), nearOwn->_targetGexa);
    farOwn->UpgradeConstruction();
    EXPECT_EQ(world->GetLowGexaShopForUpgrade(a), nullptr);
    EXPECT_FALSE(world->HaveShopForUpgrade(a));
    // For capture: not unique (tile 0 is nearest), and unowned or not the opponents'.
    ASSERT_TRUE(unique->_unique);
    // Tile 0 is passed over as unique and tile 1 as the opponents', while A's own shop on tile 2
    // does count.
    EXPECT_EQ(world->GetLowGexaShopForCapture(a), nearOwn->_targetGexa);
    // Just the side changes and the owner reference stays on A, so the capture query must go by
    // the side.
    nearOwn->_shopOwner = Owner::Enemy;
    EXPECT_EQ(world->GetLowGexaShopForCapture(a), farOwn->_targetGexa);
    farOwn->_shopOwner = Owner::Enemy;
    EXPECT_EQ(world->GetLowGexaShopForCapture(a), free->_targetGexa);
    EXPECT_EQ(world->GetLowGexaShop(e), enemy->_targetGexa);
}

TEST_F(WorldDriver, AllTilesForCaptureInIndexOrder) {
    Unit* a = Probe("A", Owner::Player, {0, 5, 0});
    world->GiveMeGexa(0)->_unitOwner = a;
    world->GiveMeGexa(1)->_isCastle = true;
    world->GiveMeGexa(2)->_isimpassable = true;
    const std::vector<Gexa*> tiles = world->GetAllGexaForCapture(a);
    // All 30 tiles are considered, hidden ones included, less the three marked above: one owned by
    // A, one castle tile and one impassable.
    ASSERT_EQ(tiles.size(), world->_allGexa.size() - 3);
    EXPECT_EQ(tiles[0], world->GiveMeGexa(3));
    // Strictly rising indices also prove that no tile appears twice.
    for (std::size_t i = 1; i < tiles.size(); ++i) EXPECT_LT(tiles[i - 1]->_myIndex, tiles[i]->_myIndex);
}

TEST_F(WorldDriver, OffAllFlyGexaStopsTheOwnTilesResourceFlights) {
    Unit* a = Probe("A", Owner::Player, {0, 5, 0});
    Gexa* tile = world->GiveMeGexa(3);
    GameObject* visual = f.scene().CreateGameObject("Res", tile->transform());
    auto* res = visual->AddComponent<Resource>();
    res->_flyToOwner = true;
    // Tile and resource are linked by hand, and the tile is given to A, because the call finds the
    // flights to stop through the tiles a character owns.
    tile->_res = res;
    tile->_unitOwner = a;
    // The part is moved two units up from its saved position, as if in flight, so the return to it
    // can be seen.
    const glm::vec3 saved = tile->_startPositionResourse;
    tile->_partGexaResource->transform()->position(saved + glm::vec3(0, 2, 0));
    world->OffAllFlyGexa(a);
    EXPECT_FALSE(res->_flyToOwner);
    EXPECT_EQ(tile->_partGexaResource->transform()->position(), saved);
}

}  // namespace
