#pragma once
// The player's progress on the CurrentPlayerData entity: loaded (or created) at start-up,
// saved under "playerData", counted at every level start and advanced on victory.

#include <cstdint>
#include <limits>
#include <vector>

#include "entity/contexts.h"
#include "platform/ecs/ecs.h"

namespace Core::PlayerData {

inline constexpr const char* kPlayerDataKey = "playerData";
// The level-start count goes back to 0 after this value.
inline constexpr std::int32_t kMaxGameLevelCount = 2147483645;

// Two's-complement addition without undefined behaviour.
inline std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
// The count after one more level start: 0 once it reached kMaxGameLevelCount.
inline std::int32_t NextGameLevelCount(std::int32_t count) {
    return count >= kMaxGameLevelCount ? 0 : WrappingAdd(count, 1);
}
// The level index after a victory. It never goes below 0, where no level is: after the
// largest index the levels start over from the first.
inline std::int32_t NextGameLevelIndex(std::int32_t level) {
    return level < 0 || level == std::numeric_limits<std::int32_t>::max() ? 0 : level + 1;
}

// Creates the CurrentPlayerData entity; in the initialize pass gives it its key, loop 1 and a
// load request.
class PlayerDataInitializeSystem final : public platform::ecs::IInitializeSystem {
public:
    explicit PlayerDataInitializeSystem(Contexts* contexts);
    void Initialize() override;

private:
    Contexts* contexts_;
};

// Nothing stored: defaults, a save request and the success answer.
class PlayerDataLoadFailedSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit PlayerDataLoadFailedSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;
};

// The data is ready: open the main menu and reset the per-level values. A saved value that
// the stored text lacked is added as 0 (with a warning).
class PlayerDataLoadCompleteSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit PlayerDataLoadCompleteSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;

private:
    Contexts* contexts_;
};

// Every level start: count it, reset play time and progress, save.
class StartPlayGameLevelReactSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit StartPlayGameLevelReactSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;

private:
    Contexts* contexts_;
};

// Victory: the next level index, saved.
class PlayerWonTheGameReactSystem final : public platform::ecs::ReactiveSystem<StateEntity> {
public:
    explicit PlayerWonTheGameReactSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<StateEntity>::Execute;

protected:
    bool Filter(StateEntity* entity) override;
    void Execute(std::vector<StateEntity*>& entities) override;

private:
    Contexts* contexts_;
};

// Built but in no group: on a restart, notify the level index again and set the play time
// from the unscaled clock.
class PlayerRestartCurrentGameLevelReactSystem final : public platform::ecs::ReactiveSystem<StateEntity> {
public:
    PlayerRestartCurrentGameLevelReactSystem(StateContext* state, GameContext* game);
    using platform::ecs::ReactiveSystem<StateEntity>::Execute;

protected:
    bool Filter(StateEntity* entity) override;
    void Execute(std::vector<StateEntity*>& entities) override;

private:
    GameContext* game_;
};

class PlayerDataGroupSystems final : public platform::ecs::Systems {
public:
    explicit PlayerDataGroupSystems(Contexts* contexts);
};

}  // namespace Core::PlayerData

namespace Core::Common {

// Built but in no group: pays a PlayerMoneyReward into the player's money and saves.
class GiveMoneyRewardToPlayerSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit GiveMoneyRewardToPlayerSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;

private:
    Contexts* contexts_;
};

}  // namespace Core::Common
