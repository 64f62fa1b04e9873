// The button listeners of the Input group and the debug keys, one pass at a time.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "entity/contexts.h"
#include "entity/game/game_entity.h"
#include "entity/level/level_matcher.h"
#include "input/editor_input_system.h"
#include "input/input_group_systems.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/input/scripted_source.h"
#include "platform/log/engine_log.h"

namespace {

using platform::input::Input;

class ButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The contexts are a shared singleton. Dropping it first gives each test empty contexts,
        // even if an earlier one left entities behind.
        Contexts::DestroySharedInstance();
        contexts = Contexts::sharedInstance();
        Input::Reset();
        systems.Add<Core::DeveloperMode::EditorInputSystem>(contexts);
        systems.Add<Core::Input::InputGroupSystems>(contexts);
        // Setting the flag creates the entity that carries the transition requests. It has to
        // exist before the systems execute, or the listeners drop their requests with an error.
        contexts->state()->isStaticAppState(true);
        app = contexts->state()->appStateEntity();
        systems.Initialize();
    }
    void TearDown() override {
        Input::Reset();
        Contexts::DestroySharedInstance();
    }
    // Execute only: the flags stay readable; the cleanup pass runs separately.
    void Press(void (InputEntity::*flag)(bool), int times = 1) {
        // Each press is an entity of its own, so two presses are two entities in the same pass, as
        // with a double click. The argument is the setter of the button's flag.
        for (int i = 0; i < times; ++i) (contexts->input()->CreateEntity()->*flag)(true);
    }
    int ButtonEntities() const {
        int n = 0;
        // The touch entity shares this context but is no button press. Leaving it out lets zero
        // mean that every press has been destroyed.
        for (InputEntity* e : contexts->input()->GetEntities())
            if (!e->isTouchData()) ++n;
        return n;
    }
    // Counts the pending load requests themselves, so a doubled request shows up as 2 where a flag
    // would hide it.
    int LevelLoads() const { return contexts->level()->GetGroup(LevelMatcher::LoadNextGameLevel())->count(); }

    Contexts* contexts = nullptr;
    StateEntity* app = nullptr;
    platform::ecs::Systems systems;
};

TEST_F(ButtonsTest, EachButtonRaisesItsRequestAndTheCleanupDestroysEveryButtonEntity) {
    Press(&InputEntity::isButtonStartGame, 2);
    Press(&InputEntity::isButtonOpenMainMenu);
    Press(&InputEntity::isButtonOpenStore, 2);
    Press(&InputEntity::isButtonCompleteGame, 2);
    // The requests are read between Execute and Cleanup, while the presses still exist. Restart
    // was not pressed, so its flag and the level loads must stay untouched.
    systems.Execute();
    EXPECT_TRUE(app->transitionGame());
    EXPECT_TRUE(app->transitionMainMenu());
    EXPECT_TRUE(app->transitionStore());
    EXPECT_TRUE(app->transitionCompleteLevelAndGetReward());
    EXPECT_FALSE(app->transitionRestartLevel());
    EXPECT_EQ(LevelLoads(), 0);
    systems.Cleanup();
    EXPECT_EQ(ButtonEntities(), 0);
}

TEST_F(ButtonsTest, TwoRestartPressesMakeOneRestartAndOneLevelLoad) {
    Press(&InputEntity::isButtonRestartGame, 2);
    systems.Execute();
    EXPECT_TRUE(app->transitionRestartLevel());
    // Both presses are seen in one pass but must be answered once; a request per press would give
    // 2 here.
    EXPECT_EQ(LevelLoads(), 1);
    systems.Cleanup();
    systems.Execute();  // handled once: nothing more next pass
    // The first request is still waiting, because nothing in this fixture consumes it. A press
    // that survived the cleanup would raise the count to 2.
    EXPECT_EQ(LevelLoads(), 1);
}

TEST_F(ButtonsTest, ButtonsWithoutReactionOnlyLiveUntilTheCleanup) {
    Press(&InputEntity::isButtonGetRevivalLevelReward);
    Press(&InputEntity::isButtonGetXRewardCompleteLevel);
    Press(&InputEntity::isButtonGetMoneyRewardAtStore);
    Press(&InputEntity::isButtonGetPremiumStoreRandomItemByAds);
    // The context already holds the AppState entity, so the count is compared with a baseline
    // instead of zero.
    const int stateBefore = contexts->state()->count();
    systems.Execute();
    EXPECT_FALSE(app->transitionGame() || app->transitionMainMenu() || app->transitionStore() ||
                 app->transitionRestartLevel() || app->transitionCompleteLevelAndGetReward());
    EXPECT_EQ(contexts->state()->count(), stateBefore);
    EXPECT_EQ(contexts->level()->count(), 0);
    systems.Cleanup();
    EXPECT_EQ(ButtonEntities(), 0);
}

TEST_F(ButtonsTest, PurchasePressWithoutCatalogDoesNothingAndWithOneRequestsThePurchase) {
    Press(&InputEntity::isButtonGetSimpleStoreRandomItemByMoney);
    EXPECT_NO_THROW(systems.Execute());
    // The press must not create the missing catalog as a side effect of asking for it.
    EXPECT_EQ(contexts->game()->count(), 0);
    systems.Cleanup();

    // With the catalog entity present, the same button leaves its purchase request on that entity,
    // and two presses still end in one flag.
    contexts->game()->isStaticStoreSimpleCatalog(true);
    Press(&InputEntity::isButtonGetSimpleStoreRandomItemByMoney, 2);
    systems.Execute();
    EXPECT_TRUE(contexts->game()->storeSimpleCatalogEntity()->requestStoreTryPurchaseRandomStoreItem());
    systems.Cleanup();
    EXPECT_EQ(ButtonEntities(), 0);
}

TEST_F(ButtonsTest, PressesWithoutAppStateAreDroppedWithAnError) {
    std::vector<std::pair<platform::log::LogType, std::string>> lines;
    // The callback writes into a local vector by reference, so it has to be unsubscribed before
    // the test returns.
    const auto id =
        platform::log::EngineLog::Subscribe([&](const std::string& text, const std::string&,
                                                platform::log::LogType type) { lines.emplace_back(type, text); });
    // This removes the entity that the fixture's app pointer refers to, so the pointer is not used
    // in the rest of the test.
    contexts->state()->isStaticAppState(false);
    // The press order differs on purpose from the expected log order: the main menu is pressed
    // last but reported first, which shows that the systems' order decides.
    Press(&InputEntity::isButtonStartGame);
    Press(&InputEntity::isButtonRestartGame);
    Press(&InputEntity::isButtonOpenMainMenu);
    EXPECT_NO_THROW(systems.Execute());
    platform::log::EngineLog::Unsubscribe(id);
    EXPECT_EQ(LevelLoads(), 1) << "the level reload does not need the AppState entity";
    using platform::log::LogType;
    // One line per dropped request, in the systems' order.
    EXPECT_EQ(lines,
              (std::vector<std::pair<LogType, std::string>>{
                  {LogType::Error, "OpenMainMenuButtonListenerSystem: no AppState entity, the request is dropped"},
                  {LogType::Error, "StartGameButtonListenerSystem: no AppState entity, the request is dropped"},
                  {LogType::Error, "RestartGameButtonListenerSystem: no AppState entity, the request is dropped"},
              }));
    systems.Cleanup();
}

TEST_F(ButtonsTest, DebugKeysOneAndThreeInOneFrame) {
    // The leading number is the frame, so keys 1 and 3 arrive together in the first poll and key 2
    // in the second. They request game, defeat and victory in the order 1, 3, 2.
    Input::SetSource(std::make_shared<platform::input::ScriptedInputSource>(
        platform::input::ParseInputScript("1 key 1\n1 key 3\n2 key 2\n", "keys.script")));
    Input::Poll();
    systems.Execute();
    EXPECT_TRUE(app->transitionGame());
    EXPECT_TRUE(app->transitionDefeat());
    EXPECT_FALSE(app->transitionVictory());
    // Executing does not clear the requests. Unless they are reset by hand, the last check would
    // see the game request of the first frame.
    app->transitionGame(false);
    app->transitionDefeat(false);
    Input::Poll();
    systems.Execute();
    EXPECT_TRUE(app->transitionVictory());
    EXPECT_FALSE(app->transitionGame());
}

}  // namespace
