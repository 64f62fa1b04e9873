#pragma once
// Level loading: a Level entity with eventLoadNextGameLevel unloads the current level in
// that pass and leaves a completion entity; the next pass instantiates the template that
// the load rule picks for the player's current level index.

#include <memory>
#include <vector>

#include "entity/contexts.h"
#include "platform/ecs/ecs.h"

namespace Services::GameLevelsLoadRule {
class IGameLevelsLoadRule;
}

namespace Core::GameLevels {

// Creates the CurrentGameLevel entity; in the initialize pass gives it the load rule built
// from GameLevelsConfig. Owns the rule.
class InitializeGameLevelsSystem final : public platform::ecs::IInitializeSystem {
public:
    explicit InitializeGameLevelsSystem(Contexts* contexts);
    ~InitializeGameLevelsSystem() override;
    void Initialize() override;

private:
    Contexts* contexts_;
    std::unique_ptr<Services::GameLevelsLoadRule::IGameLevelsLoadRule> rule_;
};

// Instantiates the next level once per pass, however many completions are waiting; the
// completions are destroyed only when that succeeded, so a failure is retried next pass.
class CompleteLoadGameLevelSystem final : public platform::ecs::IExecuteSystem {
public:
    explicit CompleteLoadGameLevelSystem(Contexts* contexts);
    void Execute() override;

private:
    Contexts* contexts_;
    platform::ecs::Group<LevelEntity>* completions_;
    std::vector<LevelEntity*> buffer_;
};

// Destroys every level-root entity (and so the level's objects), logs "Level is cleaned",
// leaves a completion entity and turns the touch image's hit test back on.
class StartLoadGameLevelSystem final : public platform::ecs::IExecuteSystem {
public:
    explicit StartLoadGameLevelSystem(Contexts* contexts);
    void Execute() override;

private:
    Contexts* contexts_;
    platform::ecs::Group<LevelEntity>* requests_;
    platform::ecs::Group<GameEntity>* levelRoots_;
    std::vector<LevelEntity*> requestBuffer_;
    std::vector<GameEntity*> rootBuffer_;
};

class GameLevelsGroupSystems final : public platform::ecs::Systems {
public:
    explicit GameLevelsGroupSystems(Contexts* contexts);
};

}  // namespace Core::GameLevels

// After every successful load of the player data: request a level load.
class GameLoadPlayerDataCompleteReactSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit GameLoadPlayerDataCompleteReactSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;

private:
    Contexts* contexts_;
};

class GameLoopSystems final : public platform::ecs::Systems {
public:
    explicit GameLoopSystems(Contexts* contexts);
};
