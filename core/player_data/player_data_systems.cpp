/*
 * Keeps the player's progress on one entity, from loading through level starts, victories and
 * rewards. Initialize requests the load; a failed load writes defaults and then raises the success
 * flag itself, so both outcomes reach PlayerDataLoadCompleteSystem, which fills gaps and opens the
 * main menu. After that, game starts raise the count and victories raise the level index. Loads
 * and saves are requested by setting trigger flags on the entity, so the values are put in place
 * before the flag.
 */
#include "core/player_data/player_data_systems.h"

#include <stdexcept>

#include "core/debug/dbg.h"
#include "entity/game/game_matcher.h"
#include "entity/state/state_matcher.h"
#include "platform/time/time.h"

namespace Core::PlayerData {
namespace {

// Throws instead of returning null, so callers use the result unchecked. They still have to check
// for components that may be absent.
GameEntity& playerData(GameContext* game) {
    GameEntity* entity = game->currentPlayerDataEntity();
    if (!entity) throw std::runtime_error("There is no CurrentPlayerData entity");
    return *entity;
}

}  // namespace

PlayerDataInitializeSystem::PlayerDataInitializeSystem(Contexts* contexts) : contexts_(contexts) {
    contexts_->game()->isStaticCurrentPlayerData(true);
}

void PlayerDataInitializeSystem::Initialize() {
    GameEntity& entity = playerData(contexts_->game());
    entity.ReplaceDataKey(kPlayerDataKey);
    entity.ReplacePlayerGameLevelLoop(1);
    entity.systemTriggerLoadData(true);
}

PlayerDataLoadFailedSystem::PlayerDataLoadFailedSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::LoadingDataFailed()) {}

bool PlayerDataLoadFailedSystem::Filter(GameEntity* entity) { return entity->isStaticCurrentPlayerData(); }

void PlayerDataLoadFailedSystem::Execute(std::vector<GameEntity*>& entities) {
    // New data gets level index 0 but loop 1, the same loop value that the other systems here
    // write.
    for (GameEntity* entity : entities) {
        entity->ReplacePlayerMoney(0);
        entity->ReplacePlayerCurrentScore(0);
        entity->ReplacePlayerTotalScore(0);
        entity->ReplacePlayerCurrentGameLevel(0);
        entity->ReplacePlayerGameLevelCount(0);
        entity->ReplacePlayerGameLevelLoop(1);
        entity->ReplacePlayerGameLevelProgress(0.0f);
        entity->ReplacePlayerGameLevelPlayTime(0);
        entity->systemTriggerSaveData(true);
        // Set last, when all values exist. PlayerDataLoadCompleteSystem and
        // GameLoadPlayerDataCompleteReactSystem react to it, so new data takes the same path as
        // stored data, including the level request.
        entity->systemTriggerLoadingDatasuccessful(true);
        Dbg::Log("Созданны новые данные игрока");
    }
}

PlayerDataLoadCompleteSystem::PlayerDataLoadCompleteSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::LoadingDatasuccessful()), contexts_(contexts) {}

bool PlayerDataLoadCompleteSystem::Filter(GameEntity* entity) { return entity->isStaticCurrentPlayerData(); }

void PlayerDataLoadCompleteSystem::Execute(std::vector<GameEntity*>& entities) {
    (void)entities;
    // A missing AppState is logged rather than thrown, so the repair of the player data below
    // still runs.
    if (StateEntity* appState = contexts_->state()->appStateEntity()) {
        appState->transitionMainMenu(true);
    } else {
        Dbg::LogError("PlayerDataLoadCompleteSystem: there is no AppState entity, the main menu cannot be opened");
    }

    GameEntity& entity = playerData(contexts_->game());
    // Stored data may lack a member; later systems read all four.
    auto ensure = [&](bool present, const char* typeName, auto add) {
        // A present value is kept and add is called only for a gap, so a stored money value of 250
        // stays 250.
        if (present) return;
        Dbg::LogWarning(std::string("PlayerDataLoadCompleteSystem: ") + kPlayerDataKey + " has no " + typeName +
                        ", it starts at 0");
        add();
    };
    ensure(entity.hasPlayerCurrentGameLevel(), "Core.PlayerData.PlayerCurrentGameLevelComponent",
           [&] { entity.AddPlayerCurrentGameLevel(0); });
    ensure(entity.hasPlayerGameLevelCount(), "Core.PlayerData.PlayerGameLevelCountComponent",
           [&] { entity.AddPlayerGameLevelCount(0); });
    ensure(entity.hasPlayerMoney(), "Core.PlayerData.PlayerMoneyComponent", [&] { entity.AddPlayerMoney(0); });
    ensure(entity.hasPlayerTotalScore(), "Core.PlayerData.PlayerTotalScoreComponent",
           [&] { entity.AddPlayerTotalScore(0); });
    // No level has a negative index: such a stored value would fail every level load.
    if (const std::int32_t level = entity.playerCurrentGameLevel()->value; level < 0) {
        // The component is sure to exist by now, as ensure has added it where it was absent. A
        // stored -3, for example, is logged and becomes 0.
        Dbg::LogError("PlayerDataLoadCompleteSystem: " + std::string(kPlayerDataKey) + " holds the level index " +
                      std::to_string(level) + ", which names no level; level 0 is played instead");
        entity.ReplacePlayerCurrentGameLevel(0);
    }

    entity.ReplacePlayerGameLevelLoop(1);
    entity.ReplacePlayerGameLevelProgress(0.0f);
    entity.ReplacePlayerGameLevelPlayTime(0);
}

StartPlayGameLevelReactSystem::StartPlayGameLevelReactSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::GameStarted()), contexts_(contexts) {}

bool StartPlayGameLevelReactSystem::Filter(GameEntity* entity) {
    (void)entity;
    return true;
}

void StartPlayGameLevelReactSystem::Execute(std::vector<GameEntity*>& entities) {
    (void)entities;
    GameEntity& entity = playerData(contexts_->game());
    // A missing count reads as 0, so the first start gives 1. At 2147483645 the next start gives 0
    // again.
    const std::int32_t count = entity.hasPlayerGameLevelCount() ? entity.playerGameLevelCount()->value : 0;
    entity.ReplacePlayerGameLevelCount(NextGameLevelCount(count));
    entity.ReplacePlayerGameLevelPlayTime(0);
    entity.ReplacePlayerGameLevelProgress(0.0f);
    entity.systemTriggerSaveData(true);
}

PlayerWonTheGameReactSystem::PlayerWonTheGameReactSystem(Contexts* contexts)
    : ReactiveSystem<StateEntity>(contexts->state(), StateMatcher::Victory()), contexts_(contexts) {}

bool PlayerWonTheGameReactSystem::Filter(StateEntity* entity) {
    (void)entity;
    return true;
}

void PlayerWonTheGameReactSystem::Execute(std::vector<StateEntity*>& entities) {
    (void)entities;
    GameEntity& entity = playerData(contexts_->game());
    // A missing index also reads as 0 and leads to 1. The result may run past the level list,
    // since the load rule covers larger indexes with random draws.
    const std::int32_t level = entity.hasPlayerCurrentGameLevel() ? entity.playerCurrentGameLevel()->value : 0;
    entity.ReplacePlayerCurrentGameLevel(NextGameLevelIndex(level));
    entity.systemTriggerSaveData(true);
}

PlayerRestartCurrentGameLevelReactSystem::PlayerRestartCurrentGameLevelReactSystem(StateContext* state,
                                                                                   GameContext* game)
    : ReactiveSystem<StateEntity>(state, StateMatcher::RestartLevel()), game_(game) {}

bool PlayerRestartCurrentGameLevelReactSystem::Filter(StateEntity* entity) {
    (void)entity;
    return true;
}

void PlayerRestartCurrentGameLevelReactSystem::Execute(std::vector<StateEntity*>& entities) {
    (void)entities;
    GameEntity& entity = playerData(game_);
    // The same value is written back for the sake of the change notice; the unchanged index lets
    // the load rule repeat its last level.
    entity.ReplacePlayerCurrentGameLevel(entity.playerCurrentGameLevel()->value);
    // Subtracted as double, so no integer overflow can occur; a clock of 130.75 and a stored 100
    // give 30.75, which is kept as 30.
    const double elapsed = static_cast<double>(platform::time::Time::unscaledTime()) -
                           static_cast<double>(entity.playerGameLevelPlayTime()->value);
    // Truncated toward zero and kept inside the 32-bit range.
    const double clamped = elapsed < -2147483648.0 ? -2147483648.0 : (elapsed > 2147483647.0 ? 2147483647.0 : elapsed);
    entity.ReplacePlayerGameLevelPlayTime(static_cast<std::int32_t>(clamped));
}

PlayerDataGroupSystems::PlayerDataGroupSystems(Contexts* contexts) {
    Add<PlayerDataInitializeSystem>(contexts);
    // The failure system stands before the completion system, because it raises the flag the
    // latter reacts to.
    Add<PlayerDataLoadFailedSystem>(contexts);
    Add<PlayerDataLoadCompleteSystem>(contexts);
    Add<StartPlayGameLevelReactSystem>(contexts);
    Add<PlayerWonTheGameReactSystem>(contexts);
}

}  // namespace Core::PlayerData

namespace Core::Common {

GiveMoneyRewardToPlayerSystem::GiveMoneyRewardToPlayerSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::PlayerMoneyRewardRequest()), contexts_(contexts) {}

// Execute reads the reward unchecked, so an entity without one must be dropped here.
bool GiveMoneyRewardToPlayerSystem::Filter(GameEntity* entity) { return entity->hasPlayerMoneyReward(); }

void GiveMoneyRewardToPlayerSystem::Execute(std::vector<GameEntity*>& entities) {
    GameEntity& player = Core::PlayerData::playerData(contexts_->game());
    for (GameEntity* entity : entities) {
        // Reads the money back for each entity, so rewards in one batch add up: 100 with rewards
        // of 20 and 5 becomes 120, then 125. A sum beyond the 32-bit range wraps around.
        player.ReplacePlayerMoney(
            Core::PlayerData::WrappingAdd(player.playerMoney()->value, entity->playerMoneyReward()->value));
        player.systemTriggerSaveData(true);
    }
}

}  // namespace Core::Common
