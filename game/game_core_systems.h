#pragma once
// The root system group and the start-up group: every feature of the game, in the one fixed
// order of construction and of every pass.

#include <memory>

#include "platform/ecs/ecs.h"

class Contexts;

namespace Core {

class GameCoreSystems final : public platform::ecs::Systems {
public:
    explicit GameCoreSystems(Contexts* contexts);
};

// What GameCore builds at creation.
std::unique_ptr<platform::ecs::Systems> BuildGameCoreSystems(Contexts* contexts);

}  // namespace Core

namespace Core::ApplicationStart {

class GameCoreStartGroupSystems final : public platform::ecs::Systems {
public:
    explicit GameCoreStartGroupSystems(Contexts* contexts);
};

}  // namespace Core::ApplicationStart
