// Generated end-of-frame cleanup: the order of every context's cleanup group and the remove
// and destroy variants.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entity/advertisement/advertisement_cleanup_systems.h"
#include "entity/analytic/analytic_cleanup_systems.h"
#include "entity/audio/audio_cleanup_systems.h"
#include "entity/contexts.h"
#include "entity/game/game_cleanup_systems.h"
#include "entity/game/game_matcher.h"
#include "entity/input/input_cleanup_systems.h"
#include "entity/input/input_matcher.h"
#include "entity/level/level_cleanup_systems.h"
#include "entity/state/state_cleanup_systems.h"
#include "entity/ui/ui_cleanup_systems.h"

namespace {

using platform::ecs::Matcher;

// Logs the component index of every group it watches as entities leave.
class LeaveLog : public platform::ecs::IGroupObserver {
public:
    // Filling the context fires this for the watched groups; only departures are of interest, so
    // it stays empty.
    void OnEntityAdded(platform::ecs::GroupBase&, platform::ecs::Entity*, int, platform::ecs::IComponent*) override {}
    void OnEntityRemoved(platform::ecs::GroupBase& group, platform::ecs::Entity*, int,
                         platform::ecs::IComponent*) override {
        // The watched groups are built from a single index, so the first allOf index is the
        // component itself. A group over several components would be logged under one of them
        // only.
        order.push_back(group.matcher().allOfIndices().front());
    }
    void OnEntityUpdated(platform::ecs::GroupBase&, platform::ecs::Entity*, int, platform::ecs::IComponent*,
                         platform::ecs::IComponent*) override {}
    std::vector<int> order;
};

// Puts each named component on an entity of its own, runs the cleanup group once and returns
// the names in the order their groups were emptied.
template <class TContext, class TCleanup>
std::vector<std::string> CleanupOrder(Contexts& contexts, TContext* context, const std::vector<std::string>& names,
                                      std::size_t expectedSystems) {
    // The size check catches a cleanup system that was added or lost even when its component is
    // not among the given names.
    TCleanup cleanup(&contexts);
    EXPECT_EQ(cleanup.size(), expectedSystems);
    const auto& all = context->contextInfo().componentNames;
    LeaveLog log;
    std::vector<platform::ecs::GroupBase*> groups;
    // Every component of the context gets a group, not just the named ones, so a removal nobody
    // expected would also appear in the returned order.
    for (int i = 0; i < context->totalComponents(); ++i) {
        platform::ecs::GroupBase* group = context->GetGroup(Matcher::AllOf({i}));
        group->AddObserver(&log);
        groups.push_back(group);
    }
    for (const std::string& name : names) {
        // A name that is not in the table gives the index one past its end, which
        // CreateComponentAt refuses with an EntityError instead of testing the wrong component.
        const int index = static_cast<int>(std::find(all.begin(), all.end(), name) - all.begin());
        auto* entity = context->CreateEntity();
        // Working by index lets one template serve flags and data components of any context. The
        // entity carries nothing else, so it adds one entry to the log whether cleanup removes the
        // component or destroys the entity.
        entity->AddComponent(index, entity->CreateComponentAt(index));
    }
    cleanup.Cleanup();
    // The groups belong to the context and outlive this call, while the log is a local. Left
    // registered, it would be called through a dangling pointer at the next change.
    for (auto* group : groups) group->RemoveObserver(&log);
    std::vector<std::string> order;
    for (int index : log.order) order.push_back(all[index]);
    return order;
}

TEST(CleanupOrderTest, EachContextCleansInItsOwnOrder) {
    Contexts contexts;
    // These lists are both the input and the expected result. A new cleanup system needs its name
    // at the right position here and a higher count in the matching call below.
    const std::vector<std::string> game = {"LoadData",
                                           "SaveData",
                                           "LoadingDataFailed",
                                           "LoadingDatasuccessful",
                                           "PlayerMoneyRewardRequest",
                                           "AdsRewardResult",
                                           "StoreTryPurchaseRandomStoreItem",
                                           "StoreTrySelectStoreItem"};
    const std::vector<std::string> state = {"MainMenu", "Game",        "Victory", "Defeat", "CompleteLevelAndGetReward",
                                            "Store",    "RestartLevel"};
    const std::vector<std::string> input = {"ButtonOpenStore",
                                            "ButtonOpenMainMenu",
                                            "ButtonStartGame",
                                            "ButtonRestartGame",
                                            "ButtonCompleteGame",
                                            "ButtonGetSimpleStoreRandomItemByMoney",
                                            "ButtonGetMoneyRewardAtStore",
                                            "ButtonGetPremiumStoreRandomItemByAds",
                                            "ButtonGetXRewardCompleteLevel",
                                            "ButtonGetRevivalLevelReward"};
    const std::vector<std::string> audio = {"RequestStopPlaySound",          "RequestPlayMainTrackMusic",
                                            "RequestPlaySideTrackMusic",     "RequestStopPlayMainTrackMusic",
                                            "RequestStopPlaySideTrackMusic", "RequestPlayAmbient",
                                            "RequestStopPlayAmbient"};
    const std::vector<std::string> advertisement = {"DisableAdvertisement", "BannerPositionOnTop",
                                                    "BannerPositionOnBottom"};
    const std::vector<std::string> analytic = {"GameLevelStart", "GameLevelFinish", "ApplicationFocusEngineEvent",
                                               "ApplicationPauseEngineEvent"};
    // Given in reverse, so that the order comes from the group, not from creation.
    auto reversed = [](std::vector<std::string> v) { return std::vector<std::string>(v.rbegin(), v.rend()); };
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((CleanupOrder<GameContext, GameCleanupSystems>(contexts, contexts.game(), reversed(game), 8)), game);
    EXPECT_EQ((CleanupOrder<StateContext, StateCleanupSystems>(contexts, contexts.state(), reversed(state), 7)), state);
    EXPECT_EQ((CleanupOrder<InputContext, InputCleanupSystems>(contexts, contexts.input(), reversed(input), 10)),
              input);
    EXPECT_EQ((CleanupOrder<AudioContext, AudioCleanupSystems>(contexts, contexts.audio(), reversed(audio), 7)), audio);
    EXPECT_EQ((CleanupOrder<AdvertisementContext, AdvertisementCleanupSystems>(contexts, contexts.advertisement(),
                                                                               reversed(advertisement), 3)),
              advertisement);
    EXPECT_EQ(
        (CleanupOrder<AnalyticContext, AnalyticCleanupSystems>(contexts, contexts.analytic(), reversed(analytic), 4)),
        analytic);
    // This context has no cleanup systems: with no names given, the group must be empty and the
    // run must log no departure at all.
    EXPECT_EQ((CleanupOrder<LevelContext, LevelCleanupSystems>(contexts, contexts.level(), {}, 0)),
              std::vector<std::string>{});
    EXPECT_EQ((CleanupOrder<UiContext, UiCleanupSystems>(contexts, contexts.ui(), {}, 0)), std::vector<std::string>{});
}

// Removing the signal takes the entity out of the very group that cleanup is working through.
// Three entities show that none is skipped while that group shrinks.
TEST(CleanupTest, RemoveVariantVisitsEveryEntityOfTheGroupAndKeepsTheEntities) {
    Contexts contexts;
    GameCleanupSystems cleanup(&contexts);
    std::vector<GameEntity*> entities;
    for (int i = 0; i < 3; ++i) {
        GameEntity* e = contexts.game()->CreateEntity();
        e->AddPlayerMoney(i);
        e->systemTriggerSaveData(true);
        // A data component next to the flag above, so both kinds of removal are covered in the
        // same pass.
        e->ReplaceAdsRewardResult(true);
        e->isGameStarted(true);
        entities.push_back(e);
    }
    cleanup.Cleanup();
    for (GameEntity* e : entities) {
        EXPECT_TRUE(e->isEnabled());
        EXPECT_FALSE(e->systemTriggerSaveData());
        EXPECT_FALSE(e->hasAdsRewardResult());
        // Only the one-frame signals go.
        EXPECT_TRUE(e->hasPlayerMoney());
        EXPECT_TRUE(e->isGameStarted());
    }
    // The entities live on, so the empty group comes from the removed component and not from
    // destroyed entities.
    EXPECT_EQ(contexts.game()->GetGroup(GameMatcher::SaveData())->count(), 0);
}

TEST(CleanupTest, DestroyVariantDestroysEveryEntityWithItsOtherComponents) {
    Contexts contexts;
    InputCleanupSystems cleanup(&contexts);
    // The touch entity carries no component that cleanup looks for, so it is the one that has to
    // survive.
    contexts.input()->isTouchData(true);
    for (int i = 0; i < 3; ++i) contexts.input()->CreateEntity()->isButtonStartGame(true);
    // This entity is in two cleanup groups. The ButtonOpenStore system runs first and destroys it,
    // so the later ButtonStartGame system must cope with an entity that has already left its
    // group.
    InputEntity* both = contexts.input()->CreateEntity();
    both->isButtonOpenStore(true);
    both->isButtonStartGame(true);
    // No cleanup system handles this component. It can disappear only because its whole entity is
    // destroyed, which the last check relies on.
    both->AddTouchUpPosition(glm::vec2(1.0f, 2.0f));
    // Five entities exist before this call: the touch entity, three with one button and one with
    // two. The pointer to the last one must not be used afterwards.
    cleanup.Cleanup();
    EXPECT_EQ(contexts.input()->count(), 1);  // the touch entity only
    EXPECT_NE(contexts.input()->touchDataEntity(), nullptr);
    EXPECT_EQ(contexts.input()->GetGroup(InputMatcher::TouchUpPosition())->count(), 0);
}

// No system here reacts to the save signal, yet one cleanup pass still clears it. Whoever serves a
// signal therefore has to do so in the frame that sets it, before cleanup runs.
TEST(CleanupTest, ASignalIsClearedInTheCleanupOfItsFrameWhetherServedOrNot) {
    Contexts contexts;
    GameCleanupSystems cleanup(&contexts);
    GameEntity* player = contexts.game()->CreateEntity();
    player->AddDataKey("playerData");
    player->systemTriggerSaveData(true);
    cleanup.Cleanup();
    EXPECT_FALSE(player->systemTriggerSaveData());
    // Nothing to clean: nothing happens.
    cleanup.Cleanup();
    // The entity and its lasting data come through both passes unchanged.
    EXPECT_EQ(player->dataKey()->value, "playerData");
}

}  // namespace
