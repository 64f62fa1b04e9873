#pragma once
// Level analytics: every level start, win and loss becomes one short-lived Analytic entity
// carrying twelve parameters, delivered to the publisher's adapter later in the same pass.
// These systems only read the Game and State contexts. Their group (AnalyticGroupSystems,
// in adapters/analytics, as it makes the publisher's adapter) runs before the player-data
// systems, so an event carries the player data from before they react to the same state
// change.

#include <cstdint>
#include <vector>

#include "core/application_start/game_core.h"
#include "entity/contexts.h"
#include "platform/ecs/ecs.h"

namespace Core::Analytics {

// Records the engine's focus and pause changes as Analytic entities (nothing reads them).
class InitializeAnalyticsSystem final : public platform::ecs::IInitializeSystem {
public:
    explicit InitializeAnalyticsSystem(AnalyticContext* context);
    // The subscriptions hold the context, so they must not outlive the system tree.
    ~InitializeAnalyticsSystem() override;
    void Initialize() override;

private:
    AnalyticContext* _context;
    bool subscribed_ = false;
    StaticEvent<bool>::Id focusId_ = 0;
    StaticEvent<bool>::Id pauseId_ = 0;
};

// The shared steps of the three level-event reactions.
class GameLevelEventReactSystem : public platform::ecs::ReactiveSystem<StateEntity> {
public:
    using platform::ecs::ReactiveSystem<StateEntity>::Execute;

protected:
    GameLevelEventReactSystem(Contexts* contexts, const platform::ecs::Matcher& trigger);
    bool Filter(StateEntity* entity) override;
    // The player-data entity, or nullptr when there is none.
    GameEntity* GetPlayerDataEntity();

    AnalyticContext* _analyticContext;
    platform::ecs::Group<GameEntity>* _playerGameDataGroup;
};

// Game raised: a level-start event.
class GameLevelStartReactSystem final : public GameLevelEventReactSystem {
public:
    explicit GameLevelStartReactSystem(Contexts* contexts);

protected:
    void Execute(std::vector<StateEntity*>& entities) override;
};

// Victory raised: a level-finish event with "win".
class GameLevelFinishWithWinReactSystem final : public GameLevelEventReactSystem {
public:
    explicit GameLevelFinishWithWinReactSystem(Contexts* contexts);

protected:
    void Execute(std::vector<StateEntity*>& entities) override;
};

// Defeat raised: a level-finish event with "loose".
class GameLevelFinishWithLooseReactSystem final : public GameLevelEventReactSystem {
public:
    explicit GameLevelFinishWithLooseReactSystem(Contexts* contexts);

protected:
    void Execute(std::vector<StateEntity*>& entities) override;
};

// The level progress (0..1) as a whole percentage: the float product truncated toward zero;
// NaN gives 0 and products beyond the 32-bit range give its nearest end.
int32_t ProgressPercent(float progress);

}  // namespace Core::Analytics
