#pragma once
// The root system group and the start-up group.

#include "entity/contexts.h"
#include "platform/ecs/ecs.h"

namespace Core {

// Every feature, in the one fixed order of construction and of every pass.
class GameCoreSystems final : public platform::ecs::Systems {
public:
    explicit GameCoreSystems(Contexts* contexts);
};

}  // namespace Core

namespace Core::ApplicationStart {

// A group without children: its constructor creates the AppState and CurrentGame entities.
class InitializeGameSystem final : public platform::ecs::Systems {
public:
    explicit InitializeGameSystem(Contexts* contexts);
};

class GameCoreStartGroupSystems final : public platform::ecs::Systems {
public:
    explicit GameCoreStartGroupSystems(Contexts* contexts);
};

}  // namespace Core::ApplicationStart
