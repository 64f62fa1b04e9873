#pragma once
// Reactions to the transition flags on the AppState entity. Each acts once per batch.

#include <vector>

#include "entity/contexts.h"
#include "platform/ecs/ecs.h"

namespace Core::ApplicationStates {

// Base of the flag listeners: a reactive system on the State context that accepts every
// collected entity.
class TransitionListenerSystem : public platform::ecs::ReactiveSystem<StateEntity> {
public:
    TransitionListenerSystem(Contexts* contexts, const platform::ecs::Matcher& trigger);
    using platform::ecs::ReactiveSystem<StateEntity>::Execute;

protected:
    bool Filter(StateEntity* entity) override;
    Contexts* contexts_;
};

// Game: play starts (isGameStarted on the CurrentGame entity).
class StartGameTransitionListenerSystem final : public TransitionListenerSystem {
public:
    explicit StartGameTransitionListenerSystem(Contexts* contexts);

protected:
    void Execute(std::vector<StateEntity*>& entities) override;
};

class VictoryTransitionListenerSystem final : public TransitionListenerSystem {
public:
    explicit VictoryTransitionListenerSystem(Contexts* contexts);

protected:
    void Execute(std::vector<StateEntity*>& entities) override;
};

class DefeatTransitionListenerSystem final : public TransitionListenerSystem {
public:
    explicit DefeatTransitionListenerSystem(Contexts* contexts);

protected:
    void Execute(std::vector<StateEntity*>& entities) override;
};

// Restart: loading screen on, main menu requested (the restart button asks for the reload).
class RestartLevelTransitionListenerSystem final : public TransitionListenerSystem {
public:
    explicit RestartLevelTransitionListenerSystem(Contexts* contexts);

protected:
    void Execute(std::vector<StateEntity*>& entities) override;
};

// Level completed: loading screen on, main menu requested, next level load requested.
class CompleteLevelTransitionListenerSystem final : public TransitionListenerSystem {
public:
    explicit CompleteLevelTransitionListenerSystem(Contexts* contexts);

protected:
    void Execute(std::vector<StateEntity*>& entities) override;
};

// Store: no reaction in this configuration.
class StoreTransitionListenerSystem final : public TransitionListenerSystem {
public:
    explicit StoreTransitionListenerSystem(Contexts* contexts);

protected:
    void Execute(std::vector<StateEntity*>& entities) override;
};

// Built but in no group: logs the state a flag asks for.
class DebugStateTransitionReactSystem final : public platform::ecs::ReactiveSystem<StateEntity> {
public:
    explicit DebugStateTransitionReactSystem(StateContext* state);
    using platform::ecs::ReactiveSystem<StateEntity>::Execute;

protected:
    bool Filter(StateEntity* entity) override;
    void Execute(std::vector<StateEntity*>& entities) override;
};

class GameStateTransitionGroupSystems final : public platform::ecs::Systems {
public:
    explicit GameStateTransitionGroupSystems(Contexts* contexts);
};

}  // namespace Core::ApplicationStates
