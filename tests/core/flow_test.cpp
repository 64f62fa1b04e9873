// States, player data and levels driven through the whole root tree, frame by frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/ui_helper.h"
#include "core/game_levels/level_schema.h"
#include "entity/contexts.h"
#include "entity/contexts_extensions.h"
#include "entity/game/game_matcher.h"
#include "entity/level/level_matcher.h"
#include "platform/prefs/player_prefs.h"
#include "tests/core/core_harness.h"

namespace {

using core_test::CoreHarness;
using core_test::White;
using core_test::Yellow;
using platform::prefs::PlayerPrefs;

// Builds the complete stored text, so a comparison also fails on an extra, missing or reordered
// member. Money and total score default to 0, their value in a fresh game.
std::string savedJson(int level, int count, int money = 0, int total = 0) {
    return "{\"Core.PlayerData.PlayerCurrentGameLevelComponent\":" + std::to_string(level) +
           ",\"Core.PlayerData.PlayerGameLevelCountComponent\":" + std::to_string(count) +
           ",\"Core.PlayerData.PlayerMoneyComponent\":" + std::to_string(money) +
           ",\"Core.PlayerData.PlayerTotalScoreComponent\":" + std::to_string(total) + "}";
}

// Records which screens were told, in order.
struct ScreenSpy : IAnyMainMenuListener, IAnyGameListener, IAnyVictoryListener, IAnyDefeatListener {
    // An entry such as "Game@4" holds screen and frame, so one comparison checks who was told,
    // when and in what order.
    std::vector<std::string> calls;
    void OnAnyMainMenu(StateEntity*) override { calls.push_back("MainMenu@" + std::to_string(frame())); }
    void OnAnyGame(StateEntity*) override { calls.push_back("Game@" + std::to_string(frame())); }
    void OnAnyVictory(StateEntity*) override { calls.push_back("Victory@" + std::to_string(frame())); }
    void OnAnyDefeat(StateEntity*) override { calls.push_back("Defeat@" + std::to_string(frame())); }
    static int frame() { return platform::time::Time::frameCount(); }

    // Each listener sits on an entity of its own. The casts pick the matching base of this object,
    // and the entities keep that pointer, so the spy has to outlive the contexts.
    void Register(StateContext* state) {
        state->CreateEntity()->AddAnyMainMenuListener(static_cast<IAnyMainMenuListener*>(this));
        state->CreateEntity()->AddAnyGameListener(static_cast<IAnyGameListener*>(this));
        state->CreateEntity()->AddAnyVictoryListener(static_cast<IAnyVictoryListener*>(this));
        state->CreateEntity()->AddAnyDefeatListener(static_cast<IAnyDefeatListener*>(this));
    }
};

// Brings each test to the same point: frame 3 is done, Level_01 is loaded at index 0, default data
// is saved, and log and spy are empty. The first RunFrame of a test is therefore frame 4.
class CoreFlow : public ::testing::Test {
protected:
    void SetUp() override {
        h_ = std::make_unique<CoreHarness>();
        h().LoadScene();
        spy_.Register(h().contexts()->state());
        h().RunFrames(3);  // start-up: defaults saved, Level_01 loaded
        h().log().Clear();
        spy_.calls.clear();
    }
    // Members are destroyed in reverse order, which would take spy_ before h_. Resetting the
    // harness here ends the contexts while the listener they point to is still alive.
    void TearDown() override { h_.reset(); }

    CoreHarness& h() { return *h_; }
    StateEntity* appState() { return h().contexts()->state()->appStateEntity(); }
    GameEntity* player() { return h().contexts()->game()->currentPlayerDataEntity(); }
    GameEntity* currentGame() { return h().contexts()->game()->currentGameEntity(); }
    // Keeps the roots whose name begins with "Level_". An old level that was not removed would
    // show as a second entry.
    std::vector<std::string> levels() {
        std::vector<std::string> out;
        for (auto& n : h().RootNames())
            if (n.rfind("Level_", 0) == 0) out.push_back(n);
        return out;
    }
    // Reads saves from the log line written for them, so a Clear of the log also forgets earlier
    // saves.
    std::vector<int> saveFrames() {
        std::vector<int> out;
        for (auto& l : h().log().Find(White("Данные: playerData сохранены"))) out.push_back(l.frame);
        return out;
    }

    std::unique_ptr<CoreHarness> h_;
    ScreenSpy spy_;
};

TEST_F(CoreFlow, LevelStartCountsOnePassLaterAndSavesOnePassAfterThat) {
    appState()->transitionGame(true);  // as the first touch in a level does, between passes
    h().RunFrame();                    // frame 4: game screen, isGameStarted
    EXPECT_EQ(spy_.calls, std::vector<std::string>{"Game@4"});
    EXPECT_TRUE(currentGame()->isGameStarted());
    EXPECT_EQ(player()->playerGameLevelCount()->value, 0);

    // Values other than 0 are set so that the reset in the next pass can be seen.
    player()->ReplacePlayerGameLevelPlayTime(42);
    player()->ReplacePlayerGameLevelProgress(0.5f);
    h().RunFrame();  // frame 5: counted, reset, save requested
    EXPECT_EQ(player()->playerGameLevelCount()->value, 1);
    EXPECT_EQ(player()->playerGameLevelPlayTime()->value, 0);
    EXPECT_EQ(player()->playerGameLevelProgress()->value, 0.0f);
    // The save is requested but not yet carried out, so the store still has the count of 0.
    EXPECT_EQ(PlayerPrefs::GetString("playerData"), savedJson(0, 0));

    h().RunFrame();  // frame 6: written
    EXPECT_EQ(saveFrames(), std::vector<int>{6});
    // The text has four members; play time and progress are not among them.
    EXPECT_EQ(PlayerPrefs::GetString("playerData"), savedJson(0, 1));
}

// Requests merge in two ways. Raising a flag that is already set adds nothing, and a later request
// still tells the screen but finds the game started, so no second start is counted.
TEST_F(CoreFlow, TwoGameRequestsBeforeTheFlagIsClearedCountOneStart) {
    appState()->transitionGame(true);
    appState()->transitionGame(true);
    h().RunFrame();
    // Raised for frame 5, the pass in which the first start is counted.
    appState()->transitionGame(true);
    h().RunFrames(3);
    EXPECT_EQ(player()->playerGameLevelCount()->value, 1);
    EXPECT_EQ(spy_.calls, (std::vector<std::string>{"Game@4", "Game@5"}));
    EXPECT_EQ(saveFrames(), std::vector<int>{6});
}

TEST_F(CoreFlow, LevelStartCountWrapsAfterItsLastValue) {
    struct Case {
        int before, after;
    };
    // The last value is 2147483645: 2147483644 steps up to it, and from there the count returns to
    // 0. The case of 7 shows the ordinary step after a wrap.
    for (const Case c : {Case{2147483644, 2147483645}, Case{2147483645, 0}, Case{7, 8}}) {
        player()->ReplacePlayerGameLevelCount(c.before);
        // Counting follows the change to started. With the flag left set from the case before, the
        // request would count nothing.
        currentGame()->isGameStarted(false);
        appState()->transitionGame(true);
        // The first pass starts the game and the second counts it.
        h().RunFrames(2);
        EXPECT_EQ(player()->playerGameLevelCount()->value, c.after) << c.before;
    }
}

TEST_F(CoreFlow, VictoryAdvancesTheLevelOnceAndSavesInTheNextPass) {
    appState()->transitionGame(true);
    // Runs through frame 6, where the start is saved, so that save cannot be mistaken for the one
    // made by the victory.
    h().RunFrames(3);
    h().log().Clear();
    spy_.calls.clear();

    appState()->transitionVictory(true);
    // The second request merges with the first, so the index goes from 0 to 1 and not to 2.
    appState()->transitionVictory(true);
    h().RunFrame();  // frame 7
    EXPECT_EQ(player()->playerCurrentGameLevel()->value, 1);
    EXPECT_FALSE(currentGame()->isGameStarted());
    EXPECT_EQ(spy_.calls, std::vector<std::string>{"Victory@7"});
    EXPECT_TRUE(saveFrames().empty());
    h().RunFrame();
    EXPECT_EQ(saveFrames(), std::vector<int>{8});
    EXPECT_EQ(PlayerPrefs::GetString("playerData"), savedJson(1, 1));

    // The game is no longer marked as started here, yet the victory still moves the index on, from
    // 1 to 2.
    appState()->transitionVictory(true);  // play goes on after a result
    h().RunFrames(2);
    EXPECT_EQ(player()->playerCurrentGameLevel()->value, 2);
}

TEST_F(CoreFlow, DefeatChangesNoPlayerData) {
    appState()->transitionGame(true);
    h().RunFrames(3);
    // Taken after the save of frame 6, so it already holds the start count of 1.
    const std::string before = PlayerPrefs::GetString("playerData");
    h().log().Clear();
    appState()->transitionDefeat(true);
    h().RunFrames(3);
    EXPECT_FALSE(currentGame()->isGameStarted());
    EXPECT_EQ(player()->playerCurrentGameLevel()->value, 0);
    EXPECT_TRUE(saveFrames().empty());
    EXPECT_EQ(PlayerPrefs::GetString("playerData"), before);
}

TEST_F(CoreFlow, VictoryAndDefeatInOneFrameAreBothHandledDefeatFirst) {
    currentGame()->isGameStarted(true);
    appState()->transitionVictory(true);
    // Defeat is raised second but handled first: the order comes from the systems, not from the
    // order of the requests.
    appState()->transitionDefeat(true);
    h().RunFrame();
    EXPECT_EQ(spy_.calls, (std::vector<std::string>{"Defeat@4", "Victory@4"}));
    EXPECT_FALSE(currentGame()->isGameStarted());
    EXPECT_FALSE(appState()->transitionVictory());
    EXPECT_FALSE(appState()->transitionDefeat());
}

TEST_F(CoreFlow, RestartShowsTheLoadingScreenAndOpensTheMainMenuInTheSamePass) {
    auto* loading = UIHelper::_instance->_ScreenLoading.get();
    ASSERT_NE(loading, nullptr);
    // Hidden first, so that finding it active afterwards proves the restart showed it.
    loading->SetActive(false);
    appState()->transitionRestartLevel(true);
    // Unloading is asked for by an entity in the level context, apart from the restart flag, so
    // the test creates both.
    h().contexts()->level()->CreateEntity()->eventLoadNextGameLevel(true);  // as the restart button does
    h().RunFrame();
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_EQ(spy_.calls, std::vector<std::string>{"MainMenu@4"});
    EXPECT_EQ(h().log().Find(Yellow("Level is cleaned")).size(), 1u);
    EXPECT_TRUE(levels().empty()) << "the old level goes at the end of the unloading frame";
    // Frame 5 performs the load. A restart leaves the index alone, so the same level returns as a
    // new object.
    h().RunFrame();
    EXPECT_EQ(levels(), std::vector<std::string>{"Level_01"}) << "the same index again";
    EXPECT_FALSE(appState()->transitionRestartLevel());
    EXPECT_FALSE(appState()->transitionMainMenu());
}

// The victory moves the index to 1 before completion is requested, which is why Level_02 follows.
// Here no load request is created by hand; completion leads to the unload itself.
TEST_F(CoreFlow, CompletingALevelLoadsTheNextOneAfterVictory) {
    appState()->transitionVictory(true);
    h().RunFrames(2);
    appState()->transitionCompleteLevelAndGetReward(true);
    h().RunFrame();
    EXPECT_EQ(spy_.calls.back(), "MainMenu@6");
    EXPECT_EQ(h().log().Find(Yellow("Level is cleaned")).size(), 1u);
    h().RunFrame();
    EXPECT_EQ(levels(), std::vector<std::string>{"Level_02"});
    // One entity in the group means that the entity of Level_01 went away with its level.
    EXPECT_EQ(h().contexts()->game()->GetGroup(GameMatcher::GameLevelCleanup())->count(), 1);
}

TEST_F(CoreFlow, StoreRequestChangesNoScreenAndClearsAtCleanup) {
    appState()->transitionStore(true);
    h().RunFrame();
    EXPECT_TRUE(spy_.calls.empty());
    EXPECT_FALSE(appState()->transitionStore());
}

TEST_F(CoreFlow, AFlagRaisedLateInThePassReachesReactionsNextPassButNoScreen) {
    // A change-event listener runs near the end of the execute pass, after the state group:
    // its victory request is removed by that pass's cleanup, yet the player data, having
    // collected it, still reacts in the next pass; the victory screen, which tests the flag
    // again, is never told.
    struct RaiseVictory : IPlayerMoneyListener {
        StateEntity* appState;
        void OnPlayerMoney(GameEntity*, int) override { appState->transitionVictory(true); }
    } listener;
    listener.appState = appState();
    player()->AddPlayerMoneyListener(&listener);
    // Marked as started so that its fall in frame 5 shows the late reaction.
    currentGame()->isGameStarted(true);
    player()->ReplacePlayerMoney(0);  // an equal value still notifies
    h().RunFrame();                   // frame 4: the listener raises the flag, cleanup removes it
    EXPECT_FALSE(appState()->transitionVictory());
    EXPECT_EQ(player()->playerCurrentGameLevel()->value, 0);
    h().RunFrame();  // frame 5
    EXPECT_EQ(player()->playerCurrentGameLevel()->value, 1);
    EXPECT_FALSE(currentGame()->isGameStarted());
    EXPECT_TRUE(spy_.calls.empty());
    // The listener is a local object, while the player entity lives until TearDown. It has to be
    // taken off before it goes out of scope.
    player()->RemovePlayerMoneyListener(&listener);
}

TEST_F(CoreFlow, TwoLoadRequestsInOnePassInstantiateOneLevel) {
    h().contexts()->level()->CreateEntity()->eventLoadNextGameLevel(true);
    h().contexts()->level()->CreateEntity()->eventLoadNextGameLevel(true);
    h().RunFrame();
    // Each request is cleaned and marked as completed separately. The load in the next pass takes
    // both marks together, creates one level and removes both request entities.
    EXPECT_EQ(h().log().Find(Yellow("Level is cleaned")).size(), 2u);
    EXPECT_EQ(h().contexts()->level()->GetGroup(LevelMatcher::CleanUpGameLevelCompleted())->count(), 2);
    h().RunFrame();
    EXPECT_EQ(levels(), std::vector<std::string>{"Level_01"});
    EXPECT_EQ(h().contexts()->level()->count(), 0);
    EXPECT_EQ(h().contexts()->game()->GetGroup(GameMatcher::GameLevelCleanup())->count(), 1);
}

TEST_F(CoreFlow, LevelUnloadTurnsTheTouchImageHitTestBackOn) {
    auto* image = UIHelper::_instance->_tImage.get();
    ASSERT_NE(image, nullptr);
    image->raycastTarget = false;  // as the finish does
    h().contexts()->level()->CreateEntity()->eventLoadNextGameLevel(true);
    h().RunFrame();
    EXPECT_TRUE(image->raycastTarget);
}

// The level entity and its scene object are tied in both directions: the entity stores the
// object's hash code, and the object carries a link to the entity. Destroying the entity goes
// through that tie to the object.
TEST_F(CoreFlow, DestroyingTheLevelEntityDestroysItsSceneObjects) {
    auto roots = h().contexts()->game()->GetGroup(GameMatcher::GameLevelCleanup())->GetEntities();
    ASSERT_EQ(roots.size(), 1u);
    GameEntity* root = roots[0];
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(h().contexts()->game(), root->hashCode()->value), root);
    auto* level = h().scene().Find("Level_01");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetHashCode(), root->hashCode()->value);
    EXPECT_EQ(level->entityLink().entity(), root);
    root->Destroy();
    // The object is marked at once but stays in the scene until the frame ends, so the lookups by
    // name come after a RunFrame. Its child World goes with it.
    EXPECT_TRUE(level->isDestroyPending());
    h().RunFrame();
    EXPECT_EQ(h().scene().Find("Level_01"), nullptr);
    EXPECT_EQ(h().scene().Find("Level_01/World"), nullptr);
}

TEST_F(CoreFlow, DestroyingTheLevelObjectFirstLeavesTheEntitySafeToDestroyLater) {
    auto* level = h().scene().Find("Level_01");
    ASSERT_NE(level, nullptr);
    auto roots = h().contexts()->game()->GetGroup(GameMatcher::GameLevelCleanup())->GetEntities();
    ASSERT_EQ(roots.size(), 1u);
    // Includes the hold that the scene object's link has on the entity.
    const int linkedRetains = roots[0]->retainCount();
    platform::scene::Destroy(level);
    h().RunFrame();
    roots = h().contexts()->game()->GetGroup(GameMatcher::GameLevelCleanup())->GetEntities();
    ASSERT_EQ(roots.size(), 1u) << "the entity stays until the next unload";
    EXPECT_EQ(roots[0]->retainCount(), linkedRetains - 1) << "the link let go of it";
    // The next unload has to destroy an entity whose scene object is already gone. A group count
    // of 1 afterwards shows that the old entity went and the new one took its place.
    h().contexts()->level()->CreateEntity()->eventLoadNextGameLevel(true);
    h().RunFrames(2);
    EXPECT_EQ(levels(), std::vector<std::string>{"Level_01"});
    EXPECT_EQ(h().contexts()->game()->GetGroup(GameMatcher::GameLevelCleanup())->count(), 1);
}

}  // namespace
